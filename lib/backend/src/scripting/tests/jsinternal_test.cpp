// internal: the GUI data record is converted, which checks it, and handed on.
#include "scriptenginetesting.h"

#include <kelo/base/api/internal/guidata.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptengine.h>
#include <nkqtbase/future.h>

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// A complete graph representation with one node and one article; `change`
// edits it before it is sent.
QString emitScript(const QString& change)
{
    // The change is inserted after gd is complete and before the call, so it can use id, root and
    // gd or replace gd altogether. It stands outside the try, so a mistake in the change itself is
    // not reported as a conversion message. String() turns the undefined result into text, which
    // makes "undefined" the sign of success.
    return QStringLiteral(
        "var lists = ['pngs', 'inputAssemblies', 'outputAssemblies', 'defaultScenes', 'bendZoneScenes',"
        " 'lowerDieAffectZoneScenes', 'technicalDrawingScenes', 'tubeOutlineScenes', 'manufacturingStates',"
        " 'nodeTexts', 'articleTexts', 'articleCalcData', 'articleSignatureNodeData', 'nodeCalcData',"
        " 'nodeProblematicGeometryData', 'nodeForceSheetMetalPartData'];"
        "var resources = {}; lists.forEach(function (l) { resources[l] = []; });"
        "var id = {graphNodeId: 7}; var root = {graphNodeRootId: 1};"
        "var gd = {type: 'graphRep', content: {nodes: [{nodeId: id, rootId: root, sourceNodeIds: [],"
        " targetNodeIds: [], workStepType: 'sheet', processType: 'laserSheetCutting', processId: 'p',"
        " processName: 'P'}], articles: [{name: 'a', externalPartNumber: '', externalDrawingNumber: '',"
        " externalRevisionNumber: '', comment: '', multiplicity: 2, nodeId: id, rootId: root, nodeIds: [id]}],"
        " resources: resources, data: {projectName: 'proj'}, sourceMults: []}};"
        "%1;"
        "try { String(kelo.internal.emitGuiData(gd)) } catch (e) { e.message }")
        .arg(change);
}

// One text serves for every broken record: it names the argument but not the field that failed.
const QString conversionError = QStringLiteral(
    "Error converting script argument of type PrivateGuiData (argument 1 \"guiData\") for function \"emitGuiData\"");

class JsInternalTest : public ::testing::Test {
protected:
    JsInternalTest()
    {
        // No receiver object is given, so the lambda runs directly inside the emit, and a record
        // is already in the list when the script returns. Records are copied, so they can be
        // examined after the call.
        QObject::connect(&engine, &kelo::backend::ScriptEngineBase::guiData,
            [this](const kelo::api::internal::GuiData& data) { received.push_back(data); });
    }

    QString run(const QString& change) { return runText(engine, "i", emitScript(change)).returnValue.toString(); }

    MainScriptEngine engine { false, false, {}, std::nullopt };
    std::vector<kelo::api::internal::GuiData> received;
};

TEST_F(JsInternalTest, ACompleteRecordIsHandedOnAndGivesUndefined)
{
    EXPECT_EQ(run(""), "undefined");
    // Shows what a record may leave open: setupTime is absent, mass is null, and the unknown
    // member gd.extra is ignored.
    EXPECT_EQ(run("gd.content.resources.nodeCalcData = [{nodeId: id}];"
                  " gd.content.resources.articleSignatureNodeData = [{nodeId: id, material: 'S235', mass: null}];"
                  " gd.content.resources.manufacturingStates = [{nodeId: id, actualState: [{level: 'warn',"
                  " message: 'm'}], virtualState: []}]; gd.extra = 1"),
        "undefined");
    // Both runs append to the same list, so index 0 is the unchanged record and index 1 the
    // extended one. The size has to hold before either is accessed.
    ASSERT_EQ(received.size(), 2u);
    const auto& rep = std::get<0>(received[0]);
    ASSERT_EQ(rep.nodes.size(), 1u);
    EXPECT_EQ(rep.nodes[0].nodeId.graphNodeId, 7u);
    EXPECT_EQ(rep.articles[0].multiplicity, 2);
    EXPECT_EQ(rep.data.projectName, "proj");
    const auto& second = std::get<0>(received[1]);
    ASSERT_EQ(second.resources.nodeCalcData.size(), 1u);
    // An absent setupTime arrives as an empty optional, not as a zero.
    EXPECT_FALSE(second.resources.nodeCalcData[0].setupTime.has_value());
    EXPECT_EQ(second.resources.articleSignatureNodeData[0].material, "S235");
}

TEST_F(JsInternalTest, ABrokenRecordIsOneConversionErrorAndIsNotHandedOn)
{
    // Each row breaks one thing. The array around 'graphRep' would equal the text in a loose
    // JavaScript comparison but is refused. A resource list must be present even when it is empty,
    // and a plain object with _type and _referenceId does not pass for an assembly.
    const std::vector<const char*> changes {
        "gd.type = 'graphRepresentation'",
        "gd.type = ['graphRep']",
        "delete gd.content.resources.pngs",
        "gd.content.resources.articleSignatureNodeData = [{nodeId: id}]",
        "gd.content.nodes[0].processType = 'noSuchProcess'",
        "gd.content.resources.inputAssemblies = [{nodeId: id, assembly: {_type: 'x', _referenceId: 5}}]",
        "gd = 5",
    };
    for (const char* change : changes) {
        // The script builds gd anew on each run, so the changes do not add up and each error comes
        // from its own row.
        EXPECT_EQ(run(change), conversionError) << change;
    }
    // Some of the faults lie deep inside the record, yet no partial record is handed on.
    EXPECT_TRUE(received.empty());
}

// The node object's future of whether a part can be forced to a sheet-metal
// part goes into the record with its answer; a future of another type does
// not.
TEST_F(JsInternalTest, ACanForceFutureOfTheNodeObjectIsHandedOn)
{
    auto node = kelo::createGraphNode();
    node->workStep.type = kelo::cam::WorkStepType::userDefinedBase;
    node->processingState = kelo::GraphNodeProcessingState::Finished;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    graph->addVertex(node);
    // This signal brings the graph to the engine, so it must come before the script that reads
    // kelo.graph.vertices().
    emit engine.documentGraphChanged(graph);
    // The entry's id is the record's own 7 and is not taken from the graph node; only the future
    // is tied to that node.
    EXPECT_EQ(run("var f = kelo.node.asyncCanForceSheetMetalPart(kelo.graph.vertices()[0]);"
                  " gd.content.resources.nodeForceSheetMetalPartData = [{nodeId: id, canForceFuture: f}]"),
        "undefined");
    ASSERT_EQ(received.size(), 1u);
    const auto& entries = std::get<0>(received[0]).resources.nodeForceSheetMetalPartData;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].nodeId.graphNodeId, 7u);
    // The future may be absent in an entry, so it is checked before it is dereferenced.
    ASSERT_TRUE(entries[0].canForceFuture);
    // Computed at once without threads: a node without a body cannot be forced.
    ASSERT_TRUE(entries[0].canForceFuture->computedAtOnce());
    // The value is itself optional. Comparing with an optional that holds false tells the answer
    // "no" from having no answer.
    EXPECT_EQ(entries[0].canForceFuture->value(), std::optional<bool>(false));

    // This is a real future too, but its result is of another type. It fails like any other broken
    // field, and the count below stays at the one record from before.
    EXPECT_EQ(run("var a = kelo.node.asyncBendMeasurementScenes(kelo.graph.vertices()[0], 3);"
                  " gd.content.resources.nodeForceSheetMetalPartData = [{nodeId: id, canForceFuture: a}]"),
        conversionError);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
