// Point features, thickness measuring, path markers and part labels of the
// sheet program builder, and the parameter-set codes its laser-on items carry.
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;

// Setup shared by the tests below: a 3000 by 1500 sheet, 2.0 thick, with one cut technology. The
// tests pass its name "C1" in their calls, and the thickness test derives its far limits, 2995 and
// 1495, from the two dimensions. Changing a value here means changing those expectations too.
LaserTechnology technology()
{
    LaserTechnology t;
    t.sheet.dimX = 3000;
    t.sheet.dimY = 1500;
    t.sheet.thickness = 2.0;
    CutTechnology cut;
    cut.name = "C1";
    cut.kerfs.fill(0.4);
    t.cutTechnologies.push_back(cut);
    return t;
}

// The items the operation appended after the head.
std::vector<ProgramItem> itemsAfter(const Sheet& sheet, std::size_t from)
{
    const auto& items = sheet.sheet()->items;
    // Copies the tail, so the result stays valid while the sheet goes on growing. The start index
    // must not exceed the item count; when it equals the count the result is empty.
    return { items.begin() + static_cast<std::ptrdiff_t>(from), items.end() };
}

// Compares the coordinates separately within 1e-9, because the points come out of floating-point
// arithmetic such as a start found as centre minus radius. The checks are not fatal, so a wrong x
// does not hide a wrong y.
void expectNear(const Point2d& a, const Point2d& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

// The hundreds follow the contour class, 300 for class 0, 200 for class 1 and 100 for class 2, and
// the lead-in code is the cut code plus 10.
TEST(SheetLaserOnCodes, ByContourClassForCutAndLeadIn)
{
    struct Case {
        std::int32_t contourClass;
        std::int32_t cut;
        std::int32_t leadIn;
    };
    // Classes 7 and -1 lie outside 0 to 2 and must get the codes of class 2 instead of failing.
    for (const Case c : { Case { 0, 300, 310 }, Case { 1, 200, 210 }, Case { 2, 100, 110 }, Case { 7, 100, 110 },
             Case { -1, 100, 110 } }) {
        SCOPED_TRACE(c.contourClass);
        EXPECT_EQ(Sheet::laserOnCode(c.contourClass, false), c.cut);
        EXPECT_EQ(Sheet::laserOnCode(c.contourClass, true), c.leadIn);
    }
}

TEST(SheetPointFeatures, DotAndCircleMarksAndOtherPassesWriteNothing)
{
    struct Case {
        std::uint8_t mode;
        double radius;
        Point2d start;
        Point2d centre;
    };
    // Mode 2 is given radius 0, yet it still draws a tiny circle: it starts on the point itself
    // and has its centre 0.01 to the right. Mode 3 circles around the point, so with radius 2 it
    // starts at 100 - 2 = 98.
    for (const Case c : { Case { 2, 0.0, { 100, 50 }, { 100.01, 50 } }, Case { 3, 2.0, { 98, 50 }, { 100, 50 } } }) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Sheet sheet(technology(), nullptr, nullptr);
        sheet.writeHead({});
        // The head has items of its own; remembering their count lets the checks look at what
        // markPoint appended.
        const std::size_t head = sheet.sheet()->items.size();
        ASSERT_TRUE(sheet.markPoint("C1", { 100, 50 }, ContourPass { c.radius, c.mode }, true, 0.0));
        const std::vector<ProgramItem> items = itemsAfter(sheet, head);
        // Other items may stand before the travel and between it and the laser-on. From the
        // laser-on to the end the sequence is checked without gaps.
        const auto travel = std::find_if(
            items.begin(), items.end(), [](const ProgramItem& i) { return std::holds_alternative<Movement>(i); });
        ASSERT_NE(travel, items.end());
        expectNear(std::get<Movement>(*travel).segment.to, c.start);
        const auto on = std::find_if(
            travel, items.end(), [](const ProgramItem& i) { return std::holds_alternative<LaserOn>(i); });
        ASSERT_NE(on, items.end());
        EXPECT_EQ(std::get<LaserOn>(*on), (LaserOn { 5, "C1", 0, 400 }));
        ASSERT_LT(on + 1, items.end());
        const Movement& circle = std::get<Movement>(*(on + 1));
        EXPECT_EQ(circle.segment.type, nkgeo::d2::Segment::Type::arcCcw);
        expectNear(circle.segment.from, c.start);
        expectNear(circle.segment.to, c.start);
        expectNear(circle.segment.center, c.centre);
        auto next = on + 2;
        // The dot waits 0.1 with the laser still on before switching off; the circle goes straight
        // to the laser-off.
        if (c.mode == 2) {
            ASSERT_LT(next, items.end());
            EXPECT_EQ(std::get<WaitG4>(*next).time, 0.1);
            ++next;
        }
        // The laser-off has to be the last item, and the builder's own laser state must agree with
        // it, as later calls start from that state.
        ASSERT_EQ(next + 1, items.end());
        EXPECT_EQ(std::get<LaserOff>(*next), (LaserOff { 4 }));
        EXPECT_FALSE(sheet.laserOn);
    }
    // Modes other than 2 and 3 are refused with false. No head is written here, so an empty item
    // list proves that the refusal left nothing behind, not even a travel.
    for (const std::uint8_t mode : std::initializer_list<std::uint8_t> { 0, 1, 4 }) {
        Sheet sheet(technology(), nullptr, nullptr);
        EXPECT_FALSE(sheet.markPoint("C1", { 100, 50 }, ContourPass { 2.0, mode }, true, 0.0));
        EXPECT_TRUE(sheet.sheet()->items.empty());
    }
}

// The asked point is clamped per coordinate to stay 5 from the edges: x to 5..2995 and y to
// 5..1495. Thus (3100, -10), which is off the sheet, is measured at (2995, 5), while (100, 100)
// stays where it is.
TEST(SheetPointFeatures, ThicknessIsMeasuredInsideTheBorderZone)
{
    struct Case {
        Point2d asked;
        Point2d measured;
    };
    for (const Case c : { Case { { 2, 700 }, { 5, 700 } }, Case { { 3100, -10 }, { 2995, 5 } },
             Case { { 2996, 1496 }, { 2995, 1495 } }, Case { { 100, 100 }, { 100, 100 } } }) {
        SCOPED_TRACE(std::to_string(c.asked.x()) + " " + std::to_string(c.asked.y()));
        Sheet sheet(technology(), nullptr, nullptr);
        sheet.measureThicknessAt(c.asked, 0);
        const auto& items = sheet.sheet()->items;
        ASSERT_GE(items.size(), 3u);
        // Counted from the back, so items written earlier do not matter: the travel, the
        // measurement, then the STOPRE instruction as the last item.
        expectNear(std::get<Movement>(items[items.size() - 3]).segment.to, c.measured);
        EXPECT_TRUE(std::holds_alternative<SheetThick>(items[items.size() - 2]));
        EXPECT_EQ(
            std::get<Verbatim>(items.back()).action, (asl::Action { asl::Instruction { asl::Opcode::STOPRE, 0 } }));
    }
}

TEST(SheetPointFeatures, PathMarkersUseTheirParameterSets)
{
    const nkgeo::d2::Path path { nkgeo::d2::Segment(Point2d { 10, 10 }, Point2d { 40, 10 }),
        nkgeo::d2::Segment(Point2d { 40, 10 }, Point2d { 40, 30 }) };
    struct Case {
        bool second;
        std::uint8_t mode;
        std::int32_t code;
    };
    // In mode 0 the two markers differ, 500 against 600; in mode 1 both use 400.
    for (const Case c :
        { Case { false, 0, 500 }, Case { true, 0, 600 }, Case { false, 1, 400 }, Case { true, 1, 400 } }) {
        SCOPED_TRACE(std::to_string(c.code) + (c.second ? " second" : " first"));
        Sheet sheet(technology(), nullptr, nullptr);
        const ContourPass pass { 0.0, c.mode };
        EXPECT_TRUE(c.second ? sheet.markPath600("C1", path, pass) : sheet.markPath500("C1", path, pass));
        const auto& items = sheet.sheet()->items;
        // The last four items are the travel to the path's start, the laser-on and one movement
        // per segment. The path ends without a laser-off, which is why the last movement is the
        // back of the list.
        ASSERT_GE(items.size(), 4u);
        expectNear(std::get<Movement>(items[items.size() - 4]).segment.to, { 10, 10 });
        EXPECT_EQ(std::get<LaserOn>(items[items.size() - 3]), (LaserOn { 5, "C1", 0, c.code }));
        EXPECT_EQ(std::get<Movement>(items[items.size() - 2]).segment.to, path[0].to);
        EXPECT_EQ(std::get<Movement>(items.back()).segment.to, path[1].to);
    }
}

// A lead-in of 3 mm straight in from the left of the sample, its laser switched on at its start.
class LeftLeadIn : public SheetApproach {
public:
    // The handler has to be the one the sheet works on, since leadIn looks up the contour by the
    // index the sheet passes.
    explicit LeftLeadIn(std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> handler)
        : m_handler(std::move(handler))
    {
    }
    // The line ends on the sample with index `from` and starts 3 to its left, so a sample at (100,
    // 100) gives a start at (97, 100). The contour and sample indices are used unchecked.
    LeadIn leadIn(std::string_view technology, std::uint32_t contour, std::uint32_t from, bool) const override
    {
        const Point2d end = m_handler->contours[contour].boundarySamples().points[nkgeo::d1::IntervalIndex { from }];
        const nkgeo::d2::Segment line(end - nkgeo::Vector2d { 3.0, 0.0 }, end);
        Movement move;
        move.segment = line;
        // The same line is returned twice, as plain geometry and as a movement behind its
        // laser-on, and the two must agree.
        return LeadIn { { line }, { LaserOn { 5, std::string(technology), 0, 300 }, move } };
    }
    std::vector<ProgramItem> leadOut(std::string_view, std::uint32_t, std::uint32_t, std::int32_t, bool) const override
    {
        return {};
    }
    std::uint32_t leadInLength(std::string_view) const override { return 30; }
    std::uint32_t microjointWidth(std::string_view, std::uint32_t, std::int32_t, double) const override { return 12; }

private:
    std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> m_handler;
};

TEST(SheetPointFeatures, DotAndCirclePassesOfAContourMarkItsPiercePointOnly)
{
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    handler->contours.push_back(nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 140, 130 }));
    // Taken from the samples instead of a rectangle corner, so the test does not depend on where
    // sampling begins. The pierce point repeats the offset used in LeftLeadIn and must change
    // along with it.
    const Point2d first = handler->contours[0].boundarySamples().points[nkgeo::d1::IntervalIndex { 0 }];
    const Point2d pierce = first - nkgeo::Vector2d { 3.0, 0.0 };
    const nkgeo::d1::IntervalVector whole { nkgeo::d1::IndexInterval {
        nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
    for (const ContourPass pass : { ContourPass { 0.0, 2 }, ContourPass { 1.5, 3 } }) {
        SCOPED_TRACE(static_cast<int>(pass.mode));
        Sheet sheet(technology(), handler, nullptr, std::make_shared<LeftLeadIn>(handler));
        // The call succeeds although the contour itself is not cut: the pass takes the start of
        // the lead-in from the approach and places its mark there.
        ASSERT_TRUE(sheet.cutContour("C1", 0, whole, pass, 0, true, -1, false));
        std::vector<Movement> moves;
        for (const ProgramItem& item : sheet.sheet()->items) {
            if (const auto* m = std::get_if<Movement>(&item)) {
                moves.push_back(*m);
            }
        }
        // The travel and one full circle through the pierce point (or around it), nothing along the contour.
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[1].segment.type, nkgeo::d2::Segment::Type::arcCcw);
        // An arc with equal ends is a full circle here. For the dot it passes through the pierce
        // point, its centre being 0.01 to the right; for mode 3 the pierce point is the centre.
        expectNear(moves[1].segment.from, moves[1].segment.to);
        expectNear(moves[1].segment.center, pass.mode == 2 ? pierce + nkgeo::Vector2d { 0.01, 0 } : pierce);
        EXPECT_EQ(std::get<LaserOff>(sheet.sheet()->items.back()).mode, 4);
    }
}

TEST(SheetLabels, EachLabelIsWrittenOnceAtItsPoint)
{
    // Contour 0 carries label 7; contour 1 has no label flag and is labelled
    // through contour 0; contour 2 has no label; contour 3's number has no record.
    auto handler = std::make_shared<nkcam::manufacturer::trumpf::laser::PartHandler>();
    for (int k = 0; k < 4; ++k) {
        handler->contours.push_back(
            nkgeo::d2::createRectangle(Point2d { 10.0 + 100 * k, 10 }, Point2d { 50.0 + 100 * k, 40 }));
    }
    SheetContourData data;
    data.records = { ContourRecord { 0, 310, 7 }, ContourRecord { 0, 310, 9 }, ContourRecord { 0, 310, -2 },
        ContourRecord { 0, 310, 5 } };
    data.labelFlags = { 1, 0, 1, 1 };
    // Maps a contour to the one whose label it uses. Contour 1 points to contour 0, so its own
    // number 9 is not written even though a label record for 9 exists.
    data.labelContours = { 0, 0, 2, 3 };
    data.labelRecords = { LabelRecord { { 30, 25 }, 7 }, LabelRecord { { 130, 25 }, 9 } };
    struct Case {
        std::vector<std::uint32_t> calls;
        std::size_t labels;
    };
    // In { 1, 0 } the first call writes label 7 on behalf of contour 0, and the second finds it
    // already done. In { 2, 3, 1 } the two contours without a usable label must not keep the third
    // call from writing.
    for (const Case& c : { Case { { 0 }, 1 }, Case { { 0, 0 }, 1 }, Case { { 1, 0 }, 1 }, Case { { 2 }, 0 },
             Case { { 3 }, 0 }, Case { { 2, 3, 1 }, 1 } }) {
        Sheet sheet(technology(), handler, nullptr, nullptr, data);
        // Set by hand, so that writing a label has to switch the laser off before the travel.
        sheet.laserOn = true;
        for (const std::uint32_t contour : c.calls) {
            sheet.emitLabelOnce(contour);
        }
        const auto& items = sheet.sheet()->items;
        std::vector<std::size_t> labels;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (std::holds_alternative<Label>(items[i])) {
                labels.push_back(i);
            }
        }
        ASSERT_EQ(labels.size(), c.labels);
        if (c.labels == 0) {
            // Without a label the laser-off and the travel must be missing as well, or the cut
            // would be interrupted for nothing.
            EXPECT_TRUE(items.empty());
            continue;
        }
        // The head goes to label 7's point with the laser off and writes label 7.
        const std::size_t at = labels.front();
        ASSERT_GE(at, 2u);
        EXPECT_EQ(std::get<Label>(items[at]).number, 7);
        expectNear(std::get<Movement>(items[at - 1]).segment.to, { 30, 25 });
        EXPECT_EQ(std::get<LaserOff>(items[at - 2]).mode, 3);
        // The mark is kept on the contour that carries the label, also when the call was for
        // contour 1.
        EXPECT_TRUE(sheet.labelledContours[0]);
    }
}

} // namespace
