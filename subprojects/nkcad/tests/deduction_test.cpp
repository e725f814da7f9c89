// The deduction bend graph: fixture models unfolded and deducted with the
// values of a bend-deduction table row for a given K-factor, and the trimming
// of widened zones at flange corners.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkcad/bendgraph/bendlength.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/derivebendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/legacyconversion.h>
#include <nkcad/bendgraph/shapeimprovement.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace nkcad::bendgraph;
using nkgeo::Box2d;
constexpr double pi = std::numbers::pi;

std::shared_ptr<const nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return nullptr;
    }
    return std::make_shared<const nkcad::Part>(std::move(parts.front()));
}

// The sharp deduction a table row holds for a bend made with K-factor k
// (setback capped at r from a right angle on, as the table convention has it).
double rowSharpDeduction(double angle, double inner, double thickness, double k)
{
    const double r = inner + thickness;
    const double setback = r * (angle < pi / 2 ? std::tan(angle / 2) : 1.0);
    return angle * (inner + k * thickness) - 2 * setback;
}

struct DeductionCase {
    const char* name;
    double thickness;
    double inner;
    std::vector<double> anglesDeg;
    double k;
    double length;
    double width;
};

// Bend angles and flat sizes from the descriptions beside the models.
const std::vector<DeductionCase> deductionCases = {
    { "L120_thin", 0.8, 1.2, { 120 }, 0.33, 41.1379911996281, 35 },
    { "L135", 2, 3, { 135 }, 0.47, 75.1412706676269, 30 },
    { "L45", 1.5, 1.5, { 45 }, 0.33, 79.0815879617393, 30 },
    { "L90", 2, 2.4, { 90 }, 0.47, 76.446459731495, 40 },
    { "U90", 3, 3, { 90, 90 }, 0.33, 128.534954687823, 50 },
    { "Z90", 2, 2, { 90, 90 }, 0.47, 93.236282401554, 50 },
    { "box_120x80", 1.5, 2, { 90, 90, 90, 90 }, 0.47, 174.49800812796, 134.49800812796 },
    { "hat4", 1.5, 2, { 90, 90, 90, 90 }, 0.33, 127.676547341413, 60 },
    { "mixed4", 1, 1.5, { 30, 45, 60, 120 }, 0.47, 123.80984233958, 45 },
    { "web_at_t_4p7", 4.7, 3.8, { 50, 80, 100, 110 }, 0.47, 273.927872708429, 23.5 },
    { "web_above_t_4p7", 4.7, 3.8, { 50, 80, 100, 110 }, 0.33, 270.023222105867, 23.5 },
    { "L90_slot_web_at_t_3", 3, 3, { 90 }, 0.47, 109.927211801166, 20 },
};

TEST(DeductionBendGraph, FixtureModelsDeductedFromATableRow)
{
    for (const auto& c : deductionCases) {
        SCOPED_TRACE(c.name);
        const auto brep = sheetbodies::fixtureBrep(std::string("generated/") + c.name + ".step");
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(std::string("generated/") + c.name + ".step");
        }
        const auto part = sheetPart(brep);
        ASSERT_TRUE(part);
        BendGraph graph = unfold(part, true);
        ASSERT_EQ(graph.numEdges(), c.anglesDeg.size());
        EXPECT_NEAR(sheetThickness(graph), c.thickness, 1e-6);
        std::vector<double> angles;
        for (const auto& edge : graph.edges()) {
            BendDataStandard& data = standardData(graph[edge]);
            const double angle = std::abs(data.angle);
            angles.push_back(angle * 180 / pi);
            // Stored radius: the outer one.
            EXPECT_NEAR(data.radius, c.inner + c.thickness, 1e-4);
            const double r = c.inner + c.thickness;
            const double round = nkcad::roundDeduction(angle, r, rowSharpDeduction(angle, c.inner, c.thickness, c.k));
            EXPECT_NEAR(r * angle + round, angle * (c.inner + c.k * c.thickness), 1e-9);
            data.extraLength = angle * r + round - developedWidth(data, sheetThickness(graph));
        }
        std::sort(angles.begin(), angles.end());
        for (std::size_t i = 0; i < angles.size(); ++i) {
            EXPECT_NEAR(angles[i], c.anglesDeg[i], 1e-4);
        }
        for (const bool improve : { false, true }) {
            SCOPED_TRACE(improve ? "improved" : "plain");
            const DeductionBendGraph deduction(graph, improve);
            const auto derived = deduction.deductedBendGraph();
            ASSERT_EQ(derived->numEdges(), graph.numEdges());
            const auto flat = flatArea(*derived, flatLayout(*derived));
            ASSERT_TRUE(flat);
            const auto box = flat->tightBoundingBox();
            const double dx = box.upper[0] - box.lower[0];
            const double dy = box.upper[1] - box.lower[1];
            EXPECT_NEAR(std::max(dx, dy), c.length, 0.01);
            EXPECT_NEAR(std::min(dx, dy), c.width, 0.01);
            EXPECT_NEAR(flangeOverlapArea(*derived).area(), 0.0, 1e-6);
            // The flat pattern the deduction graph keeps is the derived
            // graph's, one object for every reader.
            const auto kept = deduction.flatDeductedBendGraph();
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept, deduction.flatDeductedBendGraph());
            ASSERT_EQ(kept->numVertices(), 1u);
            EXPECT_NEAR((*kept)[0].area.area(), flat->area(), 1e-6);
            const auto keptBox = (*kept)[0].area.tightBoundingBox();
            for (const int i : { 0, 1 }) {
                EXPECT_NEAR(keptBox.lower[i], box.lower[i], 1e-6);
                EXPECT_NEAR(keptBox.upper[i], box.upper[i], 1e-6);
            }
        }
    }
}

nkgeo::d2::Area rect(double x0, double y0, double x1, double y1)
{
    return nkgeo::d2::createArea(Box2d { { x0, y0 }, { x1, y1 } });
}

// Flange 0 is [0,10]^2. Bend 1 leaves its right edge, bend 2 its top edge;
// both zones (angle -pi/2, radius 2, width pi) run 2 beyond the corner (10,10).
BendGraph cornerGraph(double extraLength, const std::shared_ptr<const nkcad::Part>& part)
{
    BendGraph graph;
    graph.addVertex(VertexData(rect(0, 0, 10, 10), {}));
    graph.addVertex(VertexData(rect(0, 0, 5, 12), {}));
    graph.addVertex(VertexData(rect(0, 0, 5, 12), {}));
    Bend right;
    right.data = BendDataStandard(2.0, -pi / 2, rect(0, 0, pi, 12), extraLength);
    right.vertexBendData[0] = { 0, makeFrame2d(10, 0, 1, 0, 0, 1) };
    right.vertexBendData[1] = { 1, makeFrame2d(-pi, 0, 1, 0, 0, 1) };
    graph.addEdge(0, 1, std::move(right));
    Bend top;
    top.data = BendDataStandard(2.0, -pi / 2, rect(0, -12, pi, 0), extraLength);
    top.vertexBendData[0] = { 0, makeFrame2d(0, 10, 0, 1, -1, 0) };
    top.vertexBendData[1] = { 2, makeFrame2d(-pi, 12, 1, 0, 0, 1) };
    graph.addEdge(0, 2, std::move(top));
    graph.graphData().part = part;
    return graph;
}

std::shared_ptr<const nkcad::Part> plateOfOneMillimetre()
{
    return sheetPart(sheetbodies::brepOf(sheetbodies::plate(50, 30, 1.0)));
}

nkgeo::d2::Area placedZone(const BendGraph& graph, nkgraph::Vertex a, nkgraph::Vertex b)
{
    const Bend& bend = graph[*graph.edge(a, b)];
    nkgeo::d2::Area zone(standardData(bend).area);
    zone.transform(sideOf(bend, 0)->bendFrame);
    return zone;
}

TEST(ShapeImprovement, CornerZonesAreMitred)
{
    const auto part = plateOfOneMillimetre();
    ASSERT_TRUE(part);
    const BendGraph graph = cornerGraph(0.0, part);
    const BendGraph improved = improveShape(graph);
    // Each zone loses the triangle beyond its mitre line at 40 degrees from
    // its own edge: 2 / tan(40 deg) * 2 / 2.
    const double lost = 2.0 / std::tan(40 * pi / 180);
    for (const auto other : { 1u, 2u }) {
        SCOPED_TRACE(other);
        const auto& data = standardData(improved[*improved.edge(0, other)]);
        EXPECT_NEAR(data.area.area(), 12 * pi - lost, 1e-6);
        EXPECT_EQ(data.radius, 2.0);
        EXPECT_EQ(data.angle, -pi / 2);
    }
    nkgeo::d2::Area first = placedZone(improved, 0, 1);
    first.booleanOperation(placedZone(improved, 0, 2), 1, 1);
    EXPECT_NEAR(first.area(), 0.0, 1e-9);
    // The input stays as it was.
    EXPECT_NEAR(standardData(graph[*graph.edge(0, 1)]).area.area(), 12 * pi, 1e-9);

    // The pair taken the other way round trims the same zones.
    const Bend& b1 = graph[*graph.edge(0, 1)];
    const Bend& b2 = graph[*graph.edge(0, 2)];
    const auto [s2, s1] = shapeImprovementStep(graph, { { nkgraph::Edge(0, 2), b2 }, { nkgraph::Edge(0, 1), b1 } });
    EXPECT_NEAR(standardData(s1).area.area(), 12 * pi - lost, 1e-6);
    EXPECT_NEAR(standardData(s2).area.area(), 12 * pi - lost, 1e-6);
    const BendGraph single = improveBendPair(graph, { { nkgraph::Edge(0, 1), b1 }, { nkgraph::Edge(0, 2), b2 } });
    EXPECT_TRUE(isApprox(single, improved));

    // Bends of different flanges and bends whose zones stay apart are kept.
    const auto [u1, u2] = shapeImprovementStep(graph, { { nkgraph::Edge(0, 1), b1 }, { nkgraph::Edge(2, 0), b2 } });
    EXPECT_NEAR(standardData(u1).area.area(), 12 * pi, 1e-9);
    EXPECT_NEAR(standardData(u2).area.area(), 12 * pi, 1e-9);
}

// Whether the area covers the small square about p.
bool covers(const nkgeo::d2::Area& area, double x, double y)
{
    constexpr double h = 1e-4;
    nkgeo::d2::Area probe = rect(x - h, y - h, x + h, y + h);
    probe.booleanOperation(nkgeo::d2::Area(area), 1, 1);
    return !probe.isEmptyOperand() && probe.area() > 2 * h * h;
}

// The ends of a zone's bend line, the zone given in its own frame: the lowest
// and highest point of the zone in a strip of width 2e-3 about x = middle.
std::pair<double, double> bendLineEnds(const nkgeo::d2::Area& zone, double middle)
{
    nkgeo::d2::Area probe = rect(middle - 1e-3, -100, middle + 1e-3, 100);
    probe.booleanOperation(nkgeo::d2::Area(zone), 1, 1);
    const auto box = probe.tightBoundingBox();
    return { box.lower[1], box.upper[1] };
}

// The corner (10, 10) of the square flange, whose two zones overlap in
// [10, 12]^2: seen from the corner, the right bend keeps what lies below the
// line at 40 degrees, the top bend what lies above the line at 50 degrees,
// and the wedge between them is free. The flanges stay as they were; each
// bend line still runs past the flange corner, up to where the middle of its
// zone meets its mitre line.
TEST(ShapeImprovement, MitreLinesLeaveATenDegreeWedgeFree)
{
    const auto part = plateOfOneMillimetre();
    ASSERT_TRUE(part);
    const BendGraph graph = cornerGraph(0.0, part);
    const BendGraph improved = improveShape(graph);
    const nkgeo::d2::Area right = placedZone(improved, 0, 1);
    const nkgeo::d2::Area top = placedZone(improved, 0, 2);
    const nkgeo::d2::Area rightBefore = placedZone(graph, 0, 1);
    const nkgeo::d2::Area topBefore = placedZone(graph, 0, 2);
    struct Ray {
        double degrees;
        bool inRight;
        bool inTop;
    };
    const Ray rays[] = {
        { 20.0, true, false },
        { 39.8, true, false },
        { 40.2, false, false },
        { 45.0, false, false },
        { 49.8, false, false },
        { 50.2, false, true },
        { 70.0, false, true },
    };
    for (const auto& ray : rays) {
        for (const double distance : { 0.5, 1.5, 2.6 }) {
            SCOPED_TRACE(std::to_string(ray.degrees) + " degrees at " + std::to_string(distance));
            const double x = 10 + distance * std::cos(ray.degrees * pi / 180);
            const double y = 10 + distance * std::sin(ray.degrees * pi / 180);
            if (x > 12 || y > 12) {
                continue;
            }
            // Before the trim both zones covered the whole overlap square.
            EXPECT_TRUE(covers(rightBefore, x, y));
            EXPECT_TRUE(covers(topBefore, x, y));
            EXPECT_EQ(covers(right, x, y), ray.inRight);
            EXPECT_EQ(covers(top, x, y), ray.inTop);
        }
    }

    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        nkgeo::d2::Area changed(improved[v].area);
        changed.booleanOperation(nkgeo::d2::Area(graph[v].area), 2, 1);
        EXPECT_TRUE(changed.isEmptyOperand() || changed.area() < 1e-12);
        EXPECT_NEAR(improved[v].area.area(), graph[v].area.area(), 1e-12);
    }
    // The flat loses the wedge between the two lines as far as the zones
    // reached: the quadrilateral (10, 10), (10 + 2 / tan 40, 12), (12, 12),
    // (12, 10 + 2 / tan 40).
    const auto flatBefore = flatArea(graph, flatLayout(graph));
    const auto flatAfter = flatArea(improved, flatLayout(improved));
    ASSERT_TRUE(flatBefore && flatAfter);
    EXPECT_NEAR(flatBefore->area() - flatAfter->area(), 4 * (1 / std::tan(40 * pi / 180) - 1), 1e-6);

    // In their own frames the right zone runs along y from 0, the top zone
    // along y down from 0, each 12 long before the trim.
    const double middle = pi / 2;
    // The strip's far side reaches a little further along the mitre line.
    const double reach = (middle + 1e-3) * std::tan(40 * pi / 180);
    const auto [rightLow, rightHigh] = bendLineEnds(standardData(improved[*improved.edge(0, 1)]).area, middle);
    EXPECT_NEAR(rightLow, 0.0, 1e-6);
    EXPECT_NEAR(rightHigh, 10 + reach, 1e-6);
    const auto [topLow, topHigh] = bendLineEnds(standardData(improved[*improved.edge(0, 2)]).area, middle);
    EXPECT_NEAR(topLow, -10 - reach, 1e-6);
    EXPECT_NEAR(topHigh, 0.0, 1e-6);
}

TEST(ShapeImprovement, InvalidPairsAreRefused)
{
    const auto part = plateOfOneMillimetre();
    ASSERT_TRUE(part);
    const auto message = [](const BendGraph& g) {
        try {
            improveShape(g);
        } catch (const nkcad::Exception& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // Two overlapping zones on the same edge run parallel.
    BendGraph parallel = cornerGraph(0.0, part);
    {
        Bend& top = parallel[*parallel.edge(0, 2)];
        standardData(top).area = rect(0, 8, pi, 20);
        top.vertexBendData[0].bendFrame = makeFrame2d(10, 0, 1, 0, 0, 1);
    }
    EXPECT_EQ(message(parallel), "Invalid bends");
    // An overlap that takes a zone's whole strip along its flange edge: the
    // warning comes first and names the step it comes from.
    BendGraph detached = cornerGraph(0.0, part);
    standardData(detached[*detached.edge(0, 2)]).area = rect(0, -12, pi, -10);
    {
        kelo::testing::LogCapture log;
        EXPECT_EQ(message(detached), "invalid bends");
        std::vector<std::pair<std::string, std::string>> warnings;
        for (const auto& line : log.lines()) {
            if (line.level == spdlog::level::warn) {
                warnings.emplace_back(line.message, line.function);
            }
        }
        const std::vector<std::pair<std::string, std::string>> expected { { "Invalid bend encountered",
            "shapeImprovementStep" } };
        EXPECT_EQ(warnings, expected);
    }

    // Through the derivation: every reader gets the same error, and the same
    // graph without shape improvement derives.
    BendGraph widened = parallel;
    for (const auto& edge : widened.edges()) {
        standardData(widened[edge]).extraLength = 0.5;
    }
    const DeductionBendGraph failing(widened, true);
    std::vector<std::thread> readers;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            try {
                failing.deductedBendGraph();
            } catch (const nkcad::Exception&) {
                ++failures;
            }
        });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(failures.load(), 4);
    EXPECT_THROW(failing.deductedBendGraph(), nkcad::Exception);
    EXPECT_THROW(failing.flatDeductedBendGraph(), nkcad::Exception);
    EXPECT_EQ(failing.bendGraph()->numEdges(), 2u);
    EXPECT_NO_THROW(DeductionBendGraph(widened, false).deductedBendGraph());
}

TEST(ShapeImprovement, SharpBendKeepsItsZoneWhileTheOtherIsTrimmed)
{
    const auto part = plateOfOneMillimetre();
    ASSERT_TRUE(part);
    BendGraph graph = cornerGraph(0.0, part);
    // Positive angle with radius equal to the thickness: unfolded radius 0,
    // so its corner rectangle is degenerate.
    standardData(graph[*graph.edge(0, 2)]).angle = pi / 2;
    standardData(graph[*graph.edge(0, 2)]).radius = 1.0;
    const BendGraph improved = improveShape(graph);
    EXPECT_NEAR(standardData(improved[*improved.edge(0, 2)]).area.area(), 12 * pi, 1e-6);
    EXPECT_NEAR(
        standardData(improved[*improved.edge(0, 1)]).area.area(), 12 * pi - 2.0 / std::tan(40 * pi / 180), 1e-6);
}

} // namespace

namespace {

// Old documents can hold two bends between the same two flanges.
struct LegacyWithParallelBends : LegacyBendGraph {
    void addParallel(nkgraph::Vertex u, nkgraph::Vertex v, Bend bend)
    {
        nkgraph::detail::appendEdge(mutableBoostGraph(), u, v, std::move(bend));
    }
};

Bend legacyBend(nkgraph::Vertex u, nkgraph::Vertex v, double radius, double y0, double y1)
{
    Bend bend;
    bend.data = BendDataStandard(radius, -pi / 2, rect(0, y0, radius * pi / 2, y1), 0.25);
    bend.vertexBendData[0] = { u, makeFrame2d(10, 0, 1, 0, 0, 1) };
    bend.vertexBendData[1] = { v, makeFrame2d(-radius * pi / 2, 0, 1, 0, 0, 1) };
    return bend;
}

TEST(LegacyConversion, KeepsIndicesBendsAndSharedData)
{
    LegacyWithParallelBends legacy;
    legacy.addVertex(rect(0, 0, 10, 10));
    legacy.addVertex(rect(0, 0, 8, 10));
    legacy.addVertex(rect(0, 0, 6, 10));
    legacy.addParallel(0, 1, legacyBend(0, 1, 2.0, 0, 4));
    legacy.addParallel(1, 2, legacyBend(1, 2, 3.0, 0, 10));
    // The same bend line split by a relief notch.
    legacy.addParallel(0, 1, legacyBend(0, 1, 2.0, 6, 10));
    legacy.graphData().part = plateOfOneMillimetre();
    legacy.graphData().surfaceToBendVertex = std::make_shared<std::map<nkgraph::Vertex, nkgraph::Vertex>>();
    legacy.graphData().coordinateSystem.origin = { 4, 5, 6 };

    const LegacyBendGraph& stored = legacy;
    const BendGraph first = deductionBendGraphFromLegacy(stored);
    const BendGraph second = deductionBendGraphFromLegacy(stored);
    ASSERT_EQ(first.numVertices(), 3u);
    ASSERT_EQ(first.numEdges(), 3u);
    std::vector<double> radii;
    for (const auto& edge : first.edges()) {
        const Bend& bend = first[edge];
        radii.push_back(standardData(bend).radius);
        EXPECT_EQ(bend.vertexBendData[0].vertex, edge.source());
        EXPECT_EQ(bend.vertexBendData[1].vertex, edge.target());
        EXPECT_EQ(standardData(bend).extraLength, 0.25);
    }
    EXPECT_EQ(radii, (std::vector<double> { 2.0, 3.0, 2.0 }));
    for (nkgraph::Vertex v = 0; v < 3; ++v) {
        EXPECT_NEAR(first[v].area.area(), stored[v].area(), 1e-9);
        EXPECT_TRUE(first[v].projectedFeatures.empty());
    }
    EXPECT_EQ(first.graphData().part, stored.graphData().part);
    EXPECT_EQ(first.graphData().surfaceToBendVertex, second.graphData().surfaceToBendVertex);
    EXPECT_EQ(first.graphData().coordinateSystem, stored.graphData().coordinateSystem);
    // Converting twice gives equal graphs, bend for bend in edge order.
    std::vector<nkgraph::Edge> secondEdges;
    for (const auto& edge : second.edges()) {
        secondEdges.push_back(edge);
    }
    std::size_t position = 0;
    for (const auto& edge : first.edges()) {
        EXPECT_TRUE(isApprox(standardData(first[edge]), standardData(second[secondEdges[position++]])));
    }
    // Both halves of the split bend reach the flat pattern.
    const auto flat = flatArea(first, flatLayout(first));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->area(), 100 + 80 + 60 + 4 * pi + 4 * pi + 10 * 1.5 * pi, 1e-3);
}

} // namespace
