// The flat patterns of the real sheet models as the nesting sees them:
// polygonized at the nesting's default tolerance, scaled into its integer grid
// and repaired, every ring must come out simple and close to the true contour.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace nkcad::bendgraph;

// The nesting's default polygonization tolerance and the part tolerance it
// derives from it: never below 0.1, never above 3.5 % of the part's smaller side.
constexpr double defaultPolygonizationTolerance = 1.0;

double partTolerance(const nkgeo::Box2d& box)
{
    const double smaller = std::min(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y());
    return std::max(0.1, std::min(defaultPolygonizationTolerance, 0.035 * smaller));
}

double perimeter(const nkgeo::d2::Polygon& polygon)
{
    double sum = 0;
    for (const auto& s : polygon.segments) {
        sum += s.length;
    }
    return sum;
}

std::vector<std::string> sheetModelFiles()
{
    const auto root = sheetbodies::fixturesRoot();
    std::vector<std::string> files;
    for (const char* folder : { "step", "generated" }) {
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<nkgeo::d2::InnerOuterPolygon> flatPatternOf(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return {};
    }
    const BendGraph graph = unfold(std::make_shared<const nkcad::Part>(std::move(parts.front())), true);
    // A closed ring of bends (a rectangular tube) has no flat layout.
    if (graph.numVertices() == 0 || graph.numEdges() >= graph.numVertices()) {
        return {};
    }
    const auto area = flatArea(graph, flatLayout(graph));
    if (!area) {
        return {};
    }
    return nkgeo::d2::innerOuterPolygons(*area, 1e-4, 1e-3, 1e-4);
}

// Every flat pattern, at the two grids a nesting uses for it: the part alone
// filling the whole integer range (the finest grid, the most points) and the
// part on a 3 m sheet. The outer ring encloses the contour, every hole ring
// lies inside its hole; each gains or loses at most the arc tolerance and the
// rounding unit along its boundary. Under the sanitizers one model of each
// road: a bent profile, a plate of many small rounded cut-outs, a countersunk
// bent part, a thin part with bends of almost no radius, and the bent part of
// an assembly.
TEST(FlatPatternRings, EveryFlatPatternBecomesSimpleIntegerRingsWithinTolerance)
{
    const auto files = sheetModelFiles();
    if (files.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    const char* const representatives[] = { "generated/L90.step", "step/plate_kb_switch_t1p5.step",
        "step/sm_front_panel_t2.step", "step/sm_cover_t0p8.step", "step/asm_support_rivnuts.step" };
    std::size_t patterns = 0;
    for (const auto& file : files) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        for (const auto& brep : sheetbodies::fixtureBreps(file)) {
            for (const auto& region : flatPatternOf(brep)) {
                const nkgeo::Box2d& box = region.outerPolygon.boundingBox();
                const double larger = std::max(box.upper.x() - box.lower.x(), box.upper.y() - box.lower.y());
                const double t = partTolerance(box);
                ++patterns;
                for (const double boundary : { larger, 3000.0 }) {
                    SCOPED_TRACE(file + " in a grid of " + std::to_string(boundary) + " mm");
                    const double scale = nkgeo::d2::nestingScaleRange / boundary;
                    const double unit = 1.5 / scale;
                    const auto converted = nkgeo::d2::toIntegerPolygonWithHoles(region, t, scale, false);
                    const auto& outer = converted.outer;
                    ASSERT_FALSE(outer.ring.empty());
                    EXPECT_EQ(outer.origins.size(), outer.ring.size());
                    EXPECT_TRUE(nkgeo::d2::isSimple(outer.ring));
                    EXPECT_EQ(nkgeo::d2::orientation(outer.ring), 1);
                    const double original = region.outerPolygon.area();
                    const double outerArea = static_cast<double>(nkgeo::d2::area(outer.ring)) / 2 / (scale * scale);
                    EXPECT_GE(outerArea, original * (1 - 1e-9));
                    EXPECT_LE(outerArea - original, perimeter(region.outerPolygon) * (t + unit));

                    // A hole may vanish only where it is smaller than the tolerance band along its boundary.
                    double holesOriginal = 0;
                    double holesBand = 0;
                    for (const auto& hole : region.innerPolygons) {
                        holesOriginal += hole.area();
                        holesBand += perimeter(hole) * (t + unit);
                    }
                    double holesConverted = 0;
                    for (const auto& hole : converted.holes) {
                        ASSERT_FALSE(hole.ring.empty());
                        EXPECT_EQ(hole.origins.size(), hole.ring.size());
                        EXPECT_TRUE(nkgeo::d2::isSimple(hole.ring));
                        EXPECT_EQ(nkgeo::d2::orientation(hole.ring), -1);
                        holesConverted += static_cast<double>(-nkgeo::d2::area(hole.ring)) / 2 / (scale * scale);
                    }
                    EXPECT_LE(converted.holes.size(), region.innerPolygons.size());
                    EXPECT_LE(holesConverted, holesOriginal * (1 + 1e-9));
                    EXPECT_LE(holesOriginal - holesConverted, holesBand);
                }
            }
        }
    }
    EXPECT_GT(patterns, kelo::testing::sanitizedBuild ? 4u : 10u);
}

} // namespace
