// Bend drawings of real and synthetic bent parts: the drawn angle and flange
// labels against the parts' known parameters.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/bendmeasurement/measurementblockgraph.h>
#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/measurementsubgraphs.h>
#include <nkcad/sheet/partdetection.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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

int overlappingLabels(const Scene& scene, double fontSize)
{
    const double s = edgeScale(scene);
    const auto& texts = scene.objects<Text>();
    int count = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (overlap(texts[i].geometry.outline(fontSize, s), texts[j].geometry.outline(fontSize, s))) {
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
    int chains = 1;
};

void checkDrawings(const nkcad::Part& part, const Expected& expected)
{
    const auto views = nkcad::bendMeasurementScenes(part, 30);
    ASSERT_EQ(views.size(), expected.views) << expected.name;
    std::vector<std::string> angleLabels;
    std::vector<std::string> flangeLabels;
    for (const auto& view : views) {
        const Labels labels = labelsOf(view.scene);
        angleLabels.insert(angleLabels.end(), labels.angles.begin(), labels.angles.end());
        flangeLabels.insert(flangeLabels.end(), labels.flanges.begin(), labels.flanges.end());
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
}

TEST(BendMeasurement, GeneratedModelsShowTheirBendAnglesAndFlangeLengths)
{
    const std::vector<Expected> models {
        { "L90", 1, { 90 }, { 50, 30 } },
        { "L45", 1, { 45 }, { 40, 40 } },
        { "L135", 1, { -135 }, { 50, 40 } },
        { "L120_thin", 1, { 120 }, { 25, 20 } },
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
            GTEST_SKIP() << "fixtures not found under " << sheetbodies::fixturesRoot();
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
    Expected e { name, 1, angles, {} };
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
        GTEST_SKIP() << "fixtures not found under " << sheetbodies::fixturesRoot();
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
