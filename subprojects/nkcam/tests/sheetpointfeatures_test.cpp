// Point features, thickness measuring and path markers of the sheet program
// builder, and the parameter-set codes its laser-on items carry.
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
    return { items.begin() + static_cast<std::ptrdiff_t>(from), items.end() };
}

void expectNear(const Point2d& a, const Point2d& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

TEST(SheetLaserOnCodes, ByContourClassForCutAndLeadIn)
{
    struct Case {
        std::int32_t contourClass;
        std::int32_t cut;
        std::int32_t leadIn;
    };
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
    for (const Case c : { Case { 2, 0.0, { 100, 50 }, { 100.01, 50 } }, Case { 3, 2.0, { 98, 50 }, { 100, 50 } } }) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Sheet sheet(technology(), nullptr, nullptr);
        sheet.writeHead({});
        const std::size_t head = sheet.sheet()->items.size();
        ASSERT_TRUE(sheet.markPoint("C1", { 100, 50 }, ContourPass { c.radius, c.mode }, true, 0.0));
        const std::vector<ProgramItem> items = itemsAfter(sheet, head);
        const auto travel = std::find_if(items.begin(), items.end(),
            [](const ProgramItem& i) { return std::holds_alternative<Movement>(i); });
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
        if (c.mode == 2) {
            ASSERT_LT(next, items.end());
            EXPECT_EQ(std::get<WaitG4>(*next).time, 0.1);
            ++next;
        }
        ASSERT_EQ(next + 1, items.end());
        EXPECT_EQ(std::get<LaserOff>(*next), (LaserOff { 4 }));
        EXPECT_FALSE(sheet.laserOn);
    }
    for (const std::uint8_t mode : std::initializer_list<std::uint8_t> { 0, 1, 4 }) {
        Sheet sheet(technology(), nullptr, nullptr);
        EXPECT_FALSE(sheet.markPoint("C1", { 100, 50 }, ContourPass { 2.0, mode }, true, 0.0));
        EXPECT_TRUE(sheet.sheet()->items.empty());
    }
}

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
        expectNear(std::get<Movement>(items[items.size() - 3]).segment.to, c.measured);
        EXPECT_TRUE(std::holds_alternative<SheetThick>(items[items.size() - 2]));
        EXPECT_EQ(std::get<Verbatim>(items.back()).action,
            (asl::Action { asl::Instruction { asl::Opcode::STOPRE, 0 } }));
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
    for (const Case c : { Case { false, 0, 500 }, Case { true, 0, 600 }, Case { false, 1, 400 }, Case { true, 1, 400 } }) {
        SCOPED_TRACE(std::to_string(c.code) + (c.second ? " second" : " first"));
        Sheet sheet(technology(), nullptr, nullptr);
        const ContourPass pass { 0.0, c.mode };
        EXPECT_TRUE(c.second ? sheet.markPath600("C1", path, pass) : sheet.markPath500("C1", path, pass));
        const auto& items = sheet.sheet()->items;
        ASSERT_GE(items.size(), 4u);
        expectNear(std::get<Movement>(items[items.size() - 4]).segment.to, { 10, 10 });
        EXPECT_EQ(std::get<LaserOn>(items[items.size() - 3]), (LaserOn { 5, "C1", 0, c.code }));
        EXPECT_EQ(std::get<Movement>(items[items.size() - 2]).segment.to, path[0].to);
        EXPECT_EQ(std::get<Movement>(items.back()).segment.to, path[1].to);
    }
}

} // namespace
