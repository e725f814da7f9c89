// Unfolding of the real sheet models: their flat patterns against the ones
// the modelling CAD system drew, and for every sheet model one closed outline,
// no overlapping flanges and the area of the unfolded surface.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/features/featurerims.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3tod2/facearea.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using namespace nkcad::bendgraph;

BendGraph withKFactor(BendGraph graph, double k)
{
    const double t = sheetThickness(graph);
    for (const auto& edge : graph.edges()) {
        BendDataStandard& data = standardData(graph[edge]);
        data.extraLength = std::abs(data.angle) * (data.radius - t + k * t) - developedWidth(data, t);
    }
    return graph;
}

// The smallest rectangle around the points, (long side, short side): one of
// its sides lies on an edge of their convex hull.
std::pair<double, double> smallestRectangle(std::vector<nkgeo::Point2d> points)
{
    std::sort(
        points.begin(), points.end(), [](auto a, auto b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); });
    const auto cross
        = [](auto o, auto a, auto b) { return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]); };
    std::vector<nkgeo::Point2d> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const auto& p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    double best = std::numeric_limits<double>::max();
    std::pair<double, double> result;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % hull.size()];
        const double angle = std::atan2(b[1] - a[1], b[0] - a[0]);
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        double x0 = best, x1 = -best, y0 = best, y1 = -best;
        for (const auto& p : hull) {
            const double x = p[0] * c + p[1] * s;
            const double y = -p[0] * s + p[1] * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        if ((x1 - x0) * (y1 - y0) < best) {
            best = (x1 - x0) * (y1 - y0);
            result = { std::max(x1 - x0, y1 - y0), std::min(x1 - x0, y1 - y0) };
        }
    }
    return result;
}

struct FlatResult {
    std::size_t outerLoops = 0;
    std::size_t holes = 0;
    std::pair<double, double> rectangle;
    double area = 0;
};

FlatResult flatOf(const BendGraph& graph)
{
    const auto area = flatArea(graph, flatLayout(graph));
    FlatResult result;
    result.area = area->area();
    const auto regions = nkgeo::d2::innerOuterPolygons(*area, 1e-4, 1e-3, 1e-4);
    result.outerLoops = regions.size();
    std::vector<nkgeo::Point2d> points;
    for (const auto& region : regions) {
        result.holes += region.innerPolygons.size();
        for (const auto& s : region.outerPolygon.segments) {
            points.push_back(s.from);
            if (s.isArc()) {
                // The arc's middle and quarter points bound it well enough
                // for its hull at the tolerance compared.
                const double a0 = std::atan2(s.from[1] - s.center[1], s.from[0] - s.center[0]);
                double a1 = std::atan2(s.to[1] - s.center[1], s.to[0] - s.center[0]);
                const bool ccw = s.type == nkgeo::d2::Segment::Type::arcCcw;
                double sweep = a1 - a0;
                if (ccw && sweep <= 0) {
                    sweep += 2 * std::numbers::pi;
                } else if (!ccw && sweep >= 0) {
                    sweep -= 2 * std::numbers::pi;
                }
                for (int k = 1; k < 64; ++k) {
                    const double a = a0 + sweep * k / 64;
                    points.push_back({ s.center[0] + s.radius * std::cos(a), s.center[1] + s.radius * std::sin(a) });
                }
            }
        }
    }
    result.rectangle = smallestRectangle(points);
    return result;
}

std::shared_ptr<const nkcad::Part> firstSheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return nullptr;
    }
    return std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// Under the sanitizers one model of each road: a bent part with holes, and
// one with countersinks.
TEST(UnfoldModels, FlatPatternsOfTheModellingSystem)
{
    using kelo::testing::representative;
    struct Case {
        const char* model;
        double k;
        // The drawing's outer contour: smallest enclosing rectangle, to the
        // six decimals given. The corner reliefs the drawings have where two
        // bends meet lie inside it; flatcorners_test compares the outlines.
        double length;
        double width;
        // Closed inner contours of the drawing (circles and cut-outs).
        std::size_t holes;
        kelo::testing::SweepCase sweep = {};
    };
    const Case cases[] = {
        { "sm_hat_bracket_t2", 0.47, 175.785839, 90.0, 7, representative },
        { "sm_support_bracket_t1p2", 0.47, 278.374663, 103.027657, 12 },
        { "sm_front_panel_t2", 0.47, 417.692919, 197.892919, 23, representative },
        { "sm_center_bracket_t2", 0.40, 740.451326, 604.425663, 124 },
        { "sm_side_panel_t0p8", 0.47, 925.729962, 199.951150, 16 },
    };
    for (const auto& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        SCOPED_TRACE(c.model);
        const auto brep = sheetbodies::fixtureBrep(std::string("step/") + c.model + ".step");
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(std::string("step/") + c.model + ".step");
        }
        const auto part = firstSheetPart(brep);
        ASSERT_TRUE(part);
        const BendGraph graph = unfold(part, true);
        const auto derived = deriveBendGraph(std::make_shared<const BendGraph>(withKFactor(graph, c.k)), false);
        const FlatResult flat = flatOf(*derived);
        EXPECT_EQ(flat.outerLoops, 1u);
        EXPECT_NEAR(flat.rectangle.first, c.length, 1e-6);
        EXPECT_NEAR(flat.rectangle.second, c.width, 1e-6);
        EXPECT_EQ(flat.holes, c.holes);
    }
}

// Under the sanitizers one model of each road: a bent profile, a flat plate,
// a countersunk plate and a countersunk bent part, a rectangular tube's ring
// of bends, an assembly of a bent part and bought ones, and bodies that are
// no sheet.
TEST(UnfoldModels, EverySheetModelUnfoldsToItsSurface)
{
    const auto root = sheetbodies::fixturesRoot();
    if (!std::filesystem::exists(root / "step")) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    std::vector<std::string> files;
    for (const char* folder : { "step", "generated" }) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    const char* const representatives[] = { "generated/L90.step", "generated/plate_200x100.step",
        "step/plate_kb_back_t2p5_tilted.step", "step/sm_front_panel_t2.step", "generated/tube_rect_60x40.step",
        "step/asm_support_rivnuts.step", "step/ns_cube_cylinder.step" };
    std::size_t unfolded = 0;
    for (const auto& file : files) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        for (const auto& brep : sheetbodies::fixtureBreps(file)) {
            const auto part = firstSheetPart(brep);
            if (!part) {
                continue;
            }
            SCOPED_TRACE(file);
            const BendGraph graph = unfold(part, true);
            ASSERT_GT(graph.numVertices(), 0u);
            if (graph.numEdges() >= graph.numVertices()) {
                // A closed ring of bends (a rectangular tube) has no flat
                // layout, and says so rather than failing on a missing frame.
                EXPECT_THROW(flatLayout(graph), nkcad::Exception);
                continue;
            }
            ++unfolded;
            const FlatResult flat = flatOf(graph);
            EXPECT_NEAR(flangeOverlapArea(graph).area(), 0.0, 1e-6);
            EXPECT_EQ(flat.outerLoops, 1u);
            // The unfolded surface: its flanges' faces and its bends' zone faces.
            const auto& surfaces = part->sheet().surfaceGraph;
            double surface = 0;
            for (const auto& entry : *graph.graphData().surfaceToBendVertex) {
                for (const auto faceUse : nkcad::vertexFaceUses(surfaces, entry.first)) {
                    surface += nkgeo::d3::faceArea(*brep, nkgeo::d3::Brep::faceOf(faceUse));
                }
            }
            for (const auto& edge : surfaces.edges()) {
                if (nkcad::isValidBend(edge, surfaces)) {
                    for (const auto faceUse : nkcad::edgeBlock(surfaces, edge).upwardFaces) {
                        surface += nkgeo::d3::faceArea(*brep, nkgeo::d3::Brep::faceOf(faceUse));
                    }
                }
            }
            // A countersink sunk from the unfolded side opens the surface wider
            // than the hole that is cut: the flat closes the ring between them.
            for (std::uint32_t i = 0; i < part->featureCount(); ++i) {
                const auto* countersink = std::get_if<nkcad::Countersinking>(&part->feature(i));
                if (countersink == nullptr || countersink->upperSurfaceGraphFlag == 0) {
                    continue;
                }
                const auto measures = nkcad::countersinkingMeasures(*countersink, part->sheet());
                if (!measures) {
                    continue;
                }
                const auto faceUse = brep->faceUseOf(brep->edgeUses(measures->loopUse).front());
                const auto opening = nkgeo::d3tod2::loopsArea(
                    *brep, faceUse, nkcad::faceUseFrame(*brep, faceUse), false, std::vector { measures->loopUse });
                surface += opening.area() - std::numbers::pi * measures->radius * measures->radius;
            }
            EXPECT_NEAR(flat.area, surface, 1e-3 * surface);
        }
    }
    // Five of the representatives unfold.
    EXPECT_GT(unfolded, kelo::testing::sanitizedBuild ? 4u : 10u);
}

} // namespace
