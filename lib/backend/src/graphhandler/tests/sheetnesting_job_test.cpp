// Sheet nodes of a job made through a script run are nested by the program's
// own work-step code: the hook's nesting input reaches the nesting engine,
// every copy asked for is placed, and the layout passes the independent
// layout checker of the engine's tests.

#include "layoutchecker.h"
#include "scriptedjob.h"

#include <kelo/base/cam/sheetnesting.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelo::testing {
namespace {

using cam::WorkStepType;

// The standard hooks, but a sheet node gets the flat parts of its cutting
// nodes with their multiplicities, nested into a 400 x 300 sheet.
const char* const nestingHooks
    = "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
      "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
      "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
      "  row('sh', 's0', 'sheet'), row('j', 'm', 'joining'), row('f', 'm', 'forming'),\n"
      "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
      "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'), row('p', 'm', 'packaging') ];\n"
      "const pt = (x, y) => ({ entries: [x, y] });\n"
      "const line = (a, b) => ({ type: 1, from: a, to: b, center: pt(0, 0), radius: -1,\n"
      "  length: Math.hypot(b.entries[0] - a.entries[0], b.entries[1] - a.entries[1]) });\n"
      "const sheet = { path: [ line(pt(0, 0), pt(400, 0)), line(pt(400, 0), pt(400, 300)),\n"
      "  line(pt(400, 300), pt(0, 300)), line(pt(0, 300), pt(0, 0)) ] };\n"
      "export function createWorkStep(v) { return { processTable: table }; }\n"
      "export function updateWorkStep(v) {\n"
      "  if (kelo.node.workStepType(v) !== 'sheet') { return undefined; }\n"
      "  const parts = kelo.graph.targets(v).map((t) => ({\n"
      "    iop: kelo.cam.util.extractInnerOuterPolygons(kelo.node.twoDimRep(t))[0],\n"
      "    minCount: kelo.node.multiplicity(t), maxCount: kelo.node.multiplicity(t), fixedRotations: [] }));\n"
      "  return { nestorInput: { parts: parts, targetBoundary: sheet, nestingDistance: 4 },\n"
      "    nestorConfig: { timeout: 300, numRelevantNestings: 0 } };\n"
      "}\n"
      "export function fillFromSources(v) { return null; }\n"
      "export function afterFillFromSources(v) { return undefined; }\n";

// One script imports three drawings and sets their multiplicities. Then, for each sheet node, the
// nesting input is built a second time from the graph, the stored result is turned back into the
// engine's form, and both go to the checker, followed by a count of the copies.
TEST(SheetNestingJob, SheetNodesOfAScriptedJobNestEveryPart)
{
    ScriptedJob job(std::make_shared<cam::WorkStepDispatchCode>());
    // Written after the constructor has laid down the standard hooks and before the first script
    // runs.
    job.scripts.write("src/backend_hooks_node_pre_processing.js", nestingHooks);
    struct Kind {
        double width;
        double height;
        bool hole;
        int multiplicity;
    };
    // The widths must differ, because the script below finds a cutting node by its width. Its
    // counts table repeats these widths and multiplicities, so change both together. With the
    // distance of 4, two 200 x 150 parts lying the same way need 404 across or 304 up, more than
    // the 400 x 300 sheet gives.
    const Kind kinds[] = { { 120, 60, true, 5 }, { 50, 30, false, 9 }, { 200, 150, true, 3 } };
    QString add = QStringLiteral("var r = m.add([");
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        // The index makes the names p0, p1 and p2. Just the second drawing runs clockwise, so both
        // directions of an outline pass through the import.
        add += QStringLiteral("%1{ type: 'layered', content: { data: %2, thickness: 2, tolerance: 0.01, name: "
                              "'p%3', id: 'p%3' } }")
                   .arg(i == 0 ? "" : ", ", rectangleDrawing(kinds[i].width, kinds[i].height, i == 1, kinds[i].hole),
                       QString::number(i));
    }
    add += QStringLiteral("]);\n");
    // Every cutting node gets its multiplicity by its drawing's width.
    add += QStringLiteral(
        "var width = function (v) { var box = kelo.cam.util.boundingBox2(n.twoDimRep(v));\n"
        "  return Math.round(box.upper.entries[0] - box.lower.entries[0]); };\n"
        "var counts = { 120: 5, 50: 9, 200: 3 };\n"
        "[120, 50, 200].forEach(function (w) {\n"
        "  var v = g.vertices().filter(function (x) { return n.workStepType(x) === 'sheetCutting' && width(x) === w; "
        "})[0];\n"
        "  m.changeImportMultiplicity(v, counts[w]); });\n"
        "return r.map(function (e) { return e.status; }).join();");
    // The statuses cover the import alone. The script drops what changeImportMultiplicity returns;
    // the multiplicities compared at the end show that those edits took effect.
    EXPECT_EQ(job.text(add), "success,success,success");
    ASSERT_TRUE(job.current);

    const auto& graph = *job.current;
    int sheets = 0;
    std::vector<int> multiplicities;
    for (const auto v : graph.vertices()) {
        const auto& node = *graph[v];
        if (node.workStep.type != WorkStepType::sheet) {
            continue;
        }
        ++sheets;
        SCOPED_TRACE("sheet node " + std::to_string(node.nodeId.value()));
        ASSERT_TRUE(node.workStep.twoDimRep);
        const auto& result = node.workStep.twoDimRep->nestingResult;
        ASSERT_FALSE(result.nestings.empty());
        // The input as the engine saw it, rebuilt from the cutting nodes.
        cam::NestorInput input;
        // Boundary and distance repeat the values in the hook, as do the 300 and 0 given to
        // nestingSettings below. If they drift apart, the checker judges the layout against
        // another input than the engine had.
        input.targetBoundary = nkgeo::d2::createRectangle({ 0, 0 }, { 400, 300 });
        input.nestingDistance = 4;
        // The hook lists its parts in the order of the sheet's targets, and inputIndex counts in
        // that order, so the parts here have to follow the same one.
        for (const auto& arc : graph.outArcs(v)) {
            const auto& cutting = *graph[arc.target()];
            ASSERT_TRUE(cutting.workStep.twoDimRep);
            const int count = kelo::multiplicity(graph, arc.target());
            multiplicities.push_back(count);
            // Least and greatest count are equal, as in the hook, so a layout with too few copies
            // is as wrong as one with too many.
            input.parts.push_back({ cutting.workStep.twoDimRep->innerOuterPolygons.at(0), count, count, {} });
        }
        ASSERT_FALSE(input.parts.empty());
        const auto settings = cam::nestingSettings(input, { 300, 0 }, true);
        const auto parts = cam::prepareNestingParts(input, settings);
        nknest::api::Result engine;
        // The checker takes the engine's own result type, so the parts and nestings stored on the
        // node are copied back into it. Their order must stay, since nested parts refer to parts
        // by index.
        for (const auto& part : result.parts) {
            engine.parts.parts.push_back({ part.iop, part.area, 0., part.inputIndex });
        }
        std::vector<long long> placed(input.parts.size(), 0);
        for (const auto& nesting : result.nestings) {
            nknest::api::Nesting n;
            n.multiplicity = nesting.multiplicity;
            for (const auto& p : nesting.nestedParts) {
                n.nestedParts.push_back({ p.partIndex, p.transformation });
                // A nested part names a result part, which in turn names the input part it came
                // from. Each entry counts once per repetition of its layout: two entries in a
                // nesting of multiplicity 3 add 6.
                placed.at(static_cast<std::size_t>(result.parts.at(p.partIndex).inputIndex)) += nesting.multiplicity;
            }
            engine.nestings.push_back(std::move(n));
        }
        // Compared with an empty text instead of tested for emptiness, so a failure prints the
        // checker's complaints.
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, engine, true).errors, "");
        for (std::size_t i = 0; i < input.parts.size(); ++i) {
            EXPECT_EQ(placed[i], input.parts[i].maxCount) << "part " << i;
        }
        EXPECT_TRUE(node.workStep.assembly);
    }
    // Every sheet node had at least one part, so three sheets and three multiplicities together
    // mean one cutting node for each sheet.
    EXPECT_EQ(sheets, 3);
    // Sorted because the order in which the graph lists its vertices is not what is tested.
    std::sort(multiplicities.begin(), multiplicities.end());
    EXPECT_EQ(multiplicities, (std::vector<int> { 3, 5, 9 }));
}

// The sheet node reads its time limit in seconds, a fraction of one too. One
// that is no number, not finite or negative fails the edit that would nest
// with it: the sheet, made anew for the new count, has no layout, and the
// edit does not answer success. A good limit nests again.
TEST(SheetNestingJob, AFractionOfASecondNestsAndATimeLimitThatIsNoneFailsTheEdit)
{
    ScriptedJob job(std::make_shared<cam::WorkStepDispatchCode>());
    // The limit now comes from shared data, so each script can set its own without rewriting the
    // hooks. The replacement needs the exact text "timeout: 300" in them; without a match each
    // edit would run with the fixed limit.
    job.scripts.write("src/backend_hooks_node_pre_processing.js",
        QByteArray(nestingHooks).replace("timeout: 300", "timeout: kelo.sharedData.read().t"));
    // The sheet's layouts and how many copies they hold.
    const auto laidOut = [&] {
        // One entry for each sheet node, trailing space included. A sheet without a layout reads
        // "sheet of 0 ", whereas a job with no sheet node gives an empty text, so the two cannot
        // be confused.
        std::string text;
        for (const auto v : job.current->vertices()) {
            const auto& node = *(*job.current)[v];
            if (node.workStep.type != WorkStepType::sheet) {
                continue;
            }
            long long copies = 0;
            if (node.workStep.twoDimRep) {
                for (const auto& nesting : node.workStep.twoDimRep->nestingResult.nestings) {
                    copies += static_cast<long long>(nesting.nestedParts.size()) * nesting.multiplicity;
                }
            }
            text += "sheet of " + std::to_string(copies) + " ";
        }
        return text;
    };
    // The limit is written before the edit in the same script, since the hook reads it while the
    // edit runs.
    EXPECT_EQ(job.text(QStringLiteral("kelo.sharedData.write({ t: 0.1 });\n"
                                      "var r = m.add([{ type: 'layered', content: { data: %1, thickness: 2, "
                                      "tolerance: 0.01, name: 'p', id: 'p' } }]);\n"
                                      "return r.map(function (e) { return e.status; }).join();")
                           .arg(rectangleDrawing(120, 60, false, true))),
        "success");
    // Fatal on failure, because laidOut dereferences the graph.
    ASSERT_TRUE(job.current);
    EXPECT_EQ(laidOut(), "sheet of 1 ");
    // The limit is pasted in as script source, so NaN and Infinity arrive as numbers and the
    // quoted 'abc' as a string.
    const QString counted = QStringLiteral("kelo.sharedData.write({ t: %1 });\n"
                                           "var v = g.vertices().filter(function (x) {\n"
                                           "  return n.workStepType(x) === 'sheetCutting'; })[0];\n"
                                           "return String(m.changeImportMultiplicity(v, %2));");
    // The import left one copy, so counting starts at 2 and rises with each edit: the four bad
    // limits use 2 to 5 and the last edit 6. No edit asks for a count that an earlier one used.
    int count = 2;
    for (const char* limit : { "-1", "NaN", "Infinity", "'abc'" }) {
        SCOPED_TRACE(limit);
        LogCapture log;
        EXPECT_EQ(job.text(counted.arg(QLatin1String(limit)).arg(count++)), "false");
        // The layout from before the edit must not survive as if it held the new count.
        EXPECT_EQ(laidOut(), "sheet of 0 ");
        // The log has to name the setting at fault, as the script itself just gets false.
        EXPECT_NE(log.text().find("\"nestorConfig.timeout\""), std::string::npos) << log.text();
    }
    // No limit nests again, every copy.
    EXPECT_EQ(job.text(counted.arg(QStringLiteral("0")).arg(count)), "true");
    // Also shows that four failed edits in a row leave the job able to nest: all 6 copies are
    // there.
    EXPECT_EQ(laidOut(), "sheet of " + std::to_string(count) + " ");
}

} // namespace
} // namespace kelo::testing
