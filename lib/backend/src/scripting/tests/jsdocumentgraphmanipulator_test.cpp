// graphManipulator against a scripted editor: what add returns when the edit
// fails after content went in, that an edit waits for the finished report of
// its request, and that an editor's exception ends the call as a script error.
#include "scriptenginetesting.h"

#include <kelo/base/data/usertables/dbstatemap.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/tablejson.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/grapheditor.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/deadline.h>

#include <QMetaObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::GraphEditor;

// Every request is answered from the event loop, as the real handler does:
// an added graph is installed and reported, then `success` ends the edit.
class ScriptedEditor final : public GraphEditor {
public:
    // Both switches are fixed for the life of the editor; m_success is what the last report of
    // each edit it carries out will say.
    ScriptedEditor(bool success, bool throwOnStart, QObject* parent)
        : GraphEditor(parent)
        , m_success(success)
        , m_throwOnStart(throwOnStart)
    {
    }

    // Throws before it stores or reports anything, so a broken start leaves no request under way.
    void start(std::shared_ptr<const kelo::DocumentGraph> documentGraph) override
    {
        if (m_throwOnStart) {
            throw std::runtime_error("the editor broke down");
        }
        m_graph = std::move(documentGraph);
        // A finished graph is reported at once, before anybody waits.
        emit finished(true);
    }
    void printFunctionCallProfile() override { }
    void addDocumentGraph(std::shared_ptr<const kelo::DocumentGraph> graph, const QString& id) override
    {
        // The work runs after this call has returned, so the graph and the id are captured by
        // value; references would dangle by then.
        later([this, graph, id] {
            // The graph given to start() is shared and const, so the edit is made on a copy. Only
            // the vertices of the added graph are taken over, not its arcs, and m_graph itself
            // stays as it was.
            auto merged = std::make_shared<kelo::DocumentGraph>(*m_graph);
            nkstd::vector<kelo::GraphNodeRootId> rootIds;
            for (std::size_t v = 0; v < graph->numVertices(); ++v) {
                merged->addVertex((*graph)[v]);
                rootIds.push_back((*graph)[v]->rootId);
            }
            // The order is the point: the new graph and the ids of its roots are out before the
            // final report, so with m_success false the caller has already received content for an
            // edit that then fails.
            emit documentGraphChanged(merged);
            emit addResult(id, rootIds);
            emit finished(m_success);
        });
    }
    // The assembly is not looked at. A graph of one vertex with default article attributes takes
    // its place, which is why the const variants below can pass a null pointer.
    void addAssembly(std::shared_ptr<nkgeo::d3::Assembly>, const QString& id) override
    {
        auto graph = std::make_shared<kelo::DocumentGraph>();
        auto node = kelo::createGraphNode();
        node->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
        graph->addVertex(std::move(node));
        addDocumentGraph(graph, id);
    }
    void addConstAssembly(std::shared_ptr<const nkgeo::d3::Assembly>) override { addAssembly(nullptr, QString()); }
    void addConstAssemblyWithProcess(
        std::shared_ptr<const nkgeo::d3::Assembly>, kelo::ProcessType, const QString&) override
    {
        addAssembly(nullptr, QString());
    }
    void addTwoDimRep(
        std::shared_ptr<const kelo::cam::TwoDimRepresentation>, double, const QString&, const QString&) override
    {
        refuse();
    }
    void changeImportGraphNodeAttributes(
        nkstd::vector<std::pair<kelo::GraphNodeId, kelo::ImportGraphNodeAttributes>>) override
    {
        refuse();
    }
    void changeInitialGraphNodeAttributes(kelo::GraphNodeId, kelo::InitialGraphNodeAttributes) override { refuse(); }
    void changeUserData(nkstd::vector<std::pair<kelo::GraphNodeId, kelo::UserData>> changes) override
    {
        later([this, changes] {
            // Works on a copy, like the add above. A change whose id matches no vertex is passed
            // over, and the edit still reports m_success.
            auto changed = std::make_shared<kelo::DocumentGraph>(*m_graph);
            for (const auto& [id, userData] : changes) {
                for (std::size_t v = 0; v < changed->numVertices(); ++v) {
                    if ((*changed)[v]->nodeId == id) {
                        // Two graphs share their nodes after the copy. Writing into the old node
                        // would change the former graph too, so the changed vertex gets a node of
                        // its own.
                        auto node = std::make_shared<kelo::GraphNode>(*(*changed)[v]);
                        node->userData = userData;
                        (*changed)[v] = std::move(node);
                    }
                }
            }
            emit documentGraphChanged(changed);
            emit finished(m_success);
        });
    }
    void changeWorkStepSpecificData(nkstd::vector<std::pair<kelo::GraphNodeId, kelo::WorkStepSpecificData>>) override
    {
        refuse();
    }
    void changeArticleAttributes(kelo::GraphNodeId, std::shared_ptr<const kelo::ArticleAttributes>) override
    {
        refuse();
    }
    void addGraphNode(std::shared_ptr<kelo::GraphNode>) override { refuse(); }
    void deleteGraphNodes(nkstd::vector<kelo::GraphNodeId>) override { refuse(); }
    void deleteReducibleComponent(kelo::GraphNodeId) override { refuse(); }
    void changeProcessId(nkstd::vector<std::pair<kelo::GraphNodeId, ProcessData>>) override { refuse(); }
    void injectGraphNode(kelo::GraphNodeId, kelo::GraphNodeId, kelo::GraphNodeId) override { refuse(); }
    void addArc(kelo::GraphNodeId, kelo::GraphNodeId) override { refuse(); }
    void deleteArc(kelo::GraphNodeId, kelo::GraphNodeId) override { refuse(); }
    void changeGraphData(kelo::GraphData graphData) override
    {
        later([this, graphData] {
            auto changed = std::make_shared<kelo::DocumentGraph>(*m_graph);
            // The graph data are replaced as a whole, not merged with those before.
            changed->graphData() = graphData;
            emit documentGraphChanged(changed);
            emit finished(m_success);
        });
    }
    void setCommands(nkstd::vector<std::pair<kelo::GraphNodeId, nkstd::vector<kelo::cam::Command>>>) override
    {
        refuse();
    }
    void changeThickness(kelo::GraphNodeId, double) override { refuse(); }

private:
    // A queued call waits for the event loop even within the same thread, so the answer never
    // arrives inside the request. With this object as its context, the call is dropped if the
    // editor is destroyed first.
    void later(std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); }
    // The answer of the requests these tests do not use: a failure and no graph. They still have
    // to report, since an edit waits for the finished signal of its request.
    void refuse()
    {
        later([this] { emit finished(false); });
    }

    bool m_success;
    bool m_throwOnStart;
    // The graph that start() received, which each request takes as its base. It stays null when
    // start() throws.
    std::shared_ptr<const kelo::DocumentGraph> m_graph;
};

// The tables of a set as text, one table after the other.
std::string tablesText(const kelo::rowapi::AnyTables& tables)
{
    // An empty set gives an empty text, which the tests compare with directly.
    std::string text;
    for (const auto& table : tables) {
        text += kelo::tableToJson(table).toStdString() + ";";
    }
    return text;
}

// Tests change the switches between script runs. create() reads them for each new editor, so a
// change holds from the next edit on and not for an editor that already exists.
class ScriptedEditors final : public kelo::backend::GraphEditorFactory {
public:
    bool success = true;
    bool throwOnStart = false;
    // The internal and the external set each edit started with.
    mutable std::vector<std::pair<std::string, std::string>> tablesSeen;
    std::unique_ptr<GraphEditor> create(
        const kelo::backend::GraphEditorSettings& settings, QObject* parent) const override
    {
        // create() is const, so the record it adds to has to be mutable. The sets are stored as
        // text at this moment, so later changes of the tables cannot alter what was seen.
        tablesSeen.emplace_back(tablesText(settings.internalTables), tablesText(settings.externalTables));
        return std::make_unique<ScriptedEditor>(success, throwOnStart, parent);
    }
};

// Every script runs against one engine per test, so the graph, the tables and the history carry
// over from one run() to the next, and several tests build on that.
class JsDocumentGraphManipulatorTest : public ::testing::Test {
protected:
    void SetUp() override { engine.setGraphEditorFactory(editors); }

    ScriptResult run(const QString& body, const QVariantList& arguments = {})
    {
        return kelo::testing::runText(engine, "t",
            QStringLiteral("(function (bytes) { var m = kelo.graphManipulator; var g = kelo.graph;\n") + body
                + QStringLiteral("})"),
            arguments);
    }

    // A square of side 20 as the script form of a layered drawing.
    static QString squareDrawing()
    {
        const auto point = [](double x, double y) { return QStringLiteral("{ entries: [%1, %2] }").arg(x).arg(y); };
        // The first corner is repeated at the end, so that segment i runs from corner i to corner
        // i + 1 without a special case; the fourth goes from (0, 20) back to (0, 0) and closes the
        // square.
        const double c[5][2] = { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 }, { 0, 0 } };
        QStringList segments;
        for (int i = 0; i < 4; ++i) {
            // All three texts are filled in by one arg() call.
            segments << QStringLiteral("{ type: 1, from: %1, to: %2, center: %3, radius: -1, length: 20 }")
                            .arg(point(c[i][0], c[i][1]), point(c[i + 1][0], c[i + 1][1]), point(0, 0));
        }
        return QStringLiteral("{ layers: [{ name: '0', number: 0 }], layeredPaths: [{ first: 0, second: [%1] }], "
                              "layerToLayeredPathDescriptors: [[0]] }")
            .arg(segments.join(", "));
    }

    // Shared with the engine, so the test can still reach the switches and the record after
    // handing the factory over. Declared before the engine, it is also destroyed after it.
    std::shared_ptr<ScriptedEditors> editors = std::make_shared<ScriptedEditors>();
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
};

// An add the editor fails, after the content went in, adds nothing: every
// input has its record, with a failure, and the graph is the one before.
TEST_F(JsDocumentGraphManipulatorTest, AFailedAddReportsEveryInputAsFailedAndAddsNothing)
{
    editors->success = false;
    kelo::testing::LogCapture log;
    // The first input is refused for its type whatever the editor answers and keeps its own
    // status; only the second gets the failure of the edit. Its list of vertices is empty although
    // the editor had already sent one, and the identity of the graph shows that not even an equal
    // copy was put in force.
    const auto result = run("var before = g.currentUuid();\n"
                            "var r = m.add([{ type: 'undefined', content: {} }, { type: 'layered', content: { "
                            "data: "
        + squareDrawing()
        + ", thickness: 2, tolerance: 0.01, name: 'p', id: 'job' } }]);\n"
          "return JSON.stringify(r.map(function (x) { return [x.id, x.status, x.vertices.length]; })) + '|' + "
          "g.vertices().length + '|' + (g.currentUuid() === before);");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(),
        "[[\"\",\"unsupportedFormat\",0],[\"job\",\"undefinedError\",0]]|0|true");
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "graphManipulator.add(): Undefined Error."), errors.end());
    // The next add that the editor accepts is added.
    editors->success = true;
    // Runs on the same engine. One vertex in total, not two, shows that nothing of the failed add
    // was left behind.
    EXPECT_EQ(run("var r = m.add([{ type: 'layered', content: { data: " + squareDrawing()
                  + ", thickness: 2, tolerance: 0.01, name: 'p', id: 'job' } }]);\n"
                    "return r[0].status + '|' + r[0].vertices.length + '|' + g.vertices().length;")
                  .returnValue.toString()
                  .toStdString(),
        "success|1|1");
}

// The same for an assembly added as it is, with or without its process: the
// failure is answered, and the graph is the one before.
TEST_F(JsDocumentGraphManipulatorTest, AFailedConstAssemblyAddAddsNothing)
{
    // Each call yields its status, the vertices it returned, the vertices in the graph and whether
    // the graph stayed the same. The identity is read anew before each call, so the second is
    // compared with what the first left.
    const QString tries = QStringLiteral(
        "var a = kelo.geo.assembly.fromIop(kelo.geo.util.createIop([\n"
        "  { type: 'line', content: { from: { entries: [0, 0] }, to: { entries: [20, 0] } } },\n"
        "  { type: 'line', content: { from: { entries: [20, 0] }, to: { entries: [20, 20] } } },\n"
        "  { type: 'line', content: { from: { entries: [20, 20] }, to: { entries: [0, 20] } } },\n"
        "  { type: 'line', content: { from: { entries: [0, 20] }, to: { entries: [0, 0] } } }]), 2, 'p');\n"
        "var out = [];\n"
        "[function () { return m.addConstAssembly(a); },\n"
        " function () { return m.addConstAssemblyWithProcess(a, 'sheetCutting', 'laser'); }].forEach(function (f) {\n"
        "  var before = g.currentUuid();\n"
        "  var r = f();\n"
        "  out.push(r.status + ':' + r.vertices.length + ':' + g.vertices().length + ':'\n"
        "    + (g.currentUuid() === before ? 'kept' : 'changed'));\n"
        "});\n"
        "return out.join(' ');");
    editors->success = false;
    kelo::testing::LogCapture log;
    const auto refused = run(tries);
    ASSERT_EQ(refused.type, ScriptResult::Type::Success) << refused.error.toStdString();
    EXPECT_EQ(refused.returnValue.toString().toStdString(), "undefinedError:0:0:kept undefinedError:0:0:kept");
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_NE(
        std::find(errors.begin(), errors.end(), "graphManipulator.addConstAssembly(): Undefined Error."), errors.end());
    editors->success = true;
    // The same script again, on a graph that the refused calls left empty. So the totals are 1
    // after the first add and 2 after the second.
    const auto accepted = run(tries);
    ASSERT_EQ(accepted.type, ScriptResult::Type::Success) << accepted.error.toStdString();
    EXPECT_EQ(accepted.returnValue.toString().toStdString(), "success:1:1:changed success:1:2:changed");
}

TEST_F(JsDocumentGraphManipulatorTest, AnEditWaitsForTheReportOfItsRequest)
{
    // The editor reports finished when it starts, before the request: the
    // edit's result is the report that follows the request.
    editors->success = false;
    // The early report says true. Had the edit taken that one, the answer would be "true" here.
    // The 1 shows that the graph data sent before the failed report are in force nevertheless,
    // unlike the changes to nodes tested below.
    const auto refused = run("return m.changeGraphUserData({ a: 1 }) + '|' + g.userData().a;");
    EXPECT_EQ(refused.returnValue.toString().toStdString(), "false|1");
    editors->success = true;
    const auto accepted = run("return m.changeGraphUserData({ a: 2 }) + '|' + g.userData().a;");
    EXPECT_EQ(accepted.returnValue.toString().toStdString(), "true|2");
}

// A change of user data that the handler fails, after it made its graph,
// leaves every node as it was; one that succeeds is the new graph.
TEST_F(JsDocumentGraphManipulatorTest, AUserDataChangeThatFailsLeavesTheNodesAsTheyWere)
{
    const auto added = run("var r = m.add([{ type: 'layered', content: { data: " + squareDrawing()
        + ", thickness: 2, tolerance: 0.01, name: 'p', id: 'job' } }]);\n"
          "return r[0].status + '|' + g.vertices().length;");
    ASSERT_EQ(added.returnValue.toString().toStdString(), "success|1");
    // The second change asks for the vertex again: when the first succeeds there is a new graph,
    // in which the handle v names nothing. The final read fetches its handle anew for the same
    // reason.
    const QString change = QStringLiteral(
        "var v = g.vertices()[0];\n"
        "var one = m.changeNodeUserData(v, { note: 'one' });\n"
        "var several = m.changeNodesUserData([{ vertex: g.vertices()[0], userData: { note: 'several' } }]);\n"
        "return one + '|' + several + '|' + JSON.stringify(kelo.node.userData(g.vertices()[0]));");
    editors->success = false;
    // Neither way of changing leaves a trace: the node's user data are still empty, although the
    // editor had sent a graph with the note in it both times.
    EXPECT_EQ(run(change).returnValue.toString().toStdString(), "false|false|{}");
    editors->success = true;
    // The second note has replaced the first, as the user data of a node are set as a whole.
    EXPECT_EQ(run(change).returnValue.toString().toStdString(), R"(true|true|{"note":"several"})");
}

TEST_F(JsDocumentGraphManipulatorTest, AnEditStartsWithTheTablesInForceAtThatMoment)
{
    // Each change of a set between two edits reaches the next edit: set,
    // replaced, external over internal, removed, and a set from the store.
    const auto result = run(R"(
        var steel = {type: "sheetMaterial", content: [{identifier: "st", name: "Steel", description: ""}]};
        var inox = {type: "sheetMaterial", content: [{identifier: "inox", name: "Inox", description: ""}]};
        var alu = {type: "sheetMaterial", content: [{identifier: "al", name: "Alu", description: ""}]};
        m.changeGraphUserData({ a: 0 });
        kelo.tables.setInternalTable(steel);
        m.changeGraphUserData({ a: 1 });
        kelo.tables.setInternalTable(inox);
        kelo.tables.setExternalTable(alu);
        m.changeGraphUserData({ a: 2 });
        kelo.tables.removeExternalTable("sheetMaterial");
        m.changeGraphUserData({ a: 3 });
        kelo.tables.removeInternalTable("sheetMaterial");
        return m.changeGraphUserData({ a: 4 });)");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    // One editor is created per edit, so five edits give five records, and index i belongs to the
    // edit that wrote a: i. An assertion, because the records are indexed below.
    ASSERT_EQ(editors->tablesSeen.size(), 5U);
    // The quotes make it a match of a whole value. A bare al would also be found at the end of a
    // word such as sheetMaterial.
    const auto has = [](const std::string& text, const char* identifier) {
        return text.find(std::string("\"") + identifier + "\"") != std::string::npos;
    };
    const auto& seen = editors->tablesSeen;
    // Before any table is set, both sets are empty.
    EXPECT_EQ(seen[0], std::make_pair(std::string(), std::string()));
    EXPECT_TRUE(has(seen[1].first, "st")) << seen[1].first;
    EXPECT_EQ(seen[1].second, "");
    // Setting a table of the same type replaces the earlier one: inox is there and st is gone.
    EXPECT_TRUE(has(seen[2].first, "inox") && !has(seen[2].first, "st")) << seen[2].first;
    EXPECT_TRUE(has(seen[2].second, "al")) << seen[2].second;
    // Removing the external table uncovers nothing new inside: the internal set still holds inox,
    // as it did while the external one was present.
    EXPECT_TRUE(has(seen[3].first, "inox")) << seen[3].first;
    EXPECT_EQ(seen[3].second, "");
    EXPECT_EQ(seen[4].first, "");

    // Tables the store delivers replace the internal set for the next edit.
    const kelo::rowapi::AnyTables stored { kelo::defaultTable(kelo::rowapi::Type::process) };
    // Emitted by the test in place of the store. The comparison below is with the complete text,
    // so a leftover of the tables set by the script would show.
    emit engine.databaseTablesChanged(stored, kelo::DbStateMap {});
    ASSERT_EQ(run("return m.changeGraphUserData({ a: 5 });").type, ScriptResult::Type::Success);
    EXPECT_EQ(editors->tablesSeen.back(), std::make_pair(tablesText(stored), std::string()));
}

TEST_F(JsDocumentGraphManipulatorTest, AnEditorExceptionEndsTheCallAsAScriptError)
{
    // The editor is still created and then throws in start(), before the request is made.
    editors->throwOnStart = true;
    const auto result = run("return m.changeGraphUserData({ a: 1 });");
    EXPECT_EQ(result.type, ScriptResult::Type::Error);
    // The message names the script function in front of the text of the C++ exception, so a script
    // author can see which call ended.
    EXPECT_NE(result.error.toStdString().find("graphManipulator.changeGraphUserData(): the editor broke down"),
        std::string::npos)
        << result.error.toStdString();
    // The engine goes on.
    editors->throwOnStart = false;
    EXPECT_EQ(run("return m.changeGraphUserData({ a: 3 });").returnValue.toString(), QString("true"));
}

// Refused undo, redo and history sizes are warnings, not script errors; each
// record carries the manipulator's source location and the function that
// refused.
TEST_F(JsDocumentGraphManipulatorTest, RefusedUndoRedoAndHistorySizesWarnWithTheirSourceLocation)
{
    kelo::testing::LogCapture log;
    // A new engine has nothing to undo or redo. The last value shows that the refused size of -1
    // left the history size at 1.
    const auto result
        = run("return JSON.stringify([m.undo(), m.redo(), m.setMaxHistorySize(-1), m.maxHistorySize()]);");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString().toStdString(), "[false,false,false,1]");
    struct Expected {
        std::string message;
        std::string function;
    };
    // The message names the function as scripts call it, while the record's function is the C++
    // one behind it, with Impl at its end.
    const std::vector<Expected> expected {
        { "graphManipulator.undo(): Undo was not possible.", "undoImpl" },
        { "graphManipulator.redo(): Redo was not possible.", "redoImpl" },
        { "graphManipulator.setMaxHistorySize(): Invalid size of -1. Size must be larger than 0",
            "setMaxHistorySizeImpl" },
    };
    // Keeps the warnings only, in the order they were logged, so records of other levels do not
    // shift the pairs compared below.
    std::vector<kelo::testing::LogLine> warnings;
    for (const auto& line : log.lines()) {
        if (line.level == spdlog::level::warn) {
            warnings.push_back(line);
        }
    }
    // Asserted because the loop uses one index for both lists.
    ASSERT_EQ(warnings.size(), expected.size());
    const std::string unit = "jsdocumentgraphmanipulator.cpp";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(warnings[i].message, expected[i].message);
        EXPECT_EQ(warnings[i].function, expected[i].function);
        // Tests that the path ends with the file name, whatever directory comes before it. The
        // length is checked first, since subtracting from a shorter unsigned size would wrap
        // around.
        EXPECT_TRUE(warnings[i].file.size() >= unit.size()
            && warnings[i].file.compare(warnings[i].file.size() - unit.size(), unit.size(), unit) == 0)
            << warnings[i].file;
        EXPECT_GT(warnings[i].line, 0);
    }
}

// A run stopped part way (by its time limit, say) cannot run the clean-up its
// script would have run: the graph and the undo history go back to where the
// run found them. A run that ends by itself keeps what it changed.
TEST_F(JsDocumentGraphManipulatorTest, AStoppedRunLeavesTheGraphAndItsHistoryAsItFoundThem)
{
    // The state to return to: a is 1, set by a run that ended by itself and so kept its change.
    ASSERT_EQ(run("return m.changeGraphUserData({ a: 1 });").returnValue.toString(), QString("true"));
    kelo::testing::LogCapture log;
    const auto stop = std::make_shared<nkcore::RunStop>();
    // Lets the helper thread finish when the message never comes, for example because the run
    // failed before it. Without this flag join() would wait for ever.
    std::atomic<bool> ended { false };
    // Stops the run once it loops, after its edits.
    std::thread stopper([&] {
        while (!ended.load()) {
            // The script logs "edited" only after both of its edits, so seeing it means that there
            // is something to take back when the stop is requested.
            const auto infos = log.messages(spdlog::level::info);
            if (std::find(infos.begin(), infos.end(), "edited") != infos.end()) {
                stop->requestStop("Error: Interrupted: stopped part way");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ScriptResult stopped;
    {
        // Bound to this block, so that the stop request applies to the one run inside it and not
        // to the run that checks the result afterwards.
        const nkcore::ScopedRunStop outer(stop);
        // The loop has no end of its own; the stop request is what ends the run. By then the
        // script has called for another history size and made two edits.
        stopped = run("m.setMaxHistorySize(0); m.changeGraphUserData({ a: 2 }); m.changeGraphUserData({ a: 3 });\n"
                      "kelo.util.info('edited'); for (;;) { }");
    }
    // Set before join(), as the thread may still be polling.
    ended = true;
    stopper.join();
    EXPECT_EQ(stopped.type, ScriptResult::Type::Error);
    EXPECT_TRUE(stopped.error.contains("stopped part way")) << stopped.error.toStdString();
    // The elements are evaluated from left to right, so a is read before undo() is tried. The
    // values are those from before the stopped run: a is 1, the size is 1 and the two edits left
    // nothing to undo.
    EXPECT_EQ(
        run("return [g.userData().a, m.maxHistorySize(), m.undo()].join('|');").returnValue.toString().toStdString(),
        "1|1|false");
}

} // namespace

// A drawing is added only with a usable thickness: a sheet body of infinite
// thickness cannot be built.
TEST_F(JsDocumentGraphManipulatorTest, LayeredContentNeedsAFiniteThicknessAboveTheLimit)
{
    // The values are pasted in as script source, where Infinity and NaN are ordinary names. NaN
    // needs its own case: it is neither below nor above a limit, so a plain comparison can let it
    // through. 0.01 is refused too, while the 2 of the tests above is accepted.
    for (const char* thickness : { "Infinity", "-Infinity", "NaN", "0.01", "-1" }) {
        SCOPED_TRACE(thickness);
        // Counts the vertices before and after within the same run, because all five cases share
        // one engine and its graph.
        const auto result = run(QStringLiteral("var n = g.vertices().length;\n"
                                               "var r = m.add([{ type: 'layered', content: { data: ")
            + squareDrawing()
            + QStringLiteral(", thickness: %1, tolerance: 0.01, name: 'p', id: 'job' } }]);\n"
                             "return r[0].status + '|' + r[0].vertices.length + '|' + (g.vertices().length - n);")
                  .arg(QString::fromLatin1(thickness)));
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        // The scripted editor is set to succeed here, so the failure does not come from its
        // report: the thickness itself is what is refused.
        EXPECT_EQ(result.returnValue.toString().toStdString(), "undefinedError|0|0");
    }
}
