// Bend drawings of real and synthetic bent parts: the drawn angle and flange
// labels against the parts' known parameters.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/bendmeasurement/measurementblockgraph.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkcad/bendmeasurement/measurementviews.h>
#include <nkcad/nkcadexception.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using nkgeo::d2::Scene;
using nkgeo::d2::Text;

struct Labels {
    std::vector<std::string> angles;
    std::vector<std::string> flanges;
    std::vector<std::string> references;
};

Labels labelsOf(const Scene& scene)
{
    Labels labels;
    for (const auto& object : scene.objects<Text>()) {
        const std::string& s = object.geometry.text;
        if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xB0") {
            labels.angles.push_back(s);
        } else if (!s.empty() && s.front() == '(') {
            labels.references.push_back(s);
        } else {
            labels.flanges.push_back(s);
        }
    }
    return labels;
}

std::optional<nkcad::Part> sheetPart(const std::shared_ptr<const nkgeo::d3::Brep>& brep)
{
    if (!brep) {
        return std::nullopt;
    }
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty() || !parts.front().isSheet()) {
        return std::nullopt;
    }
    return std::move(parts.front());
}

// The scale a drawing was labelled with: from the extent of the part's edges alone.
double edgeScale(const Scene& scene)
{
    nkgeo::Box2d box;
    for (const auto& o : scene.objects<nkgeo::d2::Segment>()) {
        const bool partEdge = o.style.strokeColor == nkgeo::d2::scene::Color::lightgrey || o.style.strokeWidth == 2.0;
        if (partEdge) {
            nkgeo::extend(box, o.geometry.from);
            nkgeo::extend(box, o.geometry.to);
        }
    }
    return std::max((box.upper.x() - box.lower.x()) / 1600.0, (box.upper.y() - box.lower.y()) / 1200.0);
}

// Separating axes of two convex quadrilaterals; touching counts as apart.
bool overlap(const std::array<nkgeo::Point2d, 4>& a, const std::array<nkgeo::Point2d, 4>& b)
{
    for (const auto* quad : { &a, &b }) {
        for (std::size_t i = 0; i < 4; ++i) {
            const nkgeo::Vector2d e = (*quad)[(i + 1) % 4] - (*quad)[i];
            const nkgeo::Vector2d n(-e.y(), e.x());
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (const auto& p : a) {
                minA = std::min(minA, nkgeo::dot(p.toVector(), n));
                maxA = std::max(maxA, nkgeo::dot(p.toVector(), n));
            }
            for (const auto& p : b) {
                minB = std::min(minB, nkgeo::dot(p.toVector(), n));
                maxB = std::max(maxB, nkgeo::dot(p.toVector(), n));
            }
            if (maxA <= minB + 1e-9 || maxB <= minA + 1e-9) {
                return false;
            }
        }
    }
    return true;
}

// Scene texts hang from their position: the drawn box runs one label height
// down from it (the labels are moved up by that height when added).
std::array<nkgeo::Point2d, 4> renderedBox(const Text& text, double fontSize, double scale)
{
    auto box = text.outline(fontSize, scale);
    for (auto& p : box) {
        p = p - text.up * (fontSize * scale);
    }
    return box;
}

int overlappingLabels(const Scene& scene, double fontSize)
{
    const double s = edgeScale(scene);
    const auto& texts = scene.objects<Text>();
    int count = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (overlap(renderedBox(texts[i].geometry, fontSize, s), renderedBox(texts[j].geometry, fontSize, s))) {
                ++count;
            }
        }
    }
    return count;
}

std::vector<double> numbers(const std::vector<std::string>& labels)
{
    std::vector<double> values;
    for (std::string s : labels) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '(' || c == ')'; }), s.end());
        values.push_back(std::stod(s));
    }
    std::sort(values.begin(), values.end());
    return values;
}

void expectValues(std::vector<double> actual, std::vector<double> expected, double tol, const std::string& what)
{
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tol) << what << " #" << i;
    }
}

// The included angles of every bend of every chain, from the measured graphs
// (right angles are measured but not drawn).
std::vector<double> measuredAngles(const nkcad::Part& part)
{
    const nkcad::MeasurementBlockGraph graph(part.sheet());
    std::vector<double> angles;
    for (const auto& subGraph : nkcad::measurementSubGraphs(graph)) {
        const auto measured = nkcad::measurementGraph(*graph.brep, *subGraph);
        for (const auto& e : measured.edges()) {
            EXPECT_NEAR(measured[e].upper.angle, measured[e].lower.angle, 1e-6);
            angles.push_back(measured[e].upper.angle);
        }
    }
    return angles;
}

struct Expected {
    std::string name;
    std::size_t views;
    // Deflections from flat, degrees; each is drawn as its included angle 180 - |A|.
    std::vector<double> bends;
    std::vector<double> flanges;
    // The overall heights across the second flange, when checked.
    std::optional<std::vector<double>> references {};
};

void checkDrawings(const nkcad::Part& part, const Expected& expected)
{
    const auto views = nkcad::bendMeasurementScenes(part, 30);
    ASSERT_EQ(views.size(), expected.views) << expected.name;
    std::vector<std::string> angleLabels;
    std::vector<std::string> flangeLabels;
    std::vector<std::string> referenceLabels;
    for (const auto& view : views) {
        const Labels labels = labelsOf(view.scene);
        angleLabels.insert(angleLabels.end(), labels.angles.begin(), labels.angles.end());
        flangeLabels.insert(flangeLabels.end(), labels.flanges.begin(), labels.flanges.end());
        referenceLabels.insert(referenceLabels.end(), labels.references.begin(), labels.references.end());
        EXPECT_EQ(overlappingLabels(view.scene, 30), 0) << expected.name;
    }
    std::vector<double> included;
    std::vector<double> drawn;
    for (const double a : expected.bends) {
        included.push_back(180 - std::abs(a));
        if (std::abs(std::abs(a) - 90) > 1e-4) {
            drawn.push_back(180 - std::abs(a));
        }
    }
    std::vector<double> angleLabelValues;
    for (std::string s : angleLabels) {
        angleLabelValues.push_back(std::stod(s.substr(0, s.size() - 2)));
    }
    expectValues(angleLabelValues, drawn, 0.0051, expected.name + " angle labels");
    expectValues(numbers(flangeLabels), expected.flanges, 0.0051, expected.name + " flange labels");
    expectValues(measuredAngles(part), included, 0.01, expected.name + " measured angles");
    if (expected.references) {
        expectValues(numbers(referenceLabels), *expected.references, 0.0051, expected.name + " reference labels");
    }
}

TEST(BendMeasurement, GeneratedModelsShowTheirBendAnglesAndFlangeLengths)
{
    const std::vector<Expected> models {
        // The height of the far end of each flange over the other: its outer
        // length times the sine of the bend, plus the thickness where the far
        // inner corner stands out.
        { "L45", 1, { 45 }, { 40, 40 }, std::vector<double> { 29.34, 29.34 } },
        { "L135", 1, { -135 }, { 50, 40 }, std::vector<double> { 35.36, 28.28 } },
        { "L120_thin", 1, { 120 }, { 25, 20 }, std::vector<double> { 21.65, 17.32 } },
        // A right bend alone has no reference dimension.
        { "L90", 1, { 90 }, { 50, 30 }, std::vector<double> {} },
        { "U90", 1, { 90, 90 }, { 40, 60, 40 } },
        { "Z90", 1, { 90, -90 }, { 30, 40, 30 } },
        { "hat4", 1, { 90, -90, -90, 90 }, { 20, 30, 40, 30, 20 } },
        { "mixed4", 1, { 30, 60, -45, 120 }, { 30, 25, 25, 30, 20 } },
        // One drawing per bend direction, each with the base and its two flanges.
        { "box_120x80", 2, { 90, 90, 90, 90 }, { 120, 30, 30, 80, 30, 30 } },
    };
    for (const Expected& model : models) {
        const auto brep = sheetbodies::fixtureBrep("generated/" + model.name + ".step");
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/" + model.name + ".step");
        }
        const auto part = sheetPart(brep);
        ASSERT_TRUE(part) << model.name;
        checkDrawings(*part, model);
    }
}

// Profiles of straight flange lengths: the outer length of a flange adds the
// setback (r + t) tan(|A| / 2) of each of its bends.
Expected profileExpectation(
    const std::string& name, double t, double r, const std::vector<double>& straight, const std::vector<double>& angles)
{
    Expected e { name, 1, angles, {}, std::nullopt };
    const auto setback = [&](double a) { return (r + t) * std::tan(std::abs(a) * std::acos(-1.0) / 360.0); };
    for (std::size_t i = 0; i < straight.size(); ++i) {
        double length = straight[i];
        if (i > 0) {
            length += setback(angles[i - 1]);
        }
        if (i < angles.size()) {
            length += setback(angles[i]);
        }
        e.flanges.push_back(length);
    }
    return e;
}

TEST(BendMeasurement, SyntheticProfilesShowTheirBendAnglesAndFlangeLengths)
{
    struct Case {
        std::string name;
        std::vector<double> straight;
        std::vector<double> angles;
    };
    for (const Case& c : { Case { "L", { 40, 30 }, { 90 } }, Case { "L45", { 40, 30 }, { 45 } },
             Case { "U", { 30, 50, 30 }, { 90, 90 } }, Case { "Z", { 30, 50, 30 }, { 60, -60 } },
             Case { "U obtuse", { 30, 50, 30 }, { 120, 120 } },
             Case { "chain", { 20, 25, 30, 25, 20 }, { 40, -70, 70, -40 } } }) {
        const auto part = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, c.straight, c.angles)));
        ASSERT_TRUE(part) << c.name;
        checkDrawings(*part, profileExpectation(c.name, 2, 2, c.straight, c.angles));
    }
}

TEST(BendMeasurement, AFlatSheetHasNoDrawing)
{
    const auto part = sheetPart(sheetbodies::brepOf(sheetbodies::plate(100, 50, 2)));
    ASSERT_TRUE(part);
    EXPECT_TRUE(nkcad::bendMeasurementScenes(*part, 30).empty());
    const nkcad::MeasurementBlockGraph graph(part->sheet());
    EXPECT_TRUE(nkcad::measurementSubGraphs(graph).empty());
}

TEST(BendMeasurement, TheFontSizeChangesOnlyTheLabels)
{
    const auto part = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 60, -60 })));
    ASSERT_TRUE(part);
    const auto large = nkcad::bendMeasurementScenes(*part, 30);
    const auto small = nkcad::bendMeasurementScenes(*part, 10);
    ASSERT_EQ(large.size(), small.size());
    ASSERT_FALSE(large.empty());
    const auto partEdges = [](const Scene& scene) {
        std::vector<nkgeo::d2::Segment> edges;
        for (const auto& o : scene.objects<nkgeo::d2::Segment>()) {
            if (o.style.strokeColor == nkgeo::d2::scene::Color::lightgrey || o.style.strokeWidth == 2.0) {
                edges.push_back(o.geometry);
            }
        }
        return edges;
    };
    for (std::size_t i = 0; i < large.size(); ++i) {
        EXPECT_EQ(large[i].camera, small[i].camera);
        EXPECT_EQ(partEdges(large[i].scene), partEdges(small[i].scene));
        EXPECT_EQ(numbers(labelsOf(large[i].scene).flanges), numbers(labelsOf(small[i].scene).flanges));
        for (const auto& text : large[i].scene.objects<Text>()) {
            EXPECT_EQ(text.style.fontSize, 30);
        }
        for (const auto& text : small[i].scene.objects<Text>()) {
            EXPECT_EQ(text.style.fontSize, 10);
        }
    }
    for (const double bad :
        { 0.0, -30.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        EXPECT_TRUE(nkcad::bendMeasurementScenes(*part, bad).empty()) << bad;
    }
}

TEST(BendMeasurement, ViewsOfARealPartLookAlongTheirBends)
{
    const auto brep = sheetbodies::fixtureBrep("step/sm_hat_bracket_t2.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/sm_hat_bracket_t2.step");
    }
    const auto part = sheetPart(brep);
    ASSERT_TRUE(part);
    const auto views = nkcad::bendMeasurementScenes(*part, 30);
    // A hat: four parallel bends in one drawing, 90 wide and 20 high (outer), flanges 30 (146 x 90 x 20 overall).
    ASSERT_EQ(views.size(), 1u);
    expectValues(numbers(labelsOf(views[0].scene).flanges), { 90, 20, 20, 30, 30 }, 0.0051, "hat bracket");
    expectValues(measuredAngles(*part), { 90, 90, 90, 90 }, 0.01, "hat bracket angles");
    const nkgeo::Vector3d along = views[0].camera.center - views[0].camera.eye;
    // The bracket's bend lines run along y.
    EXPECT_NEAR(std::abs(along.y()) / nkgeo::norm(along), 1.0, 1e-6);
}

TEST(MeasurementSubGraphs, OneChainPerBendDirection)
{
    struct Case {
        std::string name;
        std::shared_ptr<const nkgeo::d3::Brep> brep;
        std::vector<std::size_t> sizes;
    };
    for (const Case& c : {
             Case { "L", sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 40, 30 }, { 90 })), { 2 } },
             Case { "U", sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, 90 })), { 3 } },
             Case { "tray", sheetbodies::brepOf(sheetbodies::tray(100, 60, 20, 2, 2)), { 3, 3 } },
         }) {
        const auto part = sheetPart(c.brep);
        ASSERT_TRUE(part) << c.name;
        const nkcad::MeasurementBlockGraph graph(part->sheet());
        std::vector<std::size_t> sizes;
        for (const auto& g : nkcad::measurementSubGraphs(graph)) {
            sizes.push_back(g->numVertices());
            EXPECT_EQ(g->numEdges() + 1, g->numVertices()) << c.name;
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

TEST(MeasurementBlockGraph, AddingAKnownBlockAnswersItsVertex)
{
    nkcad::MeasurementBlockGraph graph;
    using nkgeo::d3::FaceUseDescriptor;
    const auto a = graph.addVertex({ FaceUseDescriptor(0) }, { FaceUseDescriptor(2) }, {});
    const auto b = graph.addVertex({ FaceUseDescriptor(4) }, { FaceUseDescriptor(6) }, {});
    EXPECT_NE(a, b);
    EXPECT_EQ(graph.addVertex({ FaceUseDescriptor(4) }, { FaceUseDescriptor(8) }, {}), b);
    EXPECT_EQ(graph.addVertex({ FaceUseDescriptor(10) }, { FaceUseDescriptor(2) }, {}), a);
    EXPECT_EQ(graph.graph.numVertices(), 2u);
    // Junctions are always new.
    EXPECT_EQ(graph.addVertex({}, {}, {}), 2u);
    const auto e = graph.addEdge(a, b, {}, {}, { FaceUseDescriptor(12) });
    const auto again = graph.addEdge(b, a, {}, {}, {});
    EXPECT_EQ(e, again);
    EXPECT_EQ(graph.graph.numEdges(), 1u);
    EXPECT_EQ(graph.useToEdge.at(FaceUseDescriptor(12)), e);
    EXPECT_EQ(nkcad::commonFaceUses({ FaceUseDescriptor(5), FaceUseDescriptor(1), FaceUseDescriptor(3) },
                  { FaceUseDescriptor(3), FaceUseDescriptor(5), FaceUseDescriptor(7) }),
        (nkcad::FaceUseList { FaceUseDescriptor(3), FaceUseDescriptor(5) }));
}

} // namespace
namespace {

// Under the sanitizers one model of each road: a part drawn in one view, one
// drawn in several, a countersunk part, and a thin part with bends of almost
// no radius.
TEST(BendMeasurement, RealModelsAreDrawnWithReadableLabels)
{
    const std::vector<std::pair<std::string, std::size_t>> models { { "sm_hat_bracket_t2", 1 },
        { "sm_support_bracket_t1p2", 4 }, { "sm_lidar_support_t1p2", 2 }, { "sm_wheel_bracket_inner_t2", 2 },
        { "sm_wheel_bracket_outer_t2", 1 }, { "sm_front_panel_t2", 2 }, { "sm_side_panel_t0p8", 6 },
        { "sm_cover_t0p8", 4 }, { "sm_center_bracket_t2", 19 }, { "sm_base_tray_t2", 9 } };
    const char* const representatives[]
        = { "sm_hat_bracket_t2", "sm_support_bracket_t1p2", "sm_front_panel_t2", "sm_cover_t0p8" };
    for (const auto& [name, count] : models) {
        if (!kelo::testing::runsInThisBuild(name, representatives)) {
            continue;
        }
        const auto brep = sheetbodies::fixtureBrep("step/" + name + ".step");
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent("step/" + name + ".step");
        }
        const auto part = sheetPart(brep);
        ASSERT_TRUE(part) << name;
        const auto views = nkcad::bendMeasurementScenes(*part, 30);
        EXPECT_EQ(views.size(), count) << name;
        for (const auto& view : views) {
            EXPECT_EQ(overlappingLabels(view.scene, 30), 0) << name;
            const Labels labels = labelsOf(view.scene);
            EXPECT_FALSE(labels.flanges.empty()) << name;
            for (const double value : numbers(labels.flanges)) {
                EXPECT_GT(value, 0) << name;
            }
            for (const auto& angle : labels.angles) {
                const double value = std::stod(angle.substr(0, angle.size() - 2));
                EXPECT_GT(value, 0) << name;
                EXPECT_LT(value, 180) << name;
            }
        }
    }
}

} // namespace

namespace {

TEST(MeasurementGraph, VirtualSharpsOfARightBend)
{
    // L90: flange 0 along +x with its outer face at y = 0, flange 1 up along
    // +y with its outer face at x = 50; t 2, r 2.4, width 40 along z.
    const auto brep = sheetbodies::fixtureBrep("generated/L90.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    const auto part = sheetPart(brep);
    ASSERT_TRUE(part);
    const nkcad::MeasurementBlockGraph blocks(part->sheet());
    const auto subGraphs = nkcad::measurementSubGraphs(blocks);
    ASSERT_EQ(subGraphs.size(), 1u);
    const auto graph = nkcad::measurementGraph(*blocks.brep, *subGraphs.front());
    ASSERT_EQ(graph.numVertices(), 2u);
    ASSERT_EQ(graph.numEdges(), 1u);
    const nkcad::BendGeometry& bend = graph[*graph.edges().begin()];
    const auto sharp
        = [](const nkcad::BendSideGeometry& side) { return std::pair(side.nearestPoint.x(), side.nearestPoint.y()); };
    // The outer side (the one the bend does not close towards) has the outer sharp.
    const nkcad::BendSideGeometry& outer = bend.bendOnUpper ? bend.lower : bend.upper;
    const nkcad::BendSideGeometry& inner = bend.bendOnUpper ? bend.upper : bend.lower;
    EXPECT_NEAR(sharp(outer).first, 50, 1e-6);
    EXPECT_NEAR(sharp(outer).second, 0, 1e-6);
    EXPECT_NEAR(sharp(inner).first, 48, 1e-6);
    EXPECT_NEAR(sharp(inner).second, 2, 1e-6);
    // From the sharp to where the flange's straight part starts: the setbacks (r + t) and r.
    EXPECT_NEAR(outer.length, 4.4, 1e-6);
    EXPECT_NEAR(inner.length, 2.4, 1e-6);
    for (const auto* side : { &bend.upper, &bend.lower }) {
        EXPECT_NEAR(side->angle, 90, 1e-6);
        EXPECT_GE(side->arcEdge, 0);
    }
    // Every flange's far point lies at its free end.
    for (const auto v : graph.vertices()) {
        const double far = std::max(graph[v].upper.distance, graph[v].lower.distance);
        EXPECT_TRUE(std::abs(far - 45.6) < 1e-6 || std::abs(far - 25.6) < 1e-6) << far;
    }
}

TEST(MeasurementGraph, NearestPointOfTwoFlangeLines)
{
    using nkgeo::Point3d;
    struct Case {
        std::array<Point3d, 2> first;
        std::array<Point3d, 2> second;
        Point3d expected;
    };
    for (const Case& c :
        {
            // Crossing lines: where they meet.
            Case { { Point3d(1, 0, 0), Point3d(2, 0, 0) }, { Point3d(0, 1, 0), Point3d(0, 2, 0) }, Point3d(0, 0, 0) },
            // Skew lines: on the second, nearest to the first.
            Case { { Point3d(1, 0, 5), Point3d(2, 0, 5) }, { Point3d(0, 1, 0), Point3d(0, 2, 0) }, Point3d(0, 0, 0) },
            // Parallel lines (a hem): the first line's start.
            Case { { Point3d(1, 0, 0), Point3d(2, 0, 0) }, { Point3d(1, 3, 0), Point3d(2, 3, 0) }, Point3d(1, 0, 0) },
            // Opposed lines (a flat bend) are parallel too.
            Case { { Point3d(1, 0, 0), Point3d(2, 0, 0) }, { Point3d(-1, 0, 0), Point3d(-2, 0, 0) }, Point3d(1, 0, 0) },
        }) {
        const Point3d p = nkcad::nearestPoint(c.first, c.second);
        EXPECT_NEAR(nkgeo::distance(p, c.expected), 0, 1e-12);
    }
}

} // namespace

namespace {

TEST(BendMeasurement, AViewThatFailsEndsTheCallWithoutAPartialResult)
{
    const auto part = sheetPart(sheetbodies::brepOf(sheetbodies::tray(100, 60, 20, 2, 2)));
    ASSERT_TRUE(part);
    nkcad::MeasurementBlockGraph blocks(part->sheet());
    const auto subGraphs = nkcad::measurementSubGraphs(blocks);
    ASSERT_EQ(subGraphs.size(), 2u);
    const nkgeo::d3::Brep& brep = *blocks.brep;

    // Turn the first drawing's camera to look along one side flange: an edge of
    // the third flange of the chain, running away from its bend, becomes the
    // bend edge the camera looks along. The other side flange, parallel to it,
    // is then seen end-on and its extent cannot be drawn.
    const nkcad::MeasurementSubGraph& chain = *subGraphs.front();
    const nkgraph::Edge first = *chain.edges().begin();
    nkgraph::Vertex third = 0;
    for (const auto v : chain.vertices()) {
        if (v != first.source() && v != first.target()) {
            third = v;
        }
    }
    const nkgeo::Vector3d bendLine
        = nkgeo::d3::edgeTangent(brep, brep.edgeOf(chain[first].upperSourceEdgeUses.front()), 0.5);
    std::optional<nkgeo::d3::EdgeUseDescriptor> across;
    for (const auto use : brep.edgeUses(brep.outerLoopUse(chain[third].upperFaces.front()))) {
        const auto e = brep.edgeOf(use);
        const nkgeo::Vector3d d = nkgeo::d3::edgePoint(brep, e, 1) - nkgeo::d3::edgePoint(brep, e, 0);
        if (nkgeo::d3::isLinear(brep, e) && nkgeo::norm(d) > 1
            && std::abs(nkgeo::dot(d, bendLine)) < 1e-6 * nkgeo::norm(d) * nkgeo::norm(bendLine)) {
            across = use;
            break;
        }
    }
    ASSERT_TRUE(across);
    auto& lists = blocks.graph[first];
    lists.upperSourceEdgeUses.insert(lists.upperSourceEdgeUses.begin(), *across);

    // The other drawing can be made, but the failing one ends the call with
    // its exception, which the caller reports; nothing is logged on the way.
    kelo::testing::LogCapture log;
    std::string failure;
    try {
        (void)nkcad::measurementViews(blocks.brep, subGraphs, 30);
    } catch (const nkcad::Exception& e) {
        failure = e.what();
    }
    EXPECT_NE(failure.find("are collinear"), std::string::npos) << failure;
    EXPECT_TRUE(log.messages(spdlog::level::err).empty());
    EXPECT_NO_THROW((void)nkcad::measurementView(blocks.brep, *subGraphs.back(), 30));
    EXPECT_THROW(nkcad::measurementView(blocks.brep, chain, 30), nkcad::Exception);
}

} // namespace

namespace {

// A U of three flanges: its block graph, the middle flange and both ends.
struct UChain {
    std::optional<nkcad::Part> part
        = sheetPart(sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 30, 50, 30 }, { 90, 90 })));
    nkcad::MeasurementBlockGraph blocks
        = part ? nkcad::MeasurementBlockGraph(part->sheet()) : nkcad::MeasurementBlockGraph();
    nkgraph::Vertex middle = 0;
    std::array<nkgraph::Vertex, 2> ends {};
    std::array<nkgraph::Edge, 2> bends {};

    UChain()
    {
        for (const auto v : blocks.graph.vertices()) {
            std::size_t n = 0;
            for (const auto& e : blocks.graph.outEdges(v)) {
                if (n < 2) {
                    bends[n] = e;
                    ends[n] = e.target();
                }
                ++n;
            }
            if (n == 2) {
                middle = v;
                return;
            }
        }
        ADD_FAILURE() << "no middle flange";
    }
};

// The view of the given vertices and of the edges between them.
std::unique_ptr<nkcad::MeasurementSubGraph> viewOf(
    const nkcad::MeasurementBlockGraph& blocks, nkstd::vector<nkgraph::Vertex> vertices)
{
    using Graph = nkcad::MeasurementBlockGraph::Graph;
    std::sort(vertices.begin(), vertices.end());
    nkstd::vector<nkgraph::Edge> edges;
    for (const auto& e : blocks.graph.edges()) {
        if (std::count(vertices.begin(), vertices.end(), e.source()) != 0
            && std::count(vertices.begin(), vertices.end(), e.target()) != 0) {
            edges.push_back(e);
        }
    }
    std::sort(edges.begin(), edges.end(),
        [](const nkgraph::Edge& a, const nkgraph::Edge& b) { return nkgraph::orderKey(a) < nkgraph::orderKey(b); });
    return blocks.graph.filteredView(Graph::EdgeFilter(true, std::move(edges)), Graph::VertexFilter(true, vertices));
}

std::vector<double> bendAngles(const nkcad::MeasurementGraph& graph)
{
    std::vector<double> angles;
    for (const auto& e : graph.edges()) {
        angles.push_back(graph[e].upper.angle);
        angles.push_back(graph[e].lower.angle);
    }
    return angles;
}

std::vector<double> flangeDistances(const nkcad::MeasurementGraph& graph)
{
    std::vector<double> distances;
    for (const auto v : graph.vertices()) {
        distances.push_back(graph[v].upper.distance);
        distances.push_back(graph[v].lower.distance);
    }
    std::sort(distances.begin(), distances.end());
    return distances;
}

TEST(MeasurementSubGraphs, ABoundaryWithoutUpperTargetEdgeUsesEndsAPath)
{
    {
        const UChain u;
        ASSERT_TRUE(u.part);
        const auto& g = u.blocks.graph;
        // Intact, the walk from one end runs on through the middle to the other end.
        EXPECT_TRUE(nkcad::isValidStep(u.blocks, g[u.bends[1]], &g[u.bends[0]]));
        EXPECT_EQ(nkcad::pathSubGraphs(u.blocks, { u.ends[0], u.middle }).size(), 1u);
    }
    for (const std::size_t cleared : { 0u, 1u }) {
        SCOPED_TRACE(cleared);
        UChain u;
        ASSERT_TRUE(u.part);
        auto& g = u.blocks.graph;
        g[u.bends[cleared]].upperTargetEdgeUses.clear();
        const auto& empty = g[u.bends[cleared]];
        const auto& other = g[u.bends[1 - cleared]];
        // As the first step of a path there is nothing to compare it with.
        EXPECT_TRUE(nkcad::isValidStep(u.blocks, empty, nullptr));
        EXPECT_FALSE(nkcad::isValidStep(u.blocks, empty, &other));
        EXPECT_FALSE(nkcad::isValidStep(u.blocks, other, &empty));
        EXPECT_TRUE(nkcad::pathSubGraphs(u.blocks, { u.ends[0], u.middle }).empty());
        EXPECT_TRUE(nkcad::pathSubGraphs(u.blocks, { u.ends[1], u.middle }).empty());
        // The chain falls apart into its two bends.
        std::vector<std::size_t> sizes;
        for (const auto& chain : nkcad::measurementSubGraphs(u.blocks)) {
            sizes.push_back(chain->numVertices());
        }
        EXPECT_EQ(sizes, (std::vector<std::size_t> { 2, 2 }));
    }
}

TEST(MeasurementGraph, AJunctionAndItsBendAreLeftOut)
{
    UChain u;
    ASSERT_TRUE(u.part);
    const nkgeo::d3::Brep& brep = *u.blocks.brep;
    const auto plain = nkcad::measurementGraph(brep, *viewOf(u.blocks, { u.ends[0], u.middle, u.ends[1] }));
    ASSERT_EQ(plain.numVertices(), 3u);
    ASSERT_EQ(plain.numEdges(), 2u);

    // A junction beyond the second end, reached through a bend that carries
    // the lists of a real one: every list names edge uses of the body.
    const auto junction = u.blocks.addVertex({}, {}, {});
    ASSERT_TRUE(u.blocks.graph[junction].isJunction());
    const auto toJunction = u.blocks.graph.addEdge(u.ends[1], junction, u.blocks.graph[u.bends[1]]).first;
    const auto view = viewOf(u.blocks, { u.ends[0], u.middle, u.ends[1], junction });
    ASSERT_EQ(view->numEdges(), 3u);
    for (const bool upper : { true, false }) {
        EXPECT_EQ(nkcad::bendEdgeUse(brep, *view, junction, toJunction, upper), -1);
        EXPECT_GE(nkcad::bendEdgeUse(brep, *view, u.ends[1], toJunction, upper), 0);
    }
    const auto withJunction = nkcad::measurementGraph(brep, *view);
    EXPECT_EQ(withJunction.numVertices(), 3u);
    EXPECT_EQ(withJunction.numEdges(), 2u);
    EXPECT_EQ(bendAngles(withJunction), bendAngles(plain));
    EXPECT_EQ(flangeDistances(withJunction), flangeDistances(plain));
}

TEST(MeasurementGraph, ABendSideWithoutItsBendEdgeIsLeftOut)
{
    UChain u;
    ASSERT_TRUE(u.part);
    const nkgeo::d3::Brep& brep = *u.blocks.brep;
    const auto view = viewOf(u.blocks, { u.ends[0], u.middle, u.ends[1] });
    // The middle flange's extent is measured from its first bend; the other
    // bend loses the lower edge uses on the middle flange.
    const nkgraph::Edge first = *view->outEdges(u.middle).begin();
    const nkgraph::Edge second = first == u.bends[0] ? u.bends[1] : u.bends[0];
    std::vector<nkgeo::d3::EdgeUseDescriptor> onMiddle;
    for (const auto f : u.blocks.graph[u.middle].lowerFaces) {
        for (const auto k : brep.edgeUses(brep.outerLoopUse(f))) {
            onMiddle.push_back(k);
        }
        for (const auto& loop : brep.loopUses(f)) {
            for (const auto k : brep.edgeUses(loop)) {
                onMiddle.push_back(k);
            }
        }
    }
    auto& lists = u.blocks.graph[second];
    for (auto* list : { &lists.lowerSourceEdgeUses, &lists.lowerTargetEdgeUses }) {
        std::erase_if(*list, [&](auto k) { return std::count(onMiddle.begin(), onMiddle.end(), k) != 0; });
    }
    EXPECT_EQ(nkcad::bendEdgeUse(brep, *view, u.middle, second, false), -1);
    EXPECT_GE(nkcad::bendEdgeUse(brep, *view, u.middle, second, true), 0);
    EXPECT_GE(nkcad::bendEdgeUse(brep, *view, u.middle, first, false), 0);

    const auto graph = nkcad::measurementGraph(brep, *view);
    EXPECT_EQ(graph.numVertices(), 3u);
    ASSERT_EQ(graph.numEdges(), 1u);
    for (const double angle : bendAngles(graph)) {
        EXPECT_NEAR(angle, 90, 1e-6);
    }
}

TEST(MeasurementGraph, ABendWithoutArcEdgeAddsNoArcPoints)
{
    UChain u;
    ASSERT_TRUE(u.part);
    const nkgeo::d3::Brep& brep = *u.blocks.brep;
    const nkgeo::Box2d box;
    const nkcad::ViewRenderer renderer { &box, nkgeo::CoordinateSystem3d(), {} };
    // The end flange of the first bend: its only bend.
    const auto endOf = [](const nkcad::MeasurementGraph& graph, const nkgraph::Edge& e) {
        std::size_t n = 0;
        for (const auto& out : graph.outEdges(e.source())) {
            static_cast<void>(out);
            ++n;
        }
        return n == 1 ? e.source() : e.target();
    };

    const auto plain = nkcad::measurementGraph(brep, *viewOf(u.blocks, { u.ends[0], u.middle, u.ends[1] }));
    ASSERT_EQ(plain.numEdges(), 2u);
    // Far points and feet on both sides, then the arcs of both sides of its bend.
    std::size_t withArcs = 0;
    for (const auto& e : plain.edges()) {
        EXPECT_GE(plain[e].upper.arcEdge, 0);
        EXPECT_GE(plain[e].lower.arcEdge, 0);
        withArcs = std::max(withArcs, nkcad::flangePointSet(brep, plain, renderer, endOf(plain, e)).size());
    }
    EXPECT_GT(withArcs, 4u);

    // Without faces common to the bend and its neighbours no arc edge is found.
    u.blocks.graph[u.bends[0]].commonNeighbourFaces.clear();
    auto graph = nkcad::measurementGraph(brep, *viewOf(u.blocks, { u.ends[0], u.middle, u.ends[1] }));
    ASSERT_EQ(graph.numEdges(), 2u);
    std::optional<nkgraph::Edge> bare;
    for (const auto& e : graph.edges()) {
        if (graph[e].upper.arcEdge < 0) {
            bare = e;
        }
    }
    ASSERT_TRUE(bare);
    for (const auto* side : { &graph[*bare].upper, &graph[*bare].lower }) {
        EXPECT_EQ(side->arcEdge, -1);
        // The arc's middle falls back to the virtual sharp.
        EXPECT_EQ(nkgeo::distance(side->arcMidPoint, side->nearestPoint), 0.0);
    }
    const auto end = endOf(graph, *bare);
    EXPECT_EQ(nkcad::flangePointSet(brep, graph, renderer, end).size(), 4u);
    // An arc edge the body does not have is passed over the same way.
    for (auto* side : { &graph[*bare].upper, &graph[*bare].lower }) {
        side->arcEdge = static_cast<std::int32_t>(brep.edgeCount()) + 5;
    }
    EXPECT_EQ(nkcad::flangePointSet(brep, graph, renderer, end).size(), 4u);
}

} // namespace
