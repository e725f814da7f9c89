// Flat drawings added through graphManipulator.add with the program's own
// work-step code: a drawing becomes a part cut from a sheet whichever way
// round its outline and holes run, and a drawing handle needs a finite
// thickness.

#include "scriptedjob.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/workstepdispatchcode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kelo::testing {
namespace {

using cam::WorkStepType;

// The three flags are passed on to rectangleDrawing in this order; the name only labels failures.
struct Orientation {
    const char* name;
    bool clockwise;
    bool hole;
    // True when the hole runs the same way round as the outline. It is set only together with
    // `hole`.
    bool holeAlike;
};

// Covers both directions of the outline with no hole, with a hole running against the outline and
// with a hole running along it: 2 x 3 = 6 cases.
const Orientation orientations[] = {
    { "counter-clockwise", false, false, false },
    { "clockwise", true, false, false },
    { "counter-clockwise, clockwise hole", false, true, false },
    { "clockwise, counter-clockwise hole", true, true, false },
    { "counter-clockwise, hole alike", false, true, true },
    { "clockwise, hole alike", true, true, true },
};

// Returns the first match in vertex order, or null. The pointer is owned by the graph, so it must
// not be used after that graph is released.
const GraphNode* nodeOfType(const DocumentGraph& graph, WorkStepType type)
{
    for (const auto v : graph.vertices()) {
        if (graph[v]->workStep.type == type) {
            return graph[v].get();
        }
    }
    return nullptr;
}

TEST(FlatDrawings, EitherOrientationOfADrawingBecomesAPartCutFromASheet)
{
    for (const auto& o : orientations) {
        SCOPED_TRACE(o.name);
        // A new job for each case, so the vertices listed by the script come from this drawing
        // alone.
        ScriptedJob job(std::make_shared<cam::WorkStepDispatchCode>());
        // The list is sorted because the order of the vertices is not part of the check. `sheet 2`
        // comes before `sheetCutting 2` since a space sorts before a letter.
        EXPECT_EQ(job.text(QStringLiteral("var r = m.add([{ type: 'layered', content: { data: %1, thickness: 2, "
                                          "tolerance: 0.01, name: 'p', id: 'p' } }]);\n"
                                          "return r[0].status + '|' + g.vertices().map(function (v) { return "
                                          "n.workStepType(v) + ' ' + n.sheetThickness(v); }).sort().join();")
                               .arg(rectangleDrawing(50, 30, o.clockwise, o.hole, o.holeAlike))),
            "success|sheet 2,sheetCutting 2");
        ASSERT_TRUE(job.current);
        const auto* cutting = nodeOfType(*job.current, WorkStepType::sheetCutting);
        ASSERT_NE(cutting, nullptr);
        ASSERT_TRUE(cutting->workStep.twoDimRep);
        // One polygon even with a hole: a hole that runs like the outline must not turn into a
        // second part.
        ASSERT_EQ(cutting->workStep.twoDimRep->innerOuterPolygons.size(), 1u);
        const auto& flat = cutting->workStep.twoDimRep->innerOuterPolygons.front();
        // 50 x 30 gives 1500, and the hole takes off 16, leaving 1484. std::abs accepts either
        // sign, so the check does not depend on which way round the result runs.
        EXPECT_NEAR(std::abs(flat.area()), o.hole ? 1500. - 16. : 1500., 1e-3);
        EXPECT_EQ(flat.innerPolygons.size(), o.hole ? 1u : 0u);
    }
}

// The same through a drawing handle: the drawing's own sheet body is built
// from its outline, whichever way round it runs.
TEST(FlatDrawings, EitherOrientationOfADrawingHandleBecomesAPartCutFromASheet)
{
    for (const bool clockwise : { false, true }) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        std::vector<nkgeo::Point2d> corners { { 0, 0 }, { 40, 0 }, { 40, 25 }, { 0, 25 } };
        if (clockwise) {
            // Reversed, the list runs (0,25), (40,25), (40,0), (0,0): the same rectangle the other
            // way round.
            std::reverse(corners.begin(), corners.end());
        }
        std::vector<nkgeo::d2::Segment> outline;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // The modulo closes the outline: for i = 3 the segment goes from the last corner back
            // to corner 0.
            outline.emplace_back(corners[i], corners[(i + 1) % corners.size()]);
        }
        auto rep = std::make_shared<cam::TwoDimRepresentation>();
        rep->innerOuterPolygons.push_back({ nkgeo::d2::Polygon(nkgeo::d2::Path(std::move(outline))), {} });

        ScriptFolder scripts;
        scripts.writeStandardHooks();
        HandlerRun run(false, scripts.path(), std::make_shared<cam::WorkStepDispatchCode>());
        run.handler->setInitialDocumentGraph(std::make_shared<DocumentGraph>());
        run.wait();
        run.handler->onAddTwoDimRep(rep, 1.5, "flat", "f");
        // The count is a total: the initial graph was the first request and this drawing is the
        // second.
        run.wait(2);
        run.drain();
        ASSERT_EQ(run.finishedValues, (std::vector<bool> { true, true }));
        const auto* cutting = nodeOfType(run.graph(), WorkStepType::sheetCutting);
        ASSERT_NE(cutting, nullptr);
        EXPECT_EQ(cam::sheetThickness(cutting->workStep), 1.5);
        EXPECT_NE(nodeOfType(run.graph(), WorkStepType::sheet), nullptr);
        // Exactly the cutting step and its sheet; the drawing leaves no further node behind.
        EXPECT_EQ(run.graph().numVertices(), 2u);
    }
}

// A drawing handle with a thickness below the thinnest sheet, or an infinite
// or NaN one, is refused before anything is added: no sheet body can be built
// for the last two, and a thinner part is a mistaken input (metres for
// millimetres, say) that making it thicker would hide.
TEST(FlatDrawings, ADrawingHandleIsAddedOnlyWithAFiniteThickness)
{
    ScriptedJob job(std::make_shared<cam::WorkStepDispatchCode>());
    ASSERT_EQ(job.text(QStringLiteral("return m.add([{ type: 'layered', content: { data: %1, thickness: 2, tolerance: "
                                      "0.01, name: 'p', id: 'p' } }])[0].status;")
                           .arg(rectangleDrawing(20, 20, false, false))),
        "success");
    // Holds on to this graph while later scripts replace job.current, so that each case can start
    // from it.
    const auto drawingJob = job.current;
    // The expected text reads: status and number of vertices reported for the input, then the
    // number of nodes in the graph. An accepted drawing reports one vertex though two nodes go in.
    // The value 0.01 is still accepted here, and `stored` is 0 where nothing is added.
    const struct {
        const char* thickness;
        const char* result;
        double stored;
    } cases[] = {
        { "Infinity", "undefinedError 0|0", 0. },
        { "-Infinity", "undefinedError 0|0", 0. },
        { "NaN", "undefinedError 0|0", 0. },
        { "0.001", "undefinedError 0|0", 0. },
        { "0.01", "success 1|2", 0.01 },
        { "3", "success 1|2", 3. },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thickness);
        // Puts the first graph back, because the script of the previous case cleared it and this
        // one needs a cutting step to take the drawing from.
        job.install(drawingJob);
        // The drawing is fetched before the clear, while the vertex handles are still valid; the
        // drawing itself can be used afterwards. Clearing first makes the final vertex count that
        // of this input alone.
        EXPECT_EQ(job.text(QStringLiteral("var rep; g.vertices().forEach(function (v) { if (n.workStepType(v) === "
                                          "'sheetCutting') { rep = n.twoDimRep(v); } });\n"
                                          "m.clear();\n"
                                          "var r = m.add([{ type: 'twoDimRep', content: { twoDimRep: rep, thickness: "
                                          "%1, name: 'f', id: 'f' } }]);\n"
                                          "return r.map(function (x) { return x.status + ' ' + x.vertices.length; "
                                          "}).join() + '|' + g.vertices().length;")
                               .arg(QString::fromLatin1(c.thickness))),
            c.result);
        if (c.stored > 0.) {
            const auto* cutting = nodeOfType(*job.current, WorkStepType::sheetCutting);
            ASSERT_NE(cutting, nullptr);
            ASSERT_TRUE(cutting->workStep.twoDimInput);
            EXPECT_EQ(cutting->workStep.twoDimInput->thickness, c.stored);
            // Compared exactly, without a tolerance: the thickness has to come through as it was
            // given, neither rounded nor raised.
            EXPECT_EQ(cam::sheetThickness(cutting->workStep), c.stored);
        }
    }
}

// The thickness of a drawing's part changes through graphManipulator: the
// part is built again from its drawing; the checks come first.
TEST(FlatDrawings, TheThicknessOfADrawingsPartChanges)
{
    ScriptedJob job(std::make_shared<cam::WorkStepDispatchCode>());
    // Put in front of the scripts below. It asks for the vertices anew at each call, because an
    // edit makes the handles fetched before it stale.
    const QString at = QStringLiteral("var at = function (type) { return g.vertices().filter(function (v) { return "
                                      "n.workStepType(v) === type; })[0]; };\n");
    ASSERT_EQ(job.text(QStringLiteral("return m.add([{ type: 'layered', content: { data: %1, thickness: 2, tolerance: "
                                      "0.01, name: 'p', id: 'p' } }])[0].status;")
                           .arg(rectangleDrawing(20, 20, false, false))),
        "success");
    // The drawing's own node, from its handle; and a step that is no part.
    ASSERT_EQ(job.text(at
                  + "var rep = n.twoDimRep(at('sheetCutting')); m.clear();\n"
                    "var r = m.add([{ type: 'twoDimRep', content: { twoDimRep: rep, thickness: 2, name: 'f', id: 'f' "
                    "} }]);\n"
                    "m.createNode('manufacturing', 'm');\n"
                    "return r[0].status + '|' + n.isInitial(at('sheetCutting')) + '|' + n.isInitial(at('sheet'));"),
        "success|true|false");
    // The cases share one job and run in order: the second counts on the 3 set by the first, and
    // the two refusals must leave that value in place for the check after the loop.
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        { "m.changeNodeThickness(at('sheetCutting'), 3)", "true" },
        // Unchanged: nothing to do, and still done.
        { "m.changeNodeThickness(at('sheetCutting'), 3)", "true" },
        // No sheet body of infinite thickness: the handler refuses it.
        { "m.changeNodeThickness(at('sheetCutting'), Infinity)", "false" },
        { "m.changeNodeThickness(at('userDefined'), 3)",
            "Error: graphManipulator.changeNodeThickness(): GraphNode not initial." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // `caught` gives 'none' when nothing was thrown, and the edit's own result is shown then.
        // This keeps the two kinds of refusal apart: the handler's is a plain false, a failed
        // argument check is an error text.
        EXPECT_EQ(job.text(at
                      + QStringLiteral("var r; var e = caught(function () { r = %1; });\n"
                                       "return e === 'none' ? String(r) : e;")
                            .arg(QString::fromLatin1(c.call))),
            c.result);
    }
    // The sheet has to follow the part: both show 3, although only the cutting step was named in
    // the edit.
    EXPECT_EQ(job.text(at
                  + "return n.workStepType(at('sheetCutting')) + ' ' + n.sheetThickness(at('sheetCutting')) + "
                    "' ' + n.sheetThickness(at('sheet'));"),
        "sheetCutting 3 3");
    const auto* cutting = nodeOfType(*job.current, WorkStepType::sheetCutting);
    ASSERT_NE(cutting, nullptr);
    ASSERT_TRUE(cutting->workStep.twoDimInput);
    // The stored input changes as well as the result; the part is built from this input.
    EXPECT_EQ(cutting->workStep.twoDimInput->thickness, 3.);
}

} // namespace
} // namespace kelo::testing
