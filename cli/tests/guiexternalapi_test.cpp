// The interactive edition's calls with arguments on a real graph, as module
// runs of the program: article names changed and taken back step by step,
// and the editors' data of the nodes of an opened part.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Both exported functions return JSON text instead of an object, because run() parses the "return"
// member of the program's answer a second time. names() gives one entry per article in the order
// of the graph, so snapshots taken at different moments can be compared index by index; an article
// without the data gives null. denominations() renames through the node of the last vertex and
// takes a snapshot after the change, the undo and the redo. editors() reduces what each editor
// gets to counts and flags, and clears the graph only after the last node was read.
const QByteArray module
    = "import * as api from 'qrc:/js/src/external_api_gui.js';\n"
      "import * as internal from 'qrc:/js/src/gui_internal.js';\n"
      "import { getNodeUserDataEntry } from 'qrc:/js/lib/userdata_utils.js';\n"
      "import { getArticleSignatureVertex } from 'qrc:/js/lib/workstep_util.js';\n"
      "function names() {\n"
      "  return kelo.graph.articles().map(function (a) {\n"
      "    var d = getNodeUserDataEntry('articleUserData', getArticleSignatureVertex(a));\n"
      "    return d === undefined ? null : [d.name, d.externalPartNumber, d.externalDrawingNumber, "
      "d.externalRevisionNumber];\n"
      "  });\n"
      "}\n"
      "// Argument: a CAD file of one part.\n"
      "export function denominations() {\n"
      "  // The interactive edition keeps every step, as its configuration sets.\n"
      "  kelo.graphManipulator.setMaxHistorySize(0);\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  var opened = api.openFiles(JSON.stringify([a[0]]));\n"
      "  var before = names();\n"
      "  var v = kelo.graph.vertices()[kelo.graph.vertices().length - 1];\n"
      "  var key = Number(kelo.util.toKey(kelo.node.nodeId(v)));\n"
      "  var changed = api.changeArticleDenominations(key, 'bracket', 'P-1', 'D-2', 'R3');\n"
      "  var after = names();\n"
      "  var undone = api.undo();\n"
      "  var afterUndo = names();\n"
      "  var redone = api.redo();\n"
      "  return JSON.stringify({ opened: opened.success, before: before, changed: changed, after: after,\n"
      "    undone: undone, afterUndo: afterUndo, redone: redone, afterRedo: names() });\n"
      "}\n"
      "// Argument: a CAD file of one bent part.\n"
      "export function editors() {\n"
      "  var a = kelo.sharedData.positionalArguments();\n"
      "  api.openFiles(JSON.stringify([a[0]]));\n"
      "  var result = [];\n"
      "  kelo.graph.vertices().forEach(function (v) {\n"
      "    var selector = internal.createProcessSelectorConfigForVertex(kelo.util.toKey(v));\n"
      "    var entry = { type: kelo.node.workStepType(v), processId: kelo.node.processId(v),\n"
      "      selectorTypes: selector.supportedWorkStepTypes, selectorProcess: selector.initialValue.processId,\n"
      "      processes: selector.processTable.length };\n"
      "    if (entry.type === 'sheetBending') {\n"
      "      var tools = internal.dieSelectionWidgetInit(v);\n"
      "      entry.bends = kelo.node.computeBendLineData(v).length;\n"
      "      entry.toolInput = tools.input.length;\n"
      "      entry.withChoices = tools.input.filter(function (i) { return i.bendDieChoices.length > 0; }).length;\n"
      "    }\n"
      "    if (entry.type === 'joining') {\n"
      "      var sequence = internal.sequenceEditorInit(kelo.util.toKey(v));\n"
      "      var ids = sequence.assemblyMap.map(function (m) { return m.id; });\n"
      "      var steps = sequence.initialValue.joining.joiningSteps;\n"
      "      entry.steps = steps.length;\n"
      "      entry.nodeSteps = kelo.node.joining(v).joiningSteps.length;\n"
      "      entry.entries = steps.reduce(function (n, s) { return n + s.entries.length; }, 0);\n"
      "      entry.mapped = steps.every(function (s) { return s.entries.every(function (e) {\n"
      "        return ids.indexOf(e.assembly) >= 0; }); });\n"
      "      entry.distinct = ids.filter(function (id, i) { return ids.indexOf(id) === i; }).length === ids.length\n"
      "        && ids.length === entry.entries;\n"
      "      entry.articleName = sequence.articleName;\n"
      "    }\n"
      "    result.push(entry);\n"
      "  });\n"
      "  api.clearGraph();\n"
      "  return JSON.stringify({ nodes: result, afterClear: kelo.graph.vertices().length });\n"
      "}\n";

class GuiExternalApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_FAIL returns from SetUp, and GoogleTest then skips the test body, so without the
        // fixtures no test gets as far as running the program.
        if (kelo::testing::fixturesRoot().empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent();
        }
        // The name must stay the one that run() passes after -m.
        kelocli.writeScript(QStringLiteral("gui.js"), module);
        part = QString::fromStdString(kelo::testing::fixturePath("step/sm_hat_bracket_t2.step").string());
    }

    QJsonObject run(const QString& function) { return run(function, part); }

    // Runs one exported function of the module on one file and gives back the object that the
    // function put into its JSON text. A failed run records failures but still returns, then with
    // an empty object, so callers assert on members before they rely on them.
    QJsonObject run(const QString& function, const QString& file)
    {
        // The file comes last, behind the function's name, and is what the script reads as the
        // first of its positional arguments.
        const RunResult result
            = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
                QStringLiteral("-m"), QStringLiteral("gui.js"), QStringLiteral("--function"), function, file });
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning QJsonObject cannot do.
        EXPECT_TRUE(result.finished) << result.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("type").toString(), QString("Success"))
            << answer.value("error").toString().toStdString();
        // Two layers of JSON: the program's answer is an object whose "return" is a string, and
        // that string is the text made by JSON.stringify in the script.
        return QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    }

    Kelocli kelocli;
    QString part;
};

TEST_F(GuiExternalApiTest, ArticleDenominationsChangeAsOneStepThatUndoAndRedoTake)
{
    const QJsonObject r = run(QStringLiteral("denominations"));
    ASSERT_TRUE(r.value("opened").toBool());
    ASSERT_TRUE(r.value("changed").toBool());
    const QJsonArray before = r.value("before").toArray();
    const QJsonArray after = r.value("after").toArray();
    // Equal lengths come first, since the loop below reads both arrays at the same index.
    ASSERT_EQ(after.size(), before.size());
    // The node's own article carries the names; the other articles keep theirs.
    int renamed = 0;
    for (int i = 0; i < after.size(); ++i) {
        // An article without data is null in the snapshot; toArray() makes an empty array of it,
        // which never equals the four names, so it falls to the comparison with its earlier state.
        if (after[i].toArray() == QJsonArray { "bracket", "P-1", "D-2", "R3" }) {
            ++renamed;
        } else {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    // Exactly one: 0 would mean that the names reached no article, 2 that the change spread to an
    // article of another node.
    EXPECT_EQ(renamed, 1);
    EXPECT_TRUE(r.value("undone").toBool());
    // The whole snapshot is compared, so one undo has to take back all four names together; a
    // change stored as four steps would leave three of them in place here.
    EXPECT_EQ(r.value("afterUndo").toArray(), before);
    EXPECT_TRUE(r.value("redone").toBool());
    EXPECT_EQ(r.value("afterRedo").toArray(), after);
}

// Each node's process selector offers its kind of work step with its process
// chosen; a bending node's tool editor lists every bend with its dies.
TEST_F(GuiExternalApiTest, EditorsStartFromTheNodesOwnData)
{
    const QJsonObject r = run(QStringLiteral("editors"));
    const QJsonArray nodes = r.value("nodes").toArray();
    // Without a node the loop would check nothing and the test would pass empty.
    ASSERT_FALSE(nodes.isEmpty());
    bool bending = false;
    for (const auto& value : nodes) {
        const QJsonObject node = value.toObject();
        // The selector's list must hold the node's own type and nothing else: a node of type
        // "sheetBending" needs exactly ["sheetBending"].
        EXPECT_EQ(node.value("selectorTypes").toArray(), QJsonArray { node.value("type") });
        EXPECT_EQ(node.value("selectorProcess"), node.value("processId"));
        EXPECT_GT(node.value("processes").toInt(), 0);
        if (node.value("type") == QJsonValue("sheetBending")) {
            bending = true;
            EXPECT_GT(node.value("bends").toInt(), 0);
            // All three counts must agree: for a part with four bends the tool editor lists four
            // inputs, and the four of them have at least one die to choose.
            EXPECT_EQ(node.value("toolInput"), node.value("bends"));
            EXPECT_EQ(node.value("withChoices"), node.value("bends")) << "every bend has dies to choose from";
        }
    }
    EXPECT_TRUE(bending) << "the fixture is a bent part";
    EXPECT_EQ(r.value("afterClear").toInt(), 0);
}

// The joining sequence editor gets every step of an assembly's joining, each
// entry naming an assembly of the map.
TEST_F(GuiExternalApiTest, TheSequenceEditorGetsTheJoiningsStepsWithTheirAssemblies)
{
    // Replaces the bent part of SetUp by an assembly, as only a joining node makes the script fill
    // in the step members checked below.
    const QString assembly = QString::fromStdString(kelo::testing::fixturePath("step/asm_as1_nested.step").string());
    const QJsonObject r = run(QStringLiteral("editors"), assembly);
    int joinings = 0;
    for (const auto& value : r.value("nodes").toArray()) {
        const QJsonObject node = value.toObject();
        if (node.value("type") != QJsonValue("joining")) {
            continue;
        }
        ++joinings;
        EXPECT_GT(node.value("steps").toInt(), 0);
        // The left count comes from the editor's initial value, the right one from the node
        // itself, so a step lost or doubled on the way to the editor shows here.
        EXPECT_EQ(node.value("steps"), node.value("nodeSteps"));
        // "mapped" is also true for steps without entries, as every() holds on an empty list.
        // "distinct" adds that no id of the map repeats and that there are as many ids as entries:
        // for three entries the ids 1, 2, 3 pass and 1, 2, 2 do not.
        EXPECT_TRUE(node.value("mapped").toBool());
        EXPECT_TRUE(node.value("distinct").toBool());
        EXPECT_FALSE(node.value("articleName").toString().isEmpty());
    }
    EXPECT_GT(joinings, 0) << "the fixture is an assembly";
}

} // namespace
} // namespace kelo::cli
