// Unfolding of detected sheet parts: the generated fixtures against the flat
// sizes, areas and hole positions of their descriptions, synthetic parts for
// the cases the fixtures miss, and the bad inputs of the unfolding.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/bendzonearea.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flangearea.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/segment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace nkcad::bendgraph;
constexpr double pi = std::numbers::pi;

// What the tests measure of one flat pattern, filled by flatOf. Length is the longer side of the
// bounding box whichever axis it lies on, and the holes stand in the order the regions list them,
// so comparisons must not rely on that order.
struct Flat {
    double length = 0;
    double width = 0;
    double area = 0;
    std::size_t outerLoops = 0;
    // Centroid and area of every hole.
    std::vector<std::array<double, 3>> holes;
    double overlap = 0;
};

// Gives the first detected sheet part, or null when the body holds none, so callers assert on the
// result before unfolding it.
std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return nullptr;
    }
    return std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// Every bend's flat width set to |A| (ri + k t).
BendGraph withKFactor(BendGraph graph, double k)
{
    const double t = sheetThickness(graph);
    for (const auto& edge : graph.edges()) {
        BendDataStandard& data = standardData(graph[edge]);
        // The stored radius is the outer one, so the thickness comes off to reach the inner radius
        // that the K-factor formula starts from.
        const double inner = data.radius - t;
        // extraLength holds only the difference between the wanted width and developedWidth. For t
        // 3, inner radius 3, 90 degrees and k 0.47 the wanted width is pi/2 * (3 + 1.41) = 6.927,
        // and the extra is that less the developed width.
        data.extraLength = std::abs(data.angle) * (inner + k * t) - developedWidth(data, t);
    }
    return graph;
}

// Sets the K-factor on a graph of its own, lays it out and measures the result. The caller's graph
// goes in unchanged, so one unfolded graph can be measured at several values of k.
Flat flatOf(const BendGraph& graph, double k)
{
    const auto derived = deriveBendGraph(std::make_shared<const BendGraph>(withKFactor(graph, k)), false);
    // Layout and area must both come from the derived graph: the flange positions depend on the
    // bend widths just set.
    const auto area = flatArea(*derived, flatLayout(*derived));
    Flat flat;
    const auto box = area->tightBoundingBox();
    // The box is aligned to the axes, so these are the sizes of the flat only while the layout
    // puts its sides along x and y. Taking max and min makes a quarter turn of the layout
    // harmless.
    flat.length = std::max(box.upper[0] - box.lower[0], box.upper[1] - box.lower[1]);
    flat.width = std::min(box.upper[0] - box.lower[0], box.upper[1] - box.lower[1]);
    flat.area = area->area();
    const auto regions = nkgeo::d2::innerOuterPolygons(*area, 1e-4, 1e-4, 1e-4);
    flat.outerLoops = regions.size();
    for (const auto& region : regions) {
        for (const auto& inner : region.innerPolygons) {
            // The inner polygon is wrapped as the outer polygon of a region of its own, to get its
            // centroid and area from that type. The absolute value drops the sign that the
            // direction of the loop may give the area.
            nkgeo::d2::InnerOuterPolygon hole;
            hole.outerPolygon = inner;
            const auto c = hole.centroid();
            flat.holes.push_back({ c[0], c[1], std::abs(hole.area()) });
        }
    }
    flat.overlap = flangeOverlapArea(*derived).area();
    return flat;
}

// Distances between all pairs, sorted: the hole pattern up to a rigid motion.
std::vector<double> pairDistances(const std::vector<std::array<double, 3>>& points)
{
    std::vector<double> result;
    // Each pair is taken once, so n points give n(n-1)/2 distances: four holes give six, and one
    // hole gives an empty list. The areas in the third element play no part.
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            result.push_back(std::hypot(points[i][0] - points[j][0], points[i][1] - points[j][1]));
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// One row of expected values for a model at one K-factor. The area is net of the holes: L90 at k
// 0.47 is 76.4465 * 40 = 3057.858, less 28.274 and 50.265, which leaves 2979.319. Bent models have
// other lengths at each k, while plate_200x100 has no bend and repeats the same numbers.
struct FixtureCase {
    const char* name;
    double k;
    double length;
    double width;
    double area;
    std::vector<std::array<double, 3>> holes;
};

// From the descriptions beside the models: flat size, flat area less the
// holes and cut-outs, and per hole or cut-out its flat centre and area.
const std::vector<FixtureCase> fixtureCases = {
    { "L120_thin", 0.33, 41.1379911996281, 35, 1427.26332137263, { { 10, 17.5, 12.5663706144 } } },
    { "L120_thin", 0.47, 41.3725634510962, 35, 1435.47335017401, { { 10, 17.5, 12.5663706144 } } },
    { "L135", 0.33, 74.481536210373, 30, 2177.89741854657,
        { { 20, 15, 28.2743338823 }, { 62.4815362104, 15, 28.2743338823 } } },
    { "L135", 0.47, 75.1412706676269, 30, 2197.68945226419,
        { { 20, 15, 28.2743338823 }, { 63.1412706676, 15, 28.2743338823 } } },
    { "L45", 0.33, 79.0815879617393, 30, 2344.17330496987, { { 64.0815879617, 15, 28.2743338823 } } },
    { "L45", 0.47, 79.2465215760528, 30, 2349.12131339928, { { 64.2465215761, 15, 28.2743338823 } } },
    { "L90", 0.33, 76.0066367599924, 40, 2961.72565405995,
        { { 25, 12, 28.2743338823 }, { 64.00663676, 28, 50.2654824574 } } },
    { "L90", 0.47, 76.446459731495, 40, 2979.31857292005,
        { { 25, 12, 28.2743338823 }, { 64.4464597315, 28, 50.2654824574 } } },
    { "U90", 0.33, 128.534954687823, 50, 6313.65039886193, { { 64.2674773439, 25, 113.097335529 } } },
    { "U90", 0.47, 129.854423602331, 50, 6379.62384458732, { { 64.9272118012, 25, 113.097335529 } } },
    { "Z90", 0.33, 92.3566364585488, 50, 4567.56634047001, { { 46.1783182293, 25, 50.2654824574 } } },
    { "Z90", 0.47, 93.236282401554, 50, 4611.54863762026, { { 46.6181412008, 25, 50.2654824574 } } },
    { "box_120x80", 0.33, 173.838273670707, 133.838273670707, 18945.9543385953,
        { { 86.9191368354, 66.9191368354, 314.159265359 }, { 56.9191368354, 12, 28.2743338823 },
            { 15, 66.9191368354, 50.2654824574 }, { 161.838273671, 66.9191368354, 226.265482457 } } },
    { "box_120x80", 0.47, 174.49800812796, 134.49800812796, 19068.6649476445,
        { { 87.249004064, 67.249004064, 314.159265359 }, { 57.249004064, 12, 28.2743338823 },
            { 15, 67.249004064, 50.2654824574 }, { 162.498008128, 67.249004064, 226.265482457 } } },
    { "hat4", 0.33, 127.676547341413, 60, 7386.21674536081,
        { { 63.8382736707, 30, 78.5398163397 }, { 8, 15, 19.6349540849 }, { 119.676547341, 45, 19.6349540849 },
            { 31.9191368354, 30, 156.566370614 } } },
    { "hat4", 0.47, 128.996016255921, 60, 7465.38488023127,
        { { 64.498008128, 30, 78.5398163397 }, { 8, 15, 19.6349540849 }, { 120.996016256, 45, 19.6349540849 },
            { 32.249004064, 30, 156.566370614 } } },
    { "mixed4", 0.33, 123.186759796618, 45, 5471.40419084781, { { 93.0142707971, 20, 72 } } },
    { "mixed4", 0.47, 123.80984233958, 45, 5499.4429052811, { { 93.3441380257, 20, 72 } } },
    { "web_at_t_4p7", 0.33, 270.023222105867, 23.5, 6314.17934887353, { { 59.0794457533, 15.9, 31.3663706144 } } },
    { "web_at_t_4p7", 0.47, 273.927872708429, 23.5, 6405.93863803373, { { 60.2278724011, 15.9, 31.3663706144 } } },
    { "web_above_t_4p7", 0.33, 270.023222105867, 23.5, 6314.17934887353, { { 59.0794457533, 15.89, 31.3663706144 } } },
    { "web_above_t_4p7", 0.47, 273.927872708429, 23.5, 6405.93863803373, { { 60.2278724011, 15.89, 31.3663706144 } } },
    { "L90_slot_web_at_t_3", 0.33, 109.267477343912, 20, 1785.34954687823, { { 62.2674773439, 14.5, 400 } } },
    { "L90_slot_web_at_t_3", 0.47, 109.927211801166, 20, 1798.54423602331, { { 62.9272118012, 14.5, 400 } } },
    { "plate_200x100", 0.33, 200, 100, 19420.3761554127,
        { { 20, 25, 19.6349540849 }, { 60, 25, 28.2743338823 }, { 100, 25, 50.2654824574 }, { 140, 25, 78.5398163397 },
            { 180, 25, 113.097335529 }, { 20, 75, 113.097335529 }, { 60, 75, 78.5398163397 },
            { 100, 75, 50.2654824574 }, { 140, 75, 28.2743338823 }, { 180, 75, 19.6349540849 } } },
    { "plate_200x100", 0.47, 200, 100, 19420.3761554127,
        { { 20, 25, 19.6349540849 }, { 60, 25, 28.2743338823 }, { 100, 25, 50.2654824574 }, { 140, 25, 78.5398163397 },
            { 180, 25, 113.097335529 }, { 20, 75, 113.097335529 }, { 60, 75, 78.5398163397 },
            { 100, 75, 50.2654824574 }, { 140, 75, 28.2743338823 }, { 180, 75, 19.6349540849 } } },
};

TEST(Unfold, GeneratedFixturesMatchTheirFlatPatterns)
{
    for (const auto& c : fixtureCases) {
        SCOPED_TRACE(std::string(c.name) + " k " + std::to_string(c.k));
        const auto brep = sheetbodies::fixtureBrep(std::string("generated/") + c.name + ".step");
        // An absent model fails the test and does not skip it, so a checkout without fixtures
        // cannot pass unnoticed.
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(std::string("generated/") + c.name + ".step");
        }
        const auto part = sheetPart(brep);
        ASSERT_TRUE(part);
        const BendGraph graph = unfold(part, true);
        // Unfolding answers input it can't use with an empty graph, so this stops the test before
        // an empty flat is measured.
        ASSERT_GT(graph.numVertices(), 0u);
        const Flat flat = flatOf(graph, c.k);
        EXPECT_NEAR(flat.length, c.length, 0.01);
        EXPECT_NEAR(flat.width, c.width, 0.01);
        // The region's measure runs over its polygonised boundary, so each
        // hole circle counts a little small.
        EXPECT_NEAR(flat.area, c.area, 0.05 + 1e-4 * c.area);
        EXPECT_EQ(flat.outerLoops, 1u);
        // The loops below index both hole lists by the same i, so a different count has to end the
        // test here.
        ASSERT_EQ(flat.holes.size(), c.holes.size());
        // The found holes come in another order than the table's, so areas are sorted on both
        // sides and compared rank by rank. Positions are checked apart from them, through the
        // distances.
        std::vector<double> areas;
        std::vector<double> expectedAreas;
        for (std::size_t i = 0; i < c.holes.size(); ++i) {
            areas.push_back(flat.holes[i][2]);
            expectedAreas.push_back(c.holes[i][2]);
        }
        std::sort(areas.begin(), areas.end());
        std::sort(expectedAreas.begin(), expectedAreas.end());
        for (std::size_t i = 0; i < areas.size(); ++i) {
            // The tolerance is relative, 1 % of the hole, because the loss from polygonising a
            // circle grows with its size.
            EXPECT_NEAR(areas[i], expectedAreas[i], 0.01 * expectedAreas[i]);
        }
        // Distances don't depend on where the layout puts its origin or how it is turned. For L90
        // at k 0.47 the holes at (25, 12) and (64.446, 28) lie hypot(39.446, 16) = 42.57 apart.
        // Equal hole counts give lists of equal length, so one index serves both.
        const auto distances = pairDistances(flat.holes);
        const auto expected = pairDistances(c.holes);
        for (std::size_t i = 0; i < distances.size(); ++i) {
            EXPECT_NEAR(distances[i], expected[i], 0.01);
        }
        EXPECT_NEAR(flat.overlap, 0.0, 1e-6);
    }
}

// An L bracket (t 3, r 3, width 20, flanges 15 and 100 at 90 degrees) with a
// slot 80 x 5 through the long flange whose edge lies 3 from the end face:
// the web beside the slot is as wide as the sheet is thick, and the slot's
// wall is larger than the short flange. The model lists the short flange and
// the end face before the long flange; read so, with its faces reversed and
// with each of its faces brought to the front, it is the bent sheet, and its
// flat is as long as the L's flanges, less the setbacks, plus the bend's arc at
// the K-factor.
TEST(Unfold, AnLWithALongSlotBesideAWebAsWideAsTheSheetIsThickUnfoldsInEitherOrderOfItsFaces)
{
    const std::string file = "generated/L90_slot_web_at_t_3.step";
    const std::string text = kelo::testing::readFixture(file);
    if (text.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
    }
    const double t = 3;
    const double r = 3;
    const auto orders = sheetbodies::faceOrders(text);
    for (std::size_t order = 0; order < orders.size(); ++order) {
        // Order 0 is the file's own and order 1 the reversed one; from order 2 on one face is
        // moved to the front, so order 2 is reported as "face 1 first" and the face numbers in the
        // trace start at 1.
        SCOPED_TRACE(order == 0 ? std::string("faces as the file lists them")
                : order == 1    ? std::string("faces reversed")
                                : "face " + std::to_string(order - 1) + " first");
        const auto breps = sheetbodies::stepBreps(orders[order]);
        ASSERT_EQ(breps.size(), 1u);
        const auto part = sheetPart(breps.front());
        ASSERT_TRUE(part) << "a bought part";
        const BendGraph graph = unfold(part, true);
        // Two flanges and one bend: the long flange has to stay a single vertex despite the slot,
        // and the slot's wall must not be taken for a flange.
        ASSERT_EQ(graph.numVertices(), 2u);
        ASSERT_EQ(graph.numEdges(), 1u);
        EXPECT_NEAR(sheetThickness(graph), t, 1e-6);
        const auto& bend = standardData(graph[*graph.edges().begin()]);
        EXPECT_NEAR(std::abs(bend.angle), pi / 2, 1e-6);
        // The graph keeps the outer radius, here 3 + 3 = 6, whichever face order was read.
        EXPECT_NEAR(bend.radius, r + t, 1e-6) << "the outer radius";
        for (const double k : { 0.33, 0.47, 0.5 }) {
            SCOPED_TRACE("k " + std::to_string(k));
            // The 15 and 100 are outer lengths that reach to the corner, so each loses a setback
            // of r + t = 6, which holds for a bend of 90 degrees. At k 0.47 this gives 115 - 12 +
            // 6.927 = 109.927, the length in the fixture table.
            const double length = 15 + 100 - 2 * (r + t) + pi / 2 * (r + k * t);
            const Flat flat = flatOf(graph, k);
            EXPECT_NEAR(flat.length, length, 0.01);
            EXPECT_NEAR(flat.width, 20, 0.01);
            // The slot is subtracted once: 109.927 * 20 - 400 = 1798.54 at k 0.47. Its sides are
            // straight, so no area is lost to polygonising and the tolerances can be tight.
            EXPECT_NEAR(flat.area, length * 20 - 80 * 5, 0.05);
            EXPECT_EQ(flat.outerLoops, 1u);
            ASSERT_EQ(flat.holes.size(), 1u);
            EXPECT_NEAR(flat.holes.front()[2], 80 * 5, 0.01);
        }
    }
}

// Unfolds profiles from either side and checks the flat twice, once with a K-factor set and once
// as the plain graph gives it. No model files are needed, since the geometry kit builds the
// bodies.
TEST(Unfold, SyntheticProfilesBothSides)
{
    struct Case {
        const char* name;
        double t;
        double r;
        std::vector<double> lengths;
        std::vector<double> angles;
    };
    const Case cases[] = {
        { "L 90", 2, 2.4, { 45.6, 25.6 }, { 90 } },
        { "Z", 2, 2, { 30, 40, 30 }, { 90, -90 } },
        { "obtuse and acute", 1, 1.5, { 30, 20, 25 }, { 30, 120 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto brep = sheetbodies::brepOf(sheetbodies::profile(c.t, c.r, 40, c.lengths, c.angles));
        const auto part = sheetPart(brep);
        ASSERT_TRUE(part);
        // These lengths are the straight parts between the bends, so they are summed as they are,
        // with no setback taken off.
        double straight = 0;
        for (const double l : c.lengths) {
            straight += l;
        }
        double arcs = 0;
        for (const double a : c.angles) {
            // The absolute value matters for the Z, whose bends of 90 and -90 degrees would
            // otherwise cancel to no arc at all, where the flat needs pi radians of it.
            arcs += std::abs(a) * pi / 180;
        }
        // Both sides must give the same flat, because the neutral line at r + k t from the bend
        // axis is the same whichever side is unfolded.
        for (const bool firstSide : { true, false }) {
            const BendGraph graph = unfold(part, firstSide);
            EXPECT_EQ(graph.numEdges(), c.angles.size());
            EXPECT_EQ(graph.numVertices(), c.lengths.size());
            const Flat flat = flatOf(graph, 0.47);
            // For the L this is 45.6 + 25.6 + pi/2 * (2.4 + 0.94) = 76.446, and for the profile
            // bent by 30 and 120 degrees 75 + 2.618 * 1.97 = 80.157.
            EXPECT_NEAR(flat.length, straight + arcs * (c.r + 0.47 * c.t), 0.01);
            EXPECT_NEAR(flat.width, 40, 1e-6);
            // Without deductions the flat is the unfolded surface itself.
            const auto plain = flatArea(graph, flatLayout(graph));
            const auto box = plain->tightBoundingBox();
            const double length = std::max(box.upper[0] - box.lower[0], box.upper[1] - box.lower[1]);
            // The expected length is built from the graph's own developed widths, not from k, so
            // it can differ between the two sides.
            double developed = straight;
            for (const auto& edge : graph.edges()) {
                developed += developedWidth(standardData(graph[edge]), c.t);
            }
            EXPECT_NEAR(length, developed, 0.01);
            // The profile has no holes, so the area is simply length times the swept width of 40.
            EXPECT_NEAR(plain->area(), developed * 40, 0.05);
        }
    }
}

// A null part and a default-constructed part are both accepted and give a graph without vertices;
// callers can test for that and need not catch an exception.
TEST(Unfold, NotASheetGivesAnEmptyGraph)
{
    EXPECT_EQ(unfold(nullptr, true).numVertices(), 0u);
    auto empty = std::make_shared<const nkcad::Part>();
    const BendGraph graph = unfold(empty, true);
    EXPECT_EQ(graph.numVertices(), 0u);
    // The empty graph doesn't hold on to the part it was given, although that pointer wasn't null.
    EXPECT_FALSE(graph.graphData().part);
}

TEST(Unfold, FlatPlateIsOneFlangeWithItsHoles)
{
    // The holes run from z -1 to 3, longer than the plate's thickness of 2, so the cut doesn't end
    // flush with a face.
    const auto brep = sheetbodies::brepOf(sheetbodies::withHoles(
        sheetbodies::plate(100, 50, 2), { nkgeo::Point2d { 20, 20 }, nkgeo::Point2d { 70, 30 } }, 4, -1, 3));
    const auto part = sheetPart(brep);
    ASSERT_TRUE(part);
    const BendGraph graph = unfold(part, true);
    ASSERT_EQ(graph.numVertices(), 1u);
    EXPECT_EQ(graph.numEdges(), 0u);
    // Only the side being unfolded is mapped: the plate's one flange has one entry, not one for
    // each of its two faces.
    EXPECT_EQ(graph.graphData().surfaceToBendVertex->size(), 1u);
    const Flat flat = flatOf(graph, 0.47);
    // Without a bend the K-factor has nothing to act on, so the length stays the plate's own 100.
    EXPECT_NEAR(flat.length, 100, 1e-6);
    ASSERT_EQ(flat.holes.size(), 2u);
    // The centres (20, 20) and (70, 30) differ by 50 and 10, so they lie 50.99 apart. The count
    // asserted above guarantees that there is a first distance to read.
    EXPECT_NEAR(pairDistances(flat.holes)[0], std::hypot(50, 10), 1e-3);
}

TEST(Unfold, HoleCentreIsTheCircleThroughTheOpening)
{
    // A polygonised circle that starts with a line: its first segment's
    // centre field says nothing about where the hole is.
    nkgeo::d2::Path path;
    const nkgeo::Point2d c { 12, -3 };
    const int n = 24;
    // The 24 chords join points on a circle of radius 5 around (12, -3), and the last one ends at
    // the angle 2 pi, back at the first point up to rounding. Every segment is a line, so the
    // centre can only follow from the points.
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * pi * i / n;
        const double a1 = 2 * pi * (i + 1) / n;
        path.push_back(nkgeo::d2::Segment(nkgeo::Point2d { c[0] + 5 * std::cos(a0), c[1] + 5 * std::sin(a0) },
            nkgeo::Point2d { c[0] + 5 * std::cos(a1), c[1] + 5 * std::sin(a1) }));
    }
    const auto centre = circleCentre(nkgeo::d2::Polygon(path));
    EXPECT_NEAR(centre[0], 12, 1e-9);
    EXPECT_NEAR(centre[1], -3, 1e-9);
    // The opposite case is a full circle as one arc that starts and ends at (7, 1) around (4, 1).
    // A single point does not fix a circle, so here the centre has to come from the arc itself.
    const nkgeo::Point2d start { 7, 1 };
    const auto full = circleCentre(nkgeo::d2::Polygon(nkgeo::d2::Path {
        nkgeo::d2::Segment(start, start, nkgeo::Point2d { 4, 1 }, nkgeo::d2::Segment::Type::arcCcw) }));
    EXPECT_NEAR(full[0], 4, 1e-9);
}

} // namespace
