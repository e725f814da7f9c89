// Bent parts of real STEP models read through kelo.node in a module run: the
// bend-line data and flange lengths agree with the dimensions the models were
// made with, prism parts get their camera and shadow, and the asynchronous
// methods answer the same with and without threads.
#include "scriptenginetesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/prebrep.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
namespace fs = std::filesystem;
using namespace nkcad::bendgraph;

void finishBodies(nkgeo::d3::Assembly& node)
{
    if (node.preBrep()) {
        node.setBrep(node.preBrep()->brep());
        node.setPreBrep(nullptr);
    }
    for (const auto& child : node.subAssemblies) {
        finishBodies(*child);
    }
}

std::shared_ptr<const nkgeo::d3::Brep> firstBrep(const nkgeo::d3::Assembly& assembly)
{
    for (const auto& node : assembly.recursiveSubAssemblies()) {
        if (node->brep()) {
            return node->brep();
        }
    }
    return nullptr;
}

// The flat pattern's bend lines as a bending step keeps them: per bend the
// middle line of its zone, placed in the flat pattern.
std::vector<nkgeo::d2::Path> bendLinesOf(const BendGraph& graph, double thickness)
{
    std::vector<nkgeo::d2::Path> lines;
    const auto layout = flatLayout(graph);
    for (const auto e : graph.edges()) {
        const auto& data = standardData(graph[e]);
        const auto zone = data.area.boundingBox();
        const double x = flatWidth(data, thickness) / 2.0;
        const auto frame = bendPlacement(graph, layout, e);
        const auto from = nkgeo::apply(frame, nkgeo::Point2d { x, zone.lower.entries[1] });
        const auto to = nkgeo::apply(frame, nkgeo::Point2d { x, zone.upper.entries[1] });
        lines.push_back(nkgeo::d2::Path { nkgeo::d2::Segment(from, to) });
    }
    return lines;
}

// A finished bending node of the model, made from its real geometry.
std::shared_ptr<const kelo::GraphNode> bendingNode(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    auto imported = kelo::importStep(bytes);
    if (!imported.success) {
        return nullptr;
    }
    finishBodies(*imported.assembly);
    const auto brep = firstBrep(*imported.assembly);
    auto parts = nkcad::detectSheetParts(*brep, true);
    if (parts.empty()) {
        return nullptr;
    }
    const auto part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    auto graph = std::make_shared<const BendGraph>(unfold(part, true));

    auto node = kelo::createGraphNode();
    node->processingState = kelo::GraphNodeProcessingState::Finished;
    auto& step = node->workStep;
    step.type = kelo::cam::WorkStepType::sheetBending;
    step.part = part;
    step.inputAssembly = imported.assembly;
    step.assembly = imported.assembly;
    auto flat = std::make_shared<kelo::cam::TwoDimRepresentation>();
    flat->bendLines = bendLinesOf(*graph, part->sheet().thickness);
    step.twoDimRep = flat;
    step.internalDetails.bendGraph = graph;
    step.internalDetails.deductionBendGraph = std::make_shared<const DeductionBendGraph>(*graph, false);
    return node;
}

QJsonArray describe(MainScriptEngine& engine)
{
    const ScriptResult result = engine.runScriptModule(
        QStringLiteral("nodes"), QStringLiteral(":/js/kelo_tests/nodes.js"), QStringLiteral("describeNodes"), { 16 });
    EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    return QJsonDocument::fromJson(result.returnValue.toString().toUtf8()).array();
}

std::vector<double> sortedFlangeLengths(const QJsonObject& flange)
{
    std::vector<double> lengths { flange["flangeLengthLhs"].toDouble(), flange["flangeLengthRhs"].toDouble() };
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

TEST(JsGraphNodeRealJob, BentModelsReadThroughTheNodeObject)
{
    const auto dir = kelo::testing::fixturesRoot();
    if (dir.empty() || !fs::is_directory(dir / "generated")) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated");
    }
    // L90: 50 x 30, t 2, r 2.4, width 40. U90: two 90-degree bends. The hat
    // bracket of a CAD system: four bends, t 2, inner radius 2.4.
    const fs::path models[]
        = { dir / "generated" / "L90.step", dir / "generated" / "U90.step", dir / "step" / "sm_hat_bracket_t2.step" };
    auto graph = std::make_shared<kelo::DocumentGraph>();
    for (const auto& model : models) {
        const auto node = bendingNode(model);
        ASSERT_TRUE(node) << model;
        graph->addVertex(node);
    }

    MainScriptEngine sync { false, false, {}, std::nullopt };
    MainScriptEngine threaded { true, false, {}, std::nullopt };
    emit sync.documentGraphChanged(graph);
    emit threaded.documentGraphChanged(graph);
    const QJsonArray nodes = describe(sync);
    ASSERT_EQ(nodes.size(), 3);
    // Threads change when things are computed, not what.
    EXPECT_EQ(describe(threaded), nodes);

    const struct {
        std::size_t bends;
        double thickness;
        double innerRadius;
    } expected[] = { { 1, 2.0, 2.4 }, { 2, 3.0, 3.0 }, { 4, 2.0, 2.4 } };
    for (int i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(models[i].filename().string());
        const auto n = nodes[i].toObject();
        EXPECT_EQ(n["type"].toString(), "sheetBending");
        EXPECT_EQ(n["thickness"].toDouble(), expected[i].thickness);
        EXPECT_TRUE(n["sameAssembly"].toBool());
        EXPECT_TRUE(n["twoDimRep"].toBool());
        EXPECT_FALSE(n["forcible"].toBool()) << "only userDefinedBase nodes can be forced";
        const auto bends = n["bends"].toArray();
        const auto flanges = n["flanges"].toArray();
        ASSERT_EQ(static_cast<std::size_t>(bends.size()), expected[i].bends);
        ASSERT_EQ(flanges.size(), bends.size());
        for (int b = 0; b < bends.size(); ++b) {
            const auto bend = bends[b].toObject();
            EXPECT_NEAR(bend["constructedInnerRadius"].toDouble(), expected[i].innerRadius, 1e-6);
            EXPECT_NEAR(bend["resultingInnerRadius"].toDouble(), expected[i].innerRadius, 1e-6);
            EXPECT_NEAR(std::abs(bend["bendAngle"].toDouble()), M_PI / 2, 1e-6);
            // Both lists name the same bends.
            EXPECT_EQ(bend["bendDescriptor"].toInt(), b);
            EXPECT_EQ(flanges[b].toObject()["bendDescriptor"].toInt(), b);
            EXPECT_EQ(bend["segments"].toArray().first().toObject()["type"].toString(), "line");
        }
        EXPECT_TRUE(n["placement"].isObject());
        // The drawings of the bends, at once and as a future alike.
        EXPECT_GE(n["drawingsAtOnce"].toInt(), 1);
        EXPECT_EQ(n["drawings"].toInt(), n["drawingsAtOnce"].toInt());
        EXPECT_EQ(n["drawingKeys"].toString(), "camera,scene/_referenceId,_type");
    }

    // The flange lengths are the outer dimensions to the virtual sharp.
    const auto l = nodes[0].toObject();
    const auto lFlanges = sortedFlangeLengths(l["flanges"].toArray()[0].toObject());
    EXPECT_NEAR(lFlanges[0], 30.0, 0.01);
    EXPECT_NEAR(lFlanges[1], 50.0, 0.01);
    EXPECT_NEAR(l["bendLineLengths"].toArray()[0].toDouble(), 40.0, 0.01);
    // U90 (t 3, r 3): 40 to the first sharp; the middle flange of 60 loses
    // the setback (r + t) tan 45 of the other bend.
    const auto uFlanges = sortedFlangeLengths(nodes[1].toObject()["flanges"].toArray()[0].toObject());
    EXPECT_NEAR(uFlanges[0], 40.0, 0.01);
    EXPECT_NEAR(uFlanges[1], 54.0, 0.01);

    // Profiles bend about parallel lines: the camera looks along the sweep
    // (z), and the shadow along it is the cross-section.
    for (int i = 0; i < 2; ++i) {
        const auto camera = nodes[i].toObject()["camera"].toObject();
        ASSERT_FALSE(camera.isEmpty());
        const auto center = camera["center"].toObject()["entries"].toArray();
        EXPECT_NEAR(std::abs(center[2].toDouble()), 1.0, 1e-6);
        EXPECT_EQ(camera["up"].toObject()["entries"].toArray()[0].toDouble(), 1.0);
        EXPECT_GE(nodes[i].toObject()["shadowSegments"].toInt(), 6);
    }
    // A bent part can always be turned back into a user-defined base part, never into nothing.
    const auto available = nodes[2].toObject()["available"].toArray();
    EXPECT_TRUE(available.contains("userDefinedBase"));
    EXPECT_FALSE(available.contains("undefined"));
}

} // namespace
