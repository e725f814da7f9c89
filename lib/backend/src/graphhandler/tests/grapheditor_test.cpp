// graphManipulator on the main engine with handler editors: every edit waits
// for its handler, handles of older graphs are refused, undo and redo give
// back earlier graphs, and add reports what went in.
#include "handlertesting.h"
#include "scriptedjob.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/graphhandler/handlergrapheditor.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginebase.h>

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelo::testing {
namespace {

// GoogleTest makes a new fixture object for each test, so no graph or undo history is carried from
// one test to the next.
class GraphEditorTest : public ::testing::Test {
protected:
    ScriptResult run(const QString& body, const QVariantList& arguments = {}) { return job.run(body, arguments); }
    std::string text(const QString& body, const QVariantList& arguments = {}) { return job.text(body, arguments); }

    // Declared before `job`, whose initializer uses it; members are initialized in the order of
    // their declaration.
    std::shared_ptr<FakeWorkStepCode> code = std::make_shared<FakeWorkStepCode>();
    ScriptedJob job { code };
    backend::MainScriptEngine& engine = job.engine;
    // A reference to the job's own pointer, not a copy, so it shows the newest graph after each
    // script.
    std::shared_ptr<const DocumentGraph>& current = job.current;
};

TEST_F(GraphEditorTest, StructuralEditsWaitForTheHandlerAndRefuseStaleHandles)
{
    // `a` stems from the graph before createNode, so using it as a source is refused. With fresh
    // handles the arc goes in, which makes `vs` stale in turn: the last call pairs a fresh source
    // with a stale target, and the error names the target.
    EXPECT_EQ(text("var a = m.createImportNode('manufacturing', 'm');\n"
                   "var b = m.createNode('manufacturing', 'm');\n"
                   "var stale = caught(function () { m.addArc(a, b); });\n"
                   "var vs = g.vertices();\n"
                   "var ok = m.addArc(vs[0], vs[1]);\n"
                   "var after = g.vertices();\n"
                   "var staleTarget = caught(function () { m.addArc(after[0], vs[1]); });\n"
                   "return [vs.length, stale, ok, g.targets(after[0]).length, staleTarget].join('|');"),
        "2|Error: graphManipulator.addArc(): Invalid vertexObject in source.|true|1|"
        "Error: graphManipulator.addArc(): Invalid vertexObject in target.");
    ASSERT_TRUE(current);
    ASSERT_EQ(current->numVertices(), 2U);
    // Node 0 came from createImportNode and has import attributes with a multiplicity of 1. Node 1
    // came from createNode and has none, but carries the process it was created with.
    ASSERT_TRUE((*current)[0]->importAttributes.has_value());
    EXPECT_EQ((*current)[0]->importAttributes->multiplicity, 1);
    EXPECT_EQ((*current)[0]->workStep.type, cam::WorkStepType::userDefinedBase);
    EXPECT_FALSE((*current)[1]->importAttributes.has_value());
    EXPECT_EQ((*current)[1]->workStep.type, cam::WorkStepType::userDefined);
    // The forced process stays; the hooks may choose another one.
    EXPECT_EQ((*current)[1]->attributes.processType, ProcessType::manufacturing);
    EXPECT_EQ((*current)[1]->attributes.processId, QString("m"));

    // The handler refuses an arc from a node to itself: false, and no error.
    EXPECT_EQ(text("var vs = g.vertices(); return m.addArc(vs[0], vs[0]);"), "false");
    // A list with one bad handle sends nothing.
    EXPECT_EQ(text("var vs = g.vertices();\n"
                   "var e = caught(function () { m.deleteNodes([vs[0], { vertex: 7, documentGraph: "
                   "vs[0].documentGraph }]); });\n"
                   "return e + '|' + g.vertices().length;"),
        "Error: graphManipulator.deleteNodes(): Invalid vertexObject.|2");
    // The handles are fetched again after the refused calls, and the deletion brings the graph
    // from two nodes to one.
    EXPECT_EQ(
        text("var vs = g.vertices(); var r = m.deleteNode(vs[1]); return r + '|' + g.vertices().length;"), "true|1");
    // A handler that finished before the wait began still ends the edit with
    // the report that follows the request.
    EXPECT_EQ(text("return m.deleteNodes([]) + '|' + g.vertices().length;"), "false|1");
}

// The second script begins with two nodes. Its undo leaves one, the new limit makes the redo fail,
// and after the history is cleared a further undo fails too, so one node remains.
TEST_F(GraphEditorTest, UndoAndRedoGiveBackEarlierGraphs)
{
    // The limit is 1 at first, and -1 is refused and leaves it so. With 0 both creations can be
    // undone, so 0 does not mean an empty history. The node counts go 2, 1, 0 and back to 1 and 2,
    // and one undo or redo beyond either end gives false. The uuid check shows that undo brings
    // back the earlier graph itself.
    EXPECT_EQ(text("var before = [m.maxHistorySize(), m.undo(), m.redo(), m.setMaxHistorySize(-1), "
                   "m.maxHistorySize()];\n"
                   "m.setMaxHistorySize(0);\n"
                   "m.createNode('manufacturing', 'm');\n"
                   "var first = g.currentUuid();\n"
                   "m.createNode('manufacturing', 'm');\n"
                   "var counts = [g.vertices().length];\n"
                   "counts.push(m.undo(), g.vertices().length, g.currentUuid() === first);\n"
                   "counts.push(m.undo(), g.vertices().length, m.undo());\n"
                   "counts.push(m.redo(), g.vertices().length, m.redo(), g.vertices().length, m.redo());\n"
                   "return before.join(',') + '|' + counts.join(',');"),
        "1,false,false,false,1|2,true,1,true,true,0,false,true,1,true,2,false");
    // After an undo, a new limit drops what could be redone.
    EXPECT_EQ(text("m.undo(); m.setMaxHistorySize(5); return m.redo() + ',' + m.clearUndoHistory() + ',' + "
                   "m.undo() + ',' + g.vertices().length;"),
        "false,true,false,1");
}

TEST_F(GraphEditorTest, ClearInstallsANewGraphObject)
{
    // The graph has no nodes before the clear either, yet the uuid changes, so a handle carrying
    // the old id is refused. deleteNode reports its error under the name deleteNodes.
    EXPECT_EQ(text("var before = g.vertices(); var id = g.currentUuid(); m.clear();\n"
                   "return (g.currentUuid() !== id) + '|' + g.vertices().length + '|' + "
                   "caught(function () { m.deleteNode({ vertex: 0, documentGraph: id }); });"),
        "true|0|Error: graphManipulator.deleteNodes(): Invalid vertexObject.");
}

// A refused input gives a result with a status and no vertices, in the place of that input, and
// does not stop the ones after it. An unknown type name is different: the whole call fails.
TEST_F(GraphEditorTest, AddReportsEveryInput)
{
    EXPECT_EQ(text("return JSON.stringify(m.add([]));"), "[]");
    EXPECT_EQ(text("return JSON.stringify(m.add([{ type: 'undefined', content: {} }, { type: 'documentGraph', "
                   "content: { data: 'no project', id: 'p' } }, { type: 'assembly', content: { data: 'no step', id: "
                   "'s' } }]));"),
        "[{\"id\":\"\",\"status\":\"unsupportedFormat\",\"vertices\":[]},{\"id\":\"p\",\"status\":"
        "\"undefinedError\",\"vertices\":[]},{\"id\":\"s\",\"status\":\"undefinedError\",\"vertices\":[]}]");
    // The pointer may still be null here when no graph has come in, which counts as no nodes.
    EXPECT_EQ(current ? current->numVertices() : 0U, 0U);
    // Type names are case-sensitive: `Layered` is not `layered`, so the argument cannot be
    // converted and no input is looked at.
    const auto bad = run("return m.add([{ type: 'Layered', content: {} }]);");
    EXPECT_EQ(bad.type, ScriptResult::Type::Error);
    // Looks for a part of the message only, so the rest of its wording may change.
    EXPECT_NE(bad.error.toStdString().find("for function \"add\""), std::string::npos) << bad.error.toStdString();
}

TEST_F(GraphEditorTest, AProjectOfTheGraphAddsItsNodesAgain)
{
    // The bytes are taken before the clear and outlive it. The unsupported first input does not
    // keep the project from being added. Of its two nodes joined by an arc only one is reported,
    // and its handle already belongs to the current graph, so a script can use it at once.
    EXPECT_EQ(text("m.createImportNode('manufacturing', 'i'); m.createNode('manufacturing', 'm');\n"
                   "var vs = g.vertices(); m.addArc(vs[0], vs[1]);\n"
                   "var bytes = g.serialize();\n"
                   "m.clear();\n"
                   "var r = m.add([{ type: 'undefined', content: {} }, { type: 'documentGraph', content: { data: "
                   "bytes, id: 'job' } }]);\n"
                   "var all = g.vertices();\n"
                   "return [r.length, r[0].status, r[1].id, r[1].status, r[1].vertices.length, all.length, "
                   "r[1].vertices.every(function (v) { return v.documentGraph === g.currentUuid(); })].join('|');"),
        "2|unsupportedFormat|job|success|1|2|true");
}

// Each call has one or more bad arguments, and the error shows which check comes first. A stale
// handle with a multiplicity of 0 is reported as a bad handle, and in a list all handles are
// checked before the values.
TEST_F(GraphEditorTest, DataEditsCheckTheirArgumentsBeforeAnySession)
{
    // The stale handle has a valid vertex number but the id of another graph, so it is the graph
    // id that gets it refused. The script's last term compares graph ids to show that none of the
    // calls changed the graph.
    const auto result = text(
        "m.createImportNode('manufacturing', 'm'); m.createNode('manufacturing', 'm');\n"
        "var vs = g.vertices(); var stale = { vertex: 0, documentGraph: 'elsewhere' };\n"
        "var errors = [\n"
        "  caught(function () { m.changeImportMultiplicity(vs[0], 0); }),\n"
        "  caught(function () { m.changeImportMultiplicity(stale, 0); }),\n"
        "  caught(function () { m.changeImportMultiplicities([{ vertex: vs[0], multiplicity: 0 }, { vertex: stale, "
        "multiplicity: 2 }]); }),\n"
        "  caught(function () { m.changeImportMultiplicities([{ vertex: vs[0], multiplicity: 0 }]); }),\n"
        "  caught(function () { m.changeNodeThickness(stale, 2); }),\n"
        "  caught(function () { m.changeNodeUserData(stale, {}); }),\n"
        "  caught(function () { m.changeNodesUserData([{ vertex: vs[1], userData: {} }, { vertex: stale, userData: {} "
        "}]); }),\n"
        "  caught(function () { m.changeProcess(vs[0], 'nope', false); }),\n"
        "  caught(function () { m.changeProcess(stale, '', false); }),\n"
        "  caught(function () { m.changeSheetFilter(stale, { ids: [] }); }),\n"
        "  caught(function () { m.changeDieChoiceMap(stale, []); }),\n"
        "  caught(function () { m.changeJoining(stale, { joiningSteps: [] }); }),\n"
        "  caught(function () { m.setCommands(stale, []); }),\n"
        "  caught(function () { m.changeArticleAttributes(stale, { userData: {} }); }),\n"
        "  caught(function () { m.deleteReducibleComponent(stale); }),\n"
        "  caught(function () { m.injectNode(vs[0], stale, vs[1]); }) ];\n"
        "return errors.join('\\n') + '\\n' + (g.vertices()[0].documentGraph === vs[0].documentGraph);");
    // The messages are compared letter for letter, one line for each call in the order of the
    // calls. A new wording in the editor has to be repeated here, and a call added to the script
    // needs its line at the same place.
    EXPECT_EQ(result,
        "Error: graphManipulator.changeImportMultiplicity(): multiplicity invalid. Expecting value >= 1\n"
        "Error: graphManipulator.changeImportMultiplicity(): Invalid vertexObject.\n"
        "Error: graphManipulator.changeImportMultiplicities(): Invalid vertexObject.\n"
        "Error: graphManipulator.changeImportMultiplicities(): At least one multiplicity invalid. Excepting values "
        ">= 1.\n"
        "Error: graphManipulator.changeNodeThickness(): Invalid vertexObject.\n"
        "Error: graphManipulator.changeNodeUserData(): Invalid vertexObject.\n"
        "Error: graphManipulator.changeNodeUserData(): Invalid vertexObject.\n"
        "Error: kelo.changeProcess: ProcessId is not allowed for this node.\n"
        "Error: graphManipulator.changeProcess: Invalid vertexObject.\n"
        "Error: graphManipulator.changeSheetFilter(): Invalid vertexId.\n"
        "Error: graphManipulator.changeDieChoiceMap(): Invalid vertexId.\n"
        "Error: graphManipulator.changeJoining(): Invalid vertexObject.\n"
        "Error: graphManipulator.setCommands(): Vertex is invalid\n"
        "Error: graphManipulator.changeArticleAttributes(): Invalid vertexObject.\n"
        "Error: graphManipulator.deleteReducibleComponent(): Invalid vertexObject.\n"
        "Error: graphManipulator.injectNode: Invalid vertexObject in target.\n"
        // No check opened a session: the graph is the one the handles came from.
        "true");
}

TEST_F(GraphEditorTest, DataEditsReachTheHandler)
{
    // Each edit fetches the vertex again, since the one before may have made it stale; the fourth
    // value shows that for `v`. The changeProcess line adds two values: the inner push runs first
    // and adds false, then the outer one adds 'none' because nothing was thrown. The script's own
    // comment lines end in a line break, without which they would swallow the code after them.
    EXPECT_EQ(text("m.createNode('manufacturing', 'm');\n"
                   "var ok = [m.changeGraphUserData({ customer: 'ACME' }), g.userData().customer];\n"
                   "var v = g.vertices()[0];\n"
                   "ok.push(m.changeNodeUserData(v, { note: 'x' }), v.documentGraph !== g.currentUuid());\n"
                   "// An empty process id passes the checks; the handler's hook finds no process for it.\n"
                   "ok.push(caught(function () { ok.push(m.changeProcess(g.vertices()[0], '', false)); }));\n"
                   "// Commands need a transform node: the handler refuses them, the script gets false.\n"
                   "ok.push(m.setCommands(g.vertices()[0], [{ type: 'setColor', content: { entities: [{ "
                   "assemblyPath: { indices: [] }, descriptor: { type: 'face', content: { value: 0 } } }], color: { "
                   "entries: [1, 0, 0] } } }]));\n"
                   "ok.push(m.changeJoining(g.vertices()[0], { joiningSteps: [{ entries: [], comment: 'c' }] }));\n"
                   "ok.push(m.changeDieChoiceMap(g.vertices()[0], []));\n"
                   "return ok.join('|');"),
        "true|ACME|true|true|false|none|false|true|true");
}

TEST_F(GraphEditorTest, MalformedEditArgumentsAreRefusedBeforeAnySession)
{
    // `step` lays the given fields over a valid joining step, so each joining call that uses it
    // has just one wrong field. The graph ids compared at the end show whether any call changed
    // the graph.
    const auto result = text(
        "m.createNode('manufacturing', 'm'); var v = g.vertices()[0];\n"
        "var step = function (extra) { var s = { entries: [], comment: 'c' };\n"
        "  for (var k in extra) { s[k] = extra[k]; } return { joiningSteps: [s] }; };\n"
        "var errors = [\n"
        "  caught(function () { m.changeJoining(v, step({ cameraOrientation: [1, 2, 3] })); }),\n"
        "  caught(function () { m.changeJoining(v, step({ cameraOrientation: [1, 2, 3, 4, 5] })); }),\n"
        "  caught(function () { m.changeJoining(v, step({ cameraOrientation: 'north' })); }),\n"
        "  caught(function () { m.changeJoining(v, step({ entries: [{ assembly: { _type: 'x', _referenceId: 7 } }] "
        "})); }),\n"
        "  caught(function () { m.changeJoining(v, { joiningSteps: [5] }); }),\n"
        "  caught(function () { m.setCommands(v, [{ type: 'rotate', content: {} }]); }),\n"
        "  caught(function () { m.setCommands(v, [{ type: 'setcolor', content: {} }]); }),\n"
        "  caught(function () { m.setCommands(v, [{ type: 0, content: {} }]); }),\n"
        "  caught(function () { m.setCommands(v, [{ type: 'setColor' }]); }),\n"
        "  caught(function () { m.changeDieChoiceMap(v, [{ bendDescriptor: 0, bendDieChoice: { type: 'guess' } }]); "
        "}) ];\n"
        "return errors.join('\\n') + '\\n' + (g.vertices()[0].documentGraph === v.documentGraph);");
    // Each names the argument and the field where reading stopped.
    const auto joining = [](const std::string& where) {
        // `where` continues inside the open quote: it brings the rest of the field path, the
        // closing quote, the reason and the bracket. For the step given as 5 it adds no path, and
        // the text reads `joiningSteps[0]` is a number.
        return "Error: Error converting script argument of type Joining (argument 2 \"joining\", field "
               "\"joiningSteps[0]"
            + where + " for function \"changeJoining\"\n";
    };
    // A command whose type is not known is refused as a whole, at `[0]`. One with a known type but
    // no content is refused at its field, `.content`.
    const auto commands = [](const std::string& where) {
        return "Error: Error converting script argument of type readonly Readonly<CamCommand>[] (argument 2 "
               "\"commands\", field "
               "\"[0]"
            + where + " for function \"setCommands\"\n";
    };
    // The missing base class is met before the unknown type 'guess', so the message names the
    // former.
    const std::string dieChoices
        = "Error: Error converting script argument of type readonly Readonly<DieChoiceMapEntry>[] (argument 2 "
          "\"dieChoiceMap\", field \"[0].bendDieChoice.baseClass\" is undefined) for function "
          "\"changeDieChoiceMap\"\n";
    // The pieces follow the order of the calls in the script: five for joinings, four for commands
    // and one for die choices.
    EXPECT_EQ(result,
        // An orientation is a record: a list is refused at its first number.
        joining(".cameraOrientation[0]\" is a number)") + joining(".cameraOrientation[0]\" is a number)")
            + joining(".cameraOrientation\" is a string)") + joining(".entries[0].assembly\" is an object)")
            + joining("\" is a number)") + commands("\" is an object)") + commands("\" is an object)")
            + commands("\" is an object)") + commands(".content\" is undefined)")
            + dieChoices
            // No refusal opened a session: the graph is the one the handle came from.
            + "true");
}

namespace {

// A square of the given side as the script form of a layered drawing.
QString squareDrawing(double side)
{
    const auto point = [](double x, double y) { return QStringLiteral("{ entries: [%1, %2] }").arg(x).arg(y); };
    // The first corner is repeated at the end, so segment i runs from c[i] to c[i + 1] and the
    // fourth one closes the square without a modulo.
    const double c[5][2] = { { 0, 0 }, { side, 0 }, { side, side }, { 0, side }, { 0, 0 } };
    QStringList segments;
    for (int i = 0; i < 4; ++i) {
        // The first arg call fills %1 to %3 together; the second then fills the one marker left,
        // %4, with the side, which is the length of each of the four edges.
        segments << QStringLiteral("{ type: 1, from: %1, to: %2, center: %3, radius: -1, length: %4 }")
                        .arg(point(c[i][0], c[i][1]), point(c[i + 1][0], c[i + 1][1]), point(0, 0))
                        .arg(side);
    }
    // One layer with one path that holds all four segments; the last list assigns path 0 to layer
    // 0.
    return QStringLiteral("{ layers: [{ name: '0', number: 0 }], layeredPaths: [{ first: 0, second: [%1] }], "
                          "layerToLayeredPathDescriptors: [[0]] }")
        .arg(segments.join(", "));
}

} // namespace

TEST_F(GraphEditorTest, LayeredInputsNeedAThicknessAboveTheLimit)
{
    // The two thicknesses lie on either side of the limit: 0.01 is refused and 0.0101 accepted, so
    // a layered input has to be above 0.01, while a twoDimRep input of exactly 0.01 passes. The
    // refusal of the first does not stop the second.
    const QString add = QStringLiteral("var d = %1; return JSON.stringify(m.add([\n"
                                       "  { type: 'layered', content: { data: d, thickness: 0.01, tolerance: 0.01, "
                                       "name: 'thin', id: 'a' } },\n"
                                       "  { type: 'layered', content: { data: d, thickness: 0.0101, tolerance: 0.0005, "
                                       "name: '', id: 'b' } }]).map(function (r) { return [r.id, r.status, "
                                       "r.vertices.length]; }));")
                            .arg(squareDrawing(20));
    EXPECT_EQ(text(add), "[[\"a\",\"undefinedError\",0],[\"b\",\"success\",1]]");
    ASSERT_TRUE(current);
    // The accepted input alone has left a node; the refused one added nothing.
    ASSERT_EQ(current->numVertices(), 1U);
    const auto& input = (*current)[0]->workStep.inputAssembly;
    ASSERT_TRUE(input);
    // The second input was given an empty name, and its assembly gets this one instead.
    EXPECT_EQ(input->name, "unknown");
}

TEST_F(GraphEditorTest, WithoutAnEditorEveryEditFails)
{
    // With no factory the engine has no editor to make. createNode then throws, while add still
    // returns a result for its input, with the status undefinedError and no vertices.
    engine.setGraphEditorFactory(nullptr);
    EXPECT_EQ(text("return caught(function () { m.createNode('manufacturing', 'm'); }) + '|' + "
                   "JSON.stringify(m.add([{ type: 'documentGraph', content: { data: 'x', id: 'p' } }]));"),
        "Error: Cannot create node|[{\"id\":\"p\",\"status\":\"undefinedError\",\"vertices\":[]}]");
}

} // namespace
} // namespace kelo::testing
