// The cut parts of the shared fixture models nested together from a script, as
// the sheet nodes' jobs do: every nested part is found again by the polygon of
// its node, through its representation and through its inner-outer polygon.
#include "scriptenginetesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::cam::WorkStepType;

// The cut representation of each sheet body of the file, as a sheet-cutting
// node holds it: a flat part cut as it is, a bent one from its unfolding.
std::vector<std::shared_ptr<const kelo::cam::TwoDimRepresentation>> cutParts(const std::string& file)
{
    std::vector<std::shared_ptr<const kelo::cam::TwoDimRepresentation>> reps;
    const auto text = kelo::testing::readFixture(file);
    // A fixture that is missing or cannot be parsed gives an empty list instead of a failure. The
    // caller notices it through the number of parts it collects.
    const auto tree = text.empty() ? nullptr : nkgeo::d3::readStep(text);
    if (!tree) {
        return reps;
    }
    // The tree is walked with a stack of plain pointers. They are borrowed from "tree", which
    // lives until the function returns.
    std::vector<const nkgeo::d3::Assembly*> pending { tree.get() };
    // Holds the bodies already handled, compared by address. A body that several nodes share is
    // cut once; two equal bodies with separate objects count as two.
    std::vector<const nkgeo::d3::PreBrep*> seen;
    while (!pending.empty()) {
        const nkgeo::d3::Assembly* node = pending.back();
        pending.pop_back();
        // The children are stacked before the checks below, because a node without a body of its
        // own leaves the loop there and its children would be lost.
        for (const auto& child : node->subAssemblies) {
            if (child) {
                pending.push_back(child.get());
            }
        }
        const auto& pre = node->preBrep();
        if (!pre || std::find(seen.begin(), seen.end(), pre.get()) != seen.end()) {
            continue;
        }
        seen.push_back(pre.get());
        // The new assembly gets the shape alone, without the children of the node it came from.
        // detectPart() and the cutting step then see one single body.
        auto body = nkgeo::d3::Assembly::create();
        body->setBrep(pre->brep());
        if (!body->brep()) {
            continue;
        }
        kelo::cam::WorkStep step;
        step.inputAssembly = body;
        step.assembly = body;
        step.part = kelo::cam::detectPart(*body);
        if (!step.part || !step.part->isSheet()) {
            continue;
        }
        // A sheet whose surface graph has no edges is flat and goes to cutting as it is.
        if (step.part->sheet().surfaceGraph.numEdges() != 0) {
            // The step a bending node hands on to cutting: the part and its unfolding.
            kelo::cam::WorkStep bending;
            bending.type = WorkStepType::sheetBending;
            bending.part = step.part;
            bending.internalDetails.deductionBendGraph = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(
                nkcad::bendgraph::unfold(step.part, true), false);
            // The replacement carries the type, the part and the bend graph, and no assembly. The
            // bend graph is built from step.part, so the move has to come after it.
            step = std::move(bending);
        }
        const auto cut = kelo::cam::createWorkStep(step, WorkStepType::sheetCutting, std::nullopt);
        // The test looks a part up by the first polygon of its representation, so a representation
        // with several polygons is left out, as is a failed step.
        if (cut.status != 0 && cut.workStep.twoDimRep && cut.workStep.twoDimRep->innerOuterPolygons.size() == 1) {
            reps.push_back(cut.workStep.twoDimRep);
        }
    }
    return reps;
}

TEST(JsNest2Fixtures, EveryNestedPartIsFoundByThePolygonOfItsNode)
{
    struct Case {
        const char* file;
        // A row that names no sweep is releaseOnly; runsInThisBuild() decides below whether it
        // takes part.
        kelo::testing::SweepCase sweep = kelo::testing::SweepCase::releaseOnly;
    };
    // The bracket's many arcs and holes are the case that once went missing.
    const Case cases[] = {
        { "step/sm_center_bracket_t2.step", kelo::testing::representative },
        { "step/sm_hat_bracket_t2.step", kelo::testing::representative },
        { "step/sm_support_bracket_t1p2.step" },
        { "step/sm_lidar_support_t1p2.step" },
        { "step/sm_wheel_bracket_inner_t2.step" },
        { "step/sm_wheel_bracket_outer_t2.step" },
        { "step/sm_front_panel_t2.step" },
        { "step/sm_side_panel_t0p8.step" },
        { "step/sm_cover_t0p8.step" },
        { "step/plate_kb_switch_t1p5.step" },
        { "generated/plate_200x100.step", kelo::testing::representative },
        { "generated/L90.step" },
        { "generated/box_120x80.step" },
    };
    // Missing fixtures fail the test here, with a message of their own, before they could show up
    // as too few parts.
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    auto graph = std::make_shared<kelo::DocumentGraph>();
    std::vector<std::string> names;
    for (const Case& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        // One file can give several nodes, and its name is then stored once for each. The names
        // serve as labels and as the expected number of results.
        for (const auto& rep : cutParts(c.file)) {
            auto node = kelo::createGraphNode();
            node->workStep.type = WorkStepType::sheetCutting;
            node->workStep.twoDimRep = rep;
            // The node is filled by hand as though its cutting had already run, so the script can
            // read its representation without processing the graph.
            node->processingState = kelo::GraphNodeProcessingState::Finished;
            graph->addVertex(node);
            names.push_back(c.file);
        }
    }
    // With too few parts the check for distinct descriptors at the end would prove little.
    ASSERT_GE(names.size(), 3u) << "the fixture models gave too few cut parts";

    for (const bool threaded : { false, true }) {
        SCOPED_TRACE(threaded ? "threads" : "single thread");
        MainScriptEngine engine { threaded, false, {}, std::nullopt };
        // The engine has to receive the graph before the script runs, since the script takes its
        // parts from kelo.graph.vertices(). The sheet is 3000 long for each part, so three parts
        // get 9000 x 3000.
        emit engine.documentGraphChanged(graph);
        // One copy of each part, unturned, on a sheet that holds them all side by side.
        const auto result = kelo::testing::runText(engine, "n",
            "(function () {\n"
            "  var n = kelo.node, n2 = kelo.cam.nest2, u = kelo.cam.util, vs = kelo.graph.vertices();\n"
            "  var pt = function (x, y) { return { entries: [x, y] }; };\n"
            "  var line = function (a, b) { return { type: 1, from: pt(a[0], a[1]), to: pt(b[0], b[1]),\n"
            "    center: pt(0, 0), radius: -1, length: Math.hypot(b[0] - a[0], b[1] - a[1]) }; };\n"
            "  var reps = vs.map(function (v) { return n.twoDimRep(v); });\n"
            "  var iops = reps.map(function (r) { return u.extractInnerOuterPolygons(r)[0]; });\n"
            "  var w = 3000 * iops.length, c = [[0, 0], [w, 0], [w, 3000], [0, 3000]];\n"
            "  var sheet = { path: c.map(function (p, i) { return line(p, c[(i + 1) % 4]); }) };\n"
            "  var parts = iops.map(function (iop) { return { iop: iop, minCount: 1, maxCount: 1,\n"
            "    fixedRotations: [0] }; });\n"
            "  var rep = kelo.util.getFutureResult(n2.asyncNest({ parts: parts, targetBoundary: sheet,\n"
            "    nestingDistance: 5 }, { timeout: 60000, numRelevantNestings: 1 }));\n"
            "  if (rep === undefined) { return 'no nesting'; }\n"
            "  var nested = n2.nesting(rep, 0).map(function (p) { return p.descriptor; });\n"
            "  return JSON.stringify(reps.map(function (r, i) {\n"
            "    var byRep = n2.partDescriptorFromTwoDimRep(rep, r), byIop = n2.partDescriptorFromIop(rep, iops[i]);\n"
            "    return [byRep === undefined ? -1 : byRep, byIop === undefined ? -1 : byIop,\n"
            "      nested.indexOf(byRep) >= 0];\n"
            "  }));\n"
            "})()");
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        // If there is no nesting, the script returns plain text that does not parse as JSON. The
        // array is then empty, and the size check below fails and prints that text.
        const auto found = QJsonDocument::fromJson(result.returnValue.toString().toUtf8()).array();
        ASSERT_EQ(found.size(), static_cast<int>(names.size())) << result.returnValue.toString().toStdString();
        std::vector<int> descriptors;
        for (int i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
            const auto entry = found[i].toArray();
            // The script replaces undefined by -1. In JSON it would become null, which toInt()
            // reads as 0, a valid descriptor.
            EXPECT_GE(entry[0].toInt(), 0) << "partDescriptorFromTwoDimRep gave undefined";
            EXPECT_EQ(entry[1].toInt(), entry[0].toInt()) << "partDescriptorFromIop disagrees";
            EXPECT_TRUE(entry[2].toBool()) << "the part is not on the sheet";
            descriptors.push_back(entry[0].toInt());
        }
        // Each node finds a part of its own.
        std::sort(descriptors.begin(), descriptors.end());
        // After sorting, two nodes that found the same part stand side by side, as in 0, 1, 1, and
        // adjacent_find would stop at them.
        EXPECT_EQ(std::adjacent_find(descriptors.begin(), descriptors.end()), descriptors.end());
    }
}

} // namespace
