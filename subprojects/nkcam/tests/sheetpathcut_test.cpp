// Free paths cut by the sheet program builder: the technology numbers and
// parameter sets of the pierce and of the cut by zone and lead-in kind, the
// switches at the border zone, and the stored path ends later cuts join.
#include "approachsheet.h"

#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/approachleadins.h>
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
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// Pierce types 20 + class tell the third laser-on argument apart from the others.
class PierceTypes : public SheetApproach {
public:
    LeadIn leadIn(std::string_view, std::uint32_t, std::uint32_t, bool) const override { return {}; }
    std::vector<ProgramItem> leadOut(std::string_view, std::uint32_t, std::uint32_t, std::int32_t, bool) const override
    {
        return {};
    }
    std::uint32_t leadInLength(std::string_view) const override { return 30; }
    std::uint32_t microjointWidth(std::string_view, std::uint32_t, std::int32_t, double) const override { return 12; }
    std::int32_t pierceType(std::int32_t contourClass) const override { return 20 + contourClass; }
};

LaserTechnology technology(std::int32_t leadInKind)
{
    LaserTechnology t;
    t.sheet.dimX = 3000;
    t.sheet.dimY = 1500;
    t.sheet.thickness = 2.0;
    CutTechnology cut;
    cut.name = "C1";
    cut.gas = GasType::N2;
    cut.kerfs.fill(0.4);
    for (ApproachSetting& a : cut.approach) {
        a.minLength = 1.0; // the lead-in of kind 2
        a.radius = 4.0;
        a.fourthLength = 1.5; // the lead-in of kind 3
        a.type = leadInKind;
    }
    t.cutTechnologies.push_back(cut);
    return t;
}

Sheet sheetFor(std::int32_t leadInKind)
{
    return Sheet(technology(leadInKind), nullptr, nullptr, std::make_shared<PierceTypes>());
}

Path line(Point2d a, Point2d b)
{
    return Path { Segment(a, b) };
}

struct Written {
    std::vector<LaserOn> laserOns;
    // The movements after the first laser-on.
    std::vector<Segment> cuts;
    std::vector<Segment> travels;
    bool measured = false;
    std::vector<LaserCorrection> corrections;
};

Written written(const Sheet& sheet)
{
    Written w;
    for (const ProgramItem& item : sheet.sheet()->items) {
        if (const auto* on = std::get_if<LaserOn>(&item)) {
            w.laserOns.push_back(*on);
        } else if (const auto* m = std::get_if<Movement>(&item)) {
            (w.laserOns.empty() ? w.travels : w.cuts).push_back(m->segment);
        } else if (std::holds_alternative<SheetThick>(item)) {
            w.measured = true;
        } else if (const auto* c = std::get_if<LaserCorrection>(&item)) {
            w.corrections.push_back(*c);
        }
    }
    return w;
}

double distanceToSegment(Point2d p, Point2d a, Point2d b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double q = dx * dx + dy * dy;
    const double t = q == 0 ? 0 : std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / q, 0.0, 1.0);
    return std::hypot(p.x() - a.x() - t * dx, p.y() - a.y() - t * dy);
}

TEST(SheetPathCut, TechnologyNumbersAndCodesByZoneAndLeadInKind)
{
    struct Case {
        const char* what;
        Point2d from;
        Point2d to;
        std::int32_t kind;
        std::int32_t contourClass;
        std::uint8_t mode;
        bool noSwitching;
        bool measured;
        std::vector<LaserOn> laserOns;
        // Above 4.99 when the cut switches on entering the inside, below when leaving it; none without a switch.
        double switchAt;
    };
    const std::vector<Case> cases {
        { "inside, kind 1", { 100, 100 }, { 200, 100 }, 1, 2, 0, false, false, { { 1, "C1", 22, 100 } }, NAN },
        { "inside, kind 2", { 100, 100 }, { 200, 100 }, 2, 0, 0, false, false,
            { { 1, "C1", 20, 310 }, { 5, "C1", 0, 300 } }, NAN },
        { "inside, kind 3", { 100, 100 }, { 200, 100 }, 3, 1, 0, false, false,
            { { 1, "C1", 21, 210 }, { 5, "C1", 0, 200 } }, NAN },
        { "border zone into the inside, kind 2", { 3, 700 }, { 50, 700 }, 2, 2, 0, false, true,
            { { 2, "C1", 22, 110 }, { 6, "C1", 0, 100 }, { 5, "C1", 0, 100 } }, 5.0 },
        { "border zone into the inside, kind 1", { 3, 700 }, { 50, 700 }, 1, 0, 0, false, true,
            { { 2, "C1", 20, 300 }, { 5, "C1", 0, 300 } }, 5.0 },
        { "inside into the border zone", { 100, 50 }, { 100, 2 }, 1, 2, 0, false, false,
            { { 1, "C1", 22, 100 }, { 6, "C1", 0, 100 } }, 4.9 },
        { "off the sheet: no lead-in", { -5, 700 }, { 50, 700 }, 2, 2, 0, false, true,
            { { 6, "C1", 0, 110 }, { 5, "C1", 0, 100 } }, 5.0 },
        { "switching off", { 100, 50 }, { 100, 2 }, 1, 2, 0, true, true, { { 2, "C1", 22, 100 } }, NAN },
        { "evaporating", { 100, 100 }, { 200, 100 }, 2, 2, 1, false, false, { { 6, "C1", 0, 400 } }, NAN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet = sheetFor(c.kind);
        const Path path = line(c.from, c.to);
        ASSERT_TRUE(sheet.cutPathWithTechnology(
            "C1", path, ContourPass { 0.0, c.mode }, true, c.contourClass, 0, 0.0, c.noSwitching));
        const Written w = written(sheet);
        EXPECT_EQ(w.measured, c.measured);
        EXPECT_EQ(w.laserOns, c.laserOns);
        ASSERT_FALSE(w.travels.empty());
        EXPECT_EQ(w.travels.back().to, c.from);
        // Every cut lies on the path and together they cover it; kind 3 runs its lead-in out and back first.
        double cut = 0.0;
        for (const Segment& s : w.cuts) {
            EXPECT_LT(distanceToSegment(s.from, c.from, c.to), 1e-9);
            EXPECT_LT(distanceToSegment(s.to, c.from, c.to), 1e-9);
            cut += s.length;
        }
        const double extra = c.kind == 3 && c.mode == 0 && !w.cuts.empty() ? 2 * w.cuts.front().length : 0.0;
        EXPECT_NEAR(cut, nkgeo::d2::length(path) + extra, 1e-9);
        ASSERT_FALSE(w.cuts.empty());
        EXPECT_EQ(w.cuts.back().to, c.to);
        if (!std::isnan(c.switchAt)) {
            // The switch comes between the movements that meet at the first sample past the zone's edge.
            const auto& items = sheet.sheet()->items;
            const auto last = std::find_if(
                items.rbegin(), items.rend(), [](const ProgramItem& i) { return std::holds_alternative<LaserOn>(i); });
            const auto before = std::find_if(
                last, items.rend(), [](const ProgramItem& i) { return std::holds_alternative<Movement>(i); });
            ASSERT_NE(before, items.rend());
            // The first sample (about 0.1 mm apart) past the zone's edge at 4.99 mm.
            const Point2d at = std::get<Movement>(*before).segment.to;
            const double v = c.from.x() == c.to.x() ? at.y() : at.x();
            const bool entering = c.switchAt > 4.99;
            EXPECT_GE(v, entering ? 4.99 : 4.89);
            EXPECT_LT(v, entering ? 5.09 : 4.99);
        }
        if (c.kind == 3 && c.mode == 0) {
            // Out 1.5 mm, back to the pierce, out again with the cut technology.
            ASSERT_GE(w.cuts.size(), 3u);
            EXPECT_NEAR(w.cuts[0].to.x(), c.from.x() + 1.5, 0.1);
            EXPECT_EQ(w.cuts[1].to, c.from);
        }
    }
}

TEST(SheetPathCut, CorrectionSideFollowsTheLaserOnAndHalvesTheLeadIn)
{
    Sheet sheet = sheetFor(2);
    // A 1.5 mm path: the 1 mm lead-in of kind 2 is cut to half the path.
    const Path path = line({ 100, 100 }, { 101.5, 100 });
    ASSERT_TRUE(sheet.cutPathWithTechnology("C1", path, ContourPass { 0.0, 0 }, true, 2, 2, 0.0, false));
    const Written w = written(sheet);
    ASSERT_EQ(w.corrections, (std::vector<LaserCorrection> { LaserCorrection::T_RIGHT }));
    ASSERT_FALSE(w.cuts.empty());
    EXPECT_NEAR(w.cuts.front().to.x(), 100.75, 0.1);
    const auto& items = sheet.sheet()->items;
    const auto correction = std::find_if(
        items.begin(), items.end(), [](const ProgramItem& i) { return std::holds_alternative<LaserCorrection>(i); });
    ASSERT_NE(correction, items.begin());
    EXPECT_TRUE(std::holds_alternative<LaserOn>(*(correction - 1)));
}

TEST(SheetPathCut, LaterCutsGoOnOrJoinTheStoredEnds)
{
    Sheet sheet = sheetFor(1);
    ASSERT_TRUE(sheet.cutPathWithTechnology(
        "C1", line({ 10, 10 }, { 60, 10 }), ContourPass { 0.0, 0 }, true, 2, 0, 0.0, false));
    ASSERT_EQ(sheet.finishedPaths.size(), 2u);
    // The last 0.9 mm towards the end, and the first 0.8 mm reversed towards the start.
    EXPECT_NEAR(sheet.finishedPaths[0].front().from.x(), 59.1, 0.01);
    EXPECT_EQ(sheet.finishedPaths[0].back().to, (Point2d { 60, 10 }));
    EXPECT_NEAR(sheet.finishedPaths[1].front().from.x(), 10.8, 0.01);
    EXPECT_EQ(sheet.finishedPaths[1].back().to, (Point2d { 10, 10 }));

    // With the laser still on, a path from where the cut stopped goes on without travel or pierce.
    std::size_t before = sheet.sheet()->items.size();
    ASSERT_TRUE(sheet.cutPathWithTechnology(
        "C1", line({ 60, 10 }, { 60, 40 }), ContourPass { 0.0, 0 }, true, 2, 0, 0.0, false));
    std::vector<ProgramItem> added(
        sheet.sheet()->items.begin() + static_cast<std::ptrdiff_t>(before), sheet.sheet()->items.end());
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(std::get<LaserOn>(added.front()), (LaserOn { 6, "C1", 0, 100 }));
    EXPECT_EQ(std::count_if(added.begin(), added.end(),
                  [](const ProgramItem& i) { return std::holds_alternative<SheetThick>(i); }),
        0);
    EXPECT_EQ(std::get<Movement>(added[1]).segment.from, (Point2d { 60, 10 }));

    // After the laser went off, a path from the first cut's start re-cuts its first piece without a pierce.
    sheet.emitLaserOff(3);
    before = sheet.sheet()->items.size();
    ASSERT_TRUE(sheet.cutPathWithTechnology(
        "C1", line({ 10, 10 }, { 10, 40 }), ContourPass { 0.0, 0 }, true, 2, 0, 0.0, false));
    added.assign(sheet.sheet()->items.begin() + static_cast<std::ptrdiff_t>(before), sheet.sheet()->items.end());
    std::vector<Segment> moves;
    std::vector<LaserOn> ons;
    for (const ProgramItem& i : added) {
        if (const auto* m = std::get_if<Movement>(&i)) {
            moves.push_back(m->segment);
        } else if (const auto* on = std::get_if<LaserOn>(&i)) {
            ons.push_back(*on);
        }
    }
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0].to, sheet.finishedPaths[1].front().from); // travel to the stored piece
    EXPECT_EQ(ons, (std::vector<LaserOn> { { 5, "C1", 0, 100 } }));
    EXPECT_EQ(moves[1].to, (Point2d { 10, 10 }));
    EXPECT_EQ(moves.back().to, (Point2d { 10, 40 }));
}

TEST(SheetPathCut, UnknownLeadInKindsAndEmptyPathsCutNothing)
{
    for (const std::int32_t kind : { 0, 4, -1 }) {
        SCOPED_TRACE(kind);
        Sheet sheet = sheetFor(kind);
        EXPECT_FALSE(sheet.cutPathWithTechnology(
            "C1", line({ 100, 100 }, { 200, 100 }), ContourPass { 0.0, 0 }, true, 2, 0, 0.0, false));
        EXPECT_TRUE(sheet.sheet()->items.empty());
        EXPECT_TRUE(sheet.finishedPaths.empty());
    }
    Sheet sheet = sheetFor(1);
    EXPECT_TRUE(sheet.cutPathWithTechnology("C1", Path {}, ContourPass { 0.0, 0 }, true, 2, 0, 0.0, false));
    EXPECT_TRUE(sheet.sheet()->items.empty());
    // Dot passes mark the start of the path only.
    EXPECT_TRUE(sheet.cutPathWithTechnology(
        "C1", line({ 100, 100 }, { 200, 100 }), ContourPass { 0.0, 2 }, true, 2, 0, 0.0, false));
    EXPECT_EQ(written(sheet).laserOns, (std::vector<LaserOn> { { 5, "C1", 0, 400 } }));
}

// The approach settings lead into the contour along the first segment, by
// the lead-in kind of its class; the rest of the path follows as it is.
TEST(SheetPathCut, ApproachAndPathLeadsInAlongTheFirstSegment)
{
    const nkgeo::d2::Polygon plate = nkgeo::d2::createRectangle(Point2d { 100, 100 }, Point2d { 200, 150 });
    const Path path { Segment(Point2d { 95, 100 }, Point2d { 100, 100 }),
        Segment(Point2d { 100, 100 }, Point2d { 200, 100 }), Segment(Point2d { 200, 100 }, Point2d { 200, 150 }) };
    struct Case {
        std::int32_t kind;
        std::vector<ProgramItem> lead;
    };
    const auto move = [](Point2d a, Point2d b) {
        Movement m;
        m.segment = Segment(a, b);
        return ProgramItem { m };
    };
    const Point2d split { 97.5, 100 };
    for (const Case& c : { Case { 1, { LaserOn { 1, "T1", 11, 100 }, move({ 95, 100 }, { 100, 100 }) } },
             Case { 2,
                 { LaserOn { 1, "T1", 11, 110 }, move({ 95, 100 }, split), LaserOn { 5, "T1", 0, 100 },
                     move(split, { 100, 100 }) } } }) {
        SCOPED_TRACE(c.kind);
        const LaserTechnology t = nkcam::testing::technologyFor(2.0, 3000, 1500, c.kind);
        const auto parts = nkcam::testing::processedSheet({ plate });
        SheetContourData data;
        data.records = { ContourRecord { 0, 100, -2, -1.0 } };
        Sheet sheet(LaserTechnology(t), parts, nullptr,
            std::make_shared<ApproachLeadIns>(std::make_shared<const Approach>(t, parts, nullptr)), data);
        sheet.approachAndPath("T1", 0, path, false);
        std::vector<ProgramItem> expected = c.lead;
        expected.push_back(move({ 100, 100 }, { 200, 100 }));
        expected.push_back(move({ 200, 100 }, { 200, 150 }));
        EXPECT_EQ(sheet.sheet()->items, expected);
    }
    // Without settings of their own the approach is the first move.
    Sheet plain(technology(1), nkcam::testing::processedSheet({ plate }), nullptr, std::make_shared<PierceTypes>());
    plain.approachAndPath("C1", 0, path, false);
    // A contour not on the sheet writes nothing.
    plain.approachAndPath("C1", 1, path, false);
    std::vector<ProgramItem> moves;
    for (const Segment& s : path) {
        moves.push_back(move(s.from, s.to));
    }
    EXPECT_EQ(plain.sheet()->items, moves);
}

} // namespace
