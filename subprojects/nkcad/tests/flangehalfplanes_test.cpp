// The unfolded flanges of the real sheet models cut by lines in their bend
// frames, as the die choice cuts them: the part on given sides measured on the
// flange's own loops, and cut from them, against the part the Booleans cut off.
#include "samearea.h"
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/halfplanemeasure.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace nkcad::bendgraph;
using nkgeo::Point2d;
using nkgeo::d2::Area;
using nkgeo::d2::DirectedLine;

double splitMeasure(const Area& area, const std::vector<DirectedLine>& lines)
{
    Area part(area);
    for (const auto& line : lines) {
        part = nkgeo::d2::splitAtLineByBooleans(part, line.from, line.to).first;
    }
    return nkgeo::d2::measureLeftOfLines(part, {});
}

// Lines across the middle of the flange's box (both ways along x and y), its
// diagonal, along two of its sides, and the quadrants the die choice asks
// about: beyond a y across the flange and short of an x along it.
std::vector<std::vector<DirectedLine>> cuts(const nkgeo::Box2d& box)
{
    const Point2d lo = box.lower;
    const Point2d hi = box.upper;
    const auto at = [&](double f) { return Point2d(lo.x() + f * (hi.x() - lo.x()), lo.y() + f * (hi.y() - lo.y())); };
    const auto alongY = [](const Point2d& p, bool up) {
        return up ? DirectedLine { p, Point2d(p.x(), p.y() + 1) } : DirectedLine { p, Point2d(p.x(), p.y() - 1) };
    };
    const auto alongX = [](const Point2d& p, bool right) {
        return right ? DirectedLine { p, Point2d(p.x() + 1, p.y()) } : DirectedLine { p, Point2d(p.x() - 1, p.y()) };
    };
    const Point2d mid = at(0.5);
    return { { alongY(mid, true) }, { alongY(mid, false) }, { alongX(mid, true) }, { alongX(mid, false) },
        { alongY(at(0.25), true), alongX(at(0.25), true) }, { alongY(at(0.75), false), alongX(at(0.75), false) },
        { { lo, hi } }, { alongY(lo, true) }, { alongX(hi, true) } };
}

// The flanges of the fixture's first part in the frames of their bends.
std::vector<Area> bendFrameFlanges(const std::string& file)
{
    std::vector<Area> out;
    const auto brep = sheetbodies::fixtureBrep(file);
    if (!brep) {
        return out;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return out;
    }
    const auto part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    const BendGraph graph = unfold(part, true);
    for (const auto& edge : graph.edges()) {
        for (const auto v : { edge.source(), edge.target() }) {
            if (const auto* side = sideOf(graph[edge], v)) {
                Area flange(graph[v].area);
                flange.transform(inverse(side->bendFrame));
                out.push_back(std::move(flange));
            }
        }
    }
    return out;
}

} // namespace

// Cut on the flange's loops, the part on the left of the lines is the one the
// Booleans cut, for lines across the flange, through its corners, along its
// sides, and the rectangle next to a strip's end the die choice cuts out.
TEST(FlangeHalfPlanes, CutOnTheLoopsMatchesTheSplitFlanges)
{
    const char* const representatives[] = { "step/sm_hat_bracket_t2.step" };
    std::size_t flanges = 0;
    std::size_t cutOnLoops = 0;
    for (const std::string file : { "step/sm_hat_bracket_t2.step", "step/sm_lidar_support_t1p2.step",
             "step/sm_wheel_bracket_inner_t2.step", "step/sm_cover_t0p8.step", "step/sm_center_bracket_t2.step" }) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        if (!sheetbodies::fixtureBrep(file)) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        for (const Area& flange : bendFrameFlanges(file)) {
            ++flanges;
            const auto box = flange.tightBoundingBox();
            auto all = cuts(box);
            const double x0 = box.lower.x() - 0.3, y0 = 0.25 * (box.lower.y() + 3.0 * box.upper.y());
            const double x1 = box.lower.x() + 0.6, y1 = box.upper.y() + 0.2;
            all.push_back({ { Point2d(x0, y0), Point2d(x1, y0) }, { Point2d(x1, y0), Point2d(x1, y1) },
                { Point2d(x1, y1), Point2d(x0, y1) }, { Point2d(x0, y1), Point2d(x0, y0) } });
            for (const auto& lines : all) {
                Area expected(flange);
                for (const auto& line : lines) {
                    expected = nkgeo::d2::splitAtLineByBooleans(expected, line.from, line.to).first;
                }
                const auto cut = nkgeo::d2::cutLeftOfLines(flange, lines);
                if (!cut) {
                    continue;
                }
                ++cutOnLoops;
                EXPECT_EQ(nkgeo::testing::areaDifference(*cut, expected, 1e-4), "")
                    << file << " flange " << flanges << " cut by " << lines.size() << " line(s) from ("
                    << lines.front().from.x() << ", " << lines.front().from.y() << ")";
            }
        }
    }
    EXPECT_GT(flanges, 0u);
    // The flanges' lines and arcs are cut on the loops.
    EXPECT_GT(cutOnLoops, 0u);
}

TEST(FlangeHalfPlanes, MeasureOnTheLoopsMatchesTheSplitFlanges)
{
    const char* const representatives[] = { "step/sm_hat_bracket_t2.step" };
    std::size_t flanges = 0;
    for (const std::string file : { "step/sm_hat_bracket_t2.step", "step/sm_lidar_support_t1p2.step",
             "step/sm_wheel_bracket_inner_t2.step", "step/sm_cover_t0p8.step" }) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        const auto brep = sheetbodies::fixtureBrep(file);
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        auto parts = nkcad::detectSheetParts(*brep, true);
        ASSERT_FALSE(parts.empty()) << file;
        const auto part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
        const BendGraph graph = unfold(part, true);
        for (const auto& edge : graph.edges()) {
            for (const auto v : { edge.source(), edge.target() }) {
                const auto* side = sideOf(graph[edge], v);
                ASSERT_NE(side, nullptr) << file;
                Area flange(graph[v].area);
                flange.transform(inverse(side->bendFrame));
                ++flanges;
                for (const auto& lines : cuts(flange.tightBoundingBox())) {
                    const double expected = splitMeasure(flange, lines);
                    EXPECT_NEAR(nkgeo::d2::measureLeftOfLines(flange, lines), expected, 1e-3)
                        << file << " flange " << v << " cut by " << lines.size() << " line(s) from ("
                        << lines.front().from.x() << ", " << lines.front().from.y() << ")";
                }
            }
        }
    }
    EXPECT_GT(flanges, 0u);
}
