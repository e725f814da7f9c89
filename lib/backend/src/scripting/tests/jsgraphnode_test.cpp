// kelo.node as scripts see it: identities, quantities, processes, node data
// and work-step data of the nodes of a graph, and the errors of bad handles.
#include "jsgraphnode.h"
#include "scriptenginetesting.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstep.h>
#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkgeo/d3/assembly.h>

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kelo::ScriptResult;
using kelo::cam::WorkStepType;
using kelo::testing::runText;

namespace {

// Matches by substring, so a caller can pass a fragment of the message; a hit in one captured line
// is enough, and an empty capture gives false.
bool logged(const kelo::testing::LogCapture& log, const std::string& text)
{
    for (const auto& line : log.lines()) {
        if (line.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Gives a finished node with its type set and nothing else filled in. Tests add the data they need
// before or after the node joins a graph, which works because the pointer is not const here.
std::shared_ptr<kelo::GraphNode> node(WorkStepType type)
{
    auto n = kelo::createGraphNode();
    n->workStep.type = type;
    n->processingState = kelo::GraphNodeProcessingState::Finished;
    return n;
}

// Fixture around one engine and one graph of ten nodes. SetUp hands the graph to the engine; a
// test then sends script text through text() or error(), both of which go through run(), and
// compares the answer as a string. GoogleTest builds a new fixture object for each test, so a
// graph or table emitted in one test does not reach the next.
class JsGraphNodeTest : public ::testing::Test {
protected:
    // 0 sheet, 1 sheetCutting (initial) -> 2 import (multiplicity 3, arc with two
    // individual sources), 3 packaging, 4 transform, 5 joining, 6 sheetBending,
    // 7 tubeCutting, 8 tube, 9 flat sheetCutting.
    void SetUp() override
    {
        // The order of the addVertex calls fixes the indices 0 to 9 that the tests use as vs[0] to
        // vs[9]. A node put in between would shift the later ones, and also the vertex numbers
        // expected in the error texts.
        auto graph = std::make_shared<kelo::DocumentGraph>();

        auto sheet = node(WorkStepType::sheet);
        // A tie at the third decimal: the thickness is answered as 2.001. Together with the 2.0004
        // of the next node, answered as 2, it covers both directions of the rounding.
        sheet->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> { 2.0005 };
        sheet->workStepSpecificData = kelo::WorkStepSpecificContent<WorkStepType::sheet> { { { "S1", "S2" } } };
        // Sets the type of the node itself, not attributes.processType. That is why processType
        // answers sheet for vertex 0 while forcedProcessType answers false.
        sheet->processType = kelo::ProcessType::sheet;
        sheet->processId = "sheetId";
        graph->addVertex(sheet);

        auto cutting = node(WorkStepType::sheetCutting);
        cutting->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 2.0004 };
        // No other node here carries initial attributes. Vertex 1 therefore answers true for
        // isInitial and flipSide, while vertex 0 stands for the absent case, with false for the
        // first and undefined for the second.
        cutting->initialAttributes = kelo::InitialGraphNodeAttributes { { true, true, WorkStepType::undefined } };
        cutting->userData.insert("a", 1);
        cutting->deducedData.insert("d", "x");
        cutting->articleAttributes = std::make_shared<const kelo::ArticleAttributes>(
            kelo::ArticleAttributes { kelo::UserData { { "note", "n" } } });
        kelo::cam::error::Map<kelo::cam::laser::ReplyStateIndicator, kelo::cam::laser::ReplyStateContent> laser;
        // Set without content, in contrast to the next indicator with its faces 3 and 7. Scripts
        // see the first as an empty list and the second as an object holding
        // unassignedFaceDescriptors.
        laser.set(kelo::cam::laser::ReplyStateIndicator::multipleOuterContours);
        laser.set(kelo::cam::laser::ReplyStateIndicator::undetectedFeatures, { { 3, 7 } });
        cutting->stepReplyStateIndicators(0).member<WorkStepType::sheetCutting>() = laser;
        graph->addVertex(cutting);

        auto imported = node(WorkStepType::userDefinedBase);
        imported->importAttributes = kelo::ImportGraphNodeAttributes { 3 };
        // This field in attributes is what makes forcedProcessType answer true for vertex 2.
        imported->attributes.processType = kelo::ProcessType::laserSheetCutting;
        graph->addVertex(imported);

        auto packaging = node(WorkStepType::packaging);
        packaging->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::packaging> { 2, { 1.5, 2.5 } };
        graph->addVertex(packaging);

        auto transform = node(WorkStepType::transform);
        kelo::cam::CommandContent<kelo::cam::CommandType::setColor> setColor;
        // The path {0, 2} and the face 5 are distinct numbers, so the JSON expected in the
        // commands check shows which value landed in which field.
        setColor.entities.push_back(kelo::GeometryEntity { { { 0, 2 } }, nkgeo::d3::FaceDescriptor { 5 } });
        setColor.color = nkgeo::Vector3d { 1.0, 0.0, 0.5 };
        transform->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::transform> { { setColor } };
        graph->addVertex(transform);

        auto joining = node(WorkStepType::joining);
        kelo::cam::joining::JoiningStep step;
        step.comment = "first";
        joined = nkgeo::d3::Assembly::create();
        // One assembly at both ends with an empty pointer between them: the list keeps all three
        // places, and the outer two must come back under one reference id.
        step.entries = { joined, nullptr, joined };
        joining->workStepSpecificData
            = kelo::WorkStepSpecificContent<WorkStepType::joining> { kelo::cam::joining::Joining { { step } } };
        graph->addVertex(joining);

        // This node gets neither twoDimInput nor bend graphs. The failure test relies on that:
        // asking vertex 6 for bend data or flange lengths has to end in the error about the absent
        // sheet thickness.
        auto bending = node(WorkStepType::sheetBending);
        kelo::DieChoiceMapEntry entry;
        entry.bendDescriptor = 1;
        entry.bendDieChoice.upperDieGroupId = "U";
        entry.bendDieChoice.lowerDieGroupId = "L";
        entry.bendDieChoice.thickness = 2.0;
        // Scripts find this radius one level deeper than the other choices, under
        // bendDieChoice.baseClass.
        entry.bendDieChoice.innerRadius = 2.4;
        entry.bendDieChoice.sharpDeduction = 0.5;
        bending->workStepSpecificData
            = kelo::WorkStepSpecificContent<WorkStepType::sheetBending> { kelo::DieChoiceMap { entry } };
        graph->addVertex(bending);

        auto tubeCutting = node(WorkStepType::tubeCutting);
        // The wall thickness is given here and not in the profile, yet it appears twice in the
        // answers: as sheetThickness and as the thickness inside tubeProfileGeometry.
        tubeCutting->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 1.5 };
        kelo::cam::WorkStepDataContent<WorkStepType::tubeCutting> cut;
        cut.extrusionLength = 300.0;
        // The two sides differ so that a swap would show: 40 is read back as dimY and 20 as dimZ.
        cut.profile = kelo::cam::RectangularShape { 40.0, 20.0 };
        tubeCutting->workStep.content = cut;
        graph->addVertex(tubeCutting);

        auto tube = node(WorkStepType::tube);
        kelo::cam::TubeNestingResult nesting;
        nesting.inputLength = 6000.0;
        // One placement used four times. The default coordinate system is read back as origin
        // 0,0,0 with the identity matrix.
        nesting.nestings.push_back({ { nkgeo::CoordinateSystem3d {} }, 4 });
        tube->workStep.content = kelo::cam::WorkStepDataContent<WorkStepType::tube> { nesting };
        graph->addVertex(tube);

        auto flat = node(WorkStepType::sheetCutting);
        flat->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 1.0 };
        // A representation that exists but holds no bend lines. It makes computeBendLineData
        // answer an empty list for vertex 9, whereas vertex 5, which has no representation,
        // answers undefined.
        flat->workStep.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
        graph->addVertex(flat);

        // The two empty entries are two sources on one arc. With the import multiplicity 3 of
        // vertex 2, vertex 1 comes to 3 * 2 = 6.
        graph->addArc(1, 2, kelo::ArcData { { {}, {} } });
        // Kept so that tests can copy the graph and emit a changed or merely new one.
        current = graph;
        emit engine.documentGraphChanged(current);
    }

    // Wraps the body in a function of its own, so the body must use return to give an answer. Its
    // variables end with the call; a value needed in a later run has to travel as JSON text pasted
    // into the next body.
    ScriptResult run(const QString& body)
    {
        return runText(engine, "t",
            QStringLiteral("(function () { var n = kelo.node; var vs = kelo.graph.vertices();") + body
                + QStringLiteral("})()"));
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    // After a script error the test is marked as failed but goes on, and the comparison in the
    // caller fails too, with the script's error text already printed.
    std::string text(const QString& body)
    {
        const auto result = run(body);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toString().toStdString();
    }
    // The counterpart of text(): a script that succeeds fails the test here, and the body is
    // printed to tell which call it was. Callers search the returned text for a part of it.
    std::string error(const QString& body)
    {
        const auto result = run(body);
        EXPECT_EQ(result.type, ScriptResult::Type::Error) << body.toStdString();
        return result.error.toStdString();
    }

    // The first flag is false, which selects single-thread mode, so the asynchronous methods are
    // read here without pool threads.
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    std::shared_ptr<const kelo::DocumentGraph> current;
    std::shared_ptr<const nkgeo::d3::Assembly> joined;
};

// Compares the documentation of the module "node" with Qt's meta-object, names and order alike. A
// method that is added, renamed or moved has to change in both places.
TEST(JsGraphNodeDocs, EveryDocumentedMethodIsThereInItsOrder)
{
    std::vector<std::string> documented;
    for (const auto& module : kelo::backend::scriptApiModuleDocs()) {
        if (module.path == "node") {
            for (const auto& function : module.functions) {
                documented.push_back(function.name);
            }
        }
    }
    std::vector<std::string> invokable;
    const QMetaObject& meta = kelo::backend::JsGraphNode::staticMetaObject;
    // Starting at methodOffset leaves out what is inherited from QObject, such as deleteLater.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        // Signals and slots are listed in the meta-object too; this keeps the plain invokable
        // methods.
        if (meta.method(i).methodType() == QMetaMethod::Method) {
            invokable.push_back(meta.method(i).name().toStdString());
        }
    }
    // The fixed count also rules out that the next comparison passes with two empty lists. It has
    // to be raised or lowered together with the API.
    EXPECT_EQ(invokable.size(), 42u);
    EXPECT_EQ(documented, invokable);
}

TEST_F(JsGraphNodeTest, IdsLeadBackToTheirVertices)
{
    // Handles are plain objects, so the vertex found again is compared as JSON text and not by
    // identity. The id 4000000000 lies beyond the signed 32-bit range; it still converts and
    // simply finds no vertex, which gives undefined and no error.
    EXPECT_EQ(text("var id = n.nodeId(vs[2]); var root = n.rootId(vs[2]);"
                   "return [Object.keys(id).join(), Object.keys(root).join(), n.vertexFromNodeId(id).vertex,"
                   " n.vertexFromRootId(root).vertex, JSON.stringify(n.vertexFromNodeId(id)) === JSON.stringify(vs[2]),"
                   " n.vertexFromNodeId({ graphNodeId: 4000000000 }) === undefined].join();"),
        "graphNodeId,graphNodeRootId,2,2,true,true");
    // A bare number is not an id object. This fails while the argument is converted, and the text
    // names the type, the position and the parameter.
    EXPECT_NE(error("return n.vertexFromNodeId(3);")
                  .find("Error converting script argument of type GraphNodeId (argument 1 \"nodeId\" is a number) for "
                        "function \"vertexFromNodeId\""),
        std::string::npos);

    // After a change the old node id names nothing, the root id the new vertex.
    const auto oldId = text("return JSON.stringify([n.nodeId(vs[2]), n.rootId(vs[2])]);");
    // The copy leaves current as it was. Index 2 receives a clone, which has a new node id but the
    // same root id, and the two lookups below tell exactly these apart.
    auto next = std::make_shared<kelo::DocumentGraph>(*current);
    (*next)[2] = kelo::cloneGraphNode(*(*current)[2]);
    emit engine.documentGraphChanged(next);
    EXPECT_EQ(text(QString::fromStdString("var ids = " + oldId
                  + "; return [n.vertexFromNodeId(ids[0]) === undefined, n.vertexFromRootId(ids[1]).vertex].join();")),
        "true,2");
}

TEST_F(JsGraphNodeTest, AttributesOfEachKindOfNode)
{
    // Vertex 1 is made twice per piece of vertex 2: 2 sources times 3 gives 6. importMultiplicity
    // answers for the import node alone and is undefined elsewhere.
    EXPECT_EQ(text("return [n.multiplicity(vs[1]), n.multiplicity(vs[2]), n.importMultiplicity(vs[2]),"
                   " n.importMultiplicity(vs[1]) === undefined, n.isImport(vs[2]), n.isImport(vs[1])].join();"),
        "6,3,3,true,true,false");
    EXPECT_EQ(
        text("return [n.processId(vs[0]), n.processType(vs[0]), n.workStepType(vs[3]), n.forcedProcessType(vs[2]),"
             " n.forcedProcessType(vs[0])].join();"),
        "sheetId,sheet,packaging,true,false");
    // The thickness keeps three decimals; 2.0005 rounds away from zero.
    EXPECT_EQ(
        text(
            "return [n.sheetThickness(vs[0]), n.sheetThickness(vs[1]), n.sheetThickness(vs[3]) === undefined].join();"),
        "2.001,2,true");
    // Writing u.a = 5 changes the script's own object; a second call to userData still reads 1
    // from the node. A node without article attributes answers an object with empty userData, not
    // undefined.
    EXPECT_EQ(text("var u = n.userData(vs[1]); u.a = 5; return [n.userData(vs[1]).a, n.deducedData(vs[1]).d,"
                   " n.articleAttributes(vs[1]).userData.note, JSON.stringify(n.articleAttributes(vs[0]))].join();"),
        "1,x,n,{\"userData\":{}}");
    EXPECT_EQ(text("return [n.isInitial(vs[1]), n.flipSide(vs[1]), n.bendCorrection(vs[1]) === undefined,"
                   " n.flipSide(vs[0]) === undefined, n.isInitial(vs[0])].join();"),
        "true,true,true,true,false");
    // JSON.stringify prints an undefined array element as null, so null in the expected text
    // stands for a node type that has no such answer.
    EXPECT_EQ(text("return JSON.stringify([n.packagingContainerWeights(vs[3]), n.packagingContainerWeights(vs[0]),"
                   " n.sheetFilter(vs[0]), n.sheetFilter(vs[1])]);"),
        "[[1.5,2.5],null,{\"ids\":[\"S1\",\"S2\"]},null]");
    // The same assembly twice gets one handle; an empty one the id -1.
    EXPECT_EQ(text("var e = n.joining(vs[5]).joiningSteps[0].entries.map(function (x) { return x.assembly; });"
                   " return [Object.keys(n.joining(vs[5]).joiningSteps[0]).sort().join('+'), e.length,"
                   " e[0]._referenceId === e[2]._referenceId, e[0]._referenceId > 0, e[1]._referenceId,"
                   " n.joining(vs[0]) === undefined].join();"),
        "comment+entries,3,true,true,-1,true");
    // The comparison is on text, so the order of keys counts as well; they come out alphabetically
    // at each level.
    EXPECT_EQ(text("return JSON.stringify([n.tubeProfileGeometry(vs[7]), n.profileExtrusionLength(vs[7]),"
                   " n.sheetThickness(vs[7]), n.tubeNestingResult(vs[8]), n.layered(vs[7]) !== undefined]);"),
        "[{\"content\":{\"dimY\":40,\"dimZ\":20,\"thickness\":1.5},\"type\":\"rectangular\"},300,1.5,"
        "{\"inputLength\":6000,\"nestings\":[{\"multiplicity\":4,\"transformations\":[{\"origin\":{\"entries\":"
        "[0,0,0]},\"unitaryMatrix\":{\"entries\":[1,0,0,0,1,0,0,0,1]}}]}]},true]");
    // A flat part has no bends: an empty list, not undefined.
    EXPECT_EQ(text("return JSON.stringify([n.computeBendLineData(vs[9]), n.twoDimRep(vs[9])._referenceId > 0]);"),
        "[[],true]");
    // SetUp gives the entry no type, and it is read back as "database".
    EXPECT_EQ(text("var d = n.dieChoiceMap(vs[6])[0]; return [d.bendDescriptor, d.bendDieChoice.upperDieGroupId,"
                   " d.bendDieChoice.baseClass.innerRadius, d.bendDieChoice.sharpDeduction, d.bendDieChoice.type,"
                   " n.dieChoiceMap(vs[0]) === undefined].join();"),
        "1,U,2.4,0.5,database,true");
    // Commands, like the face descriptors inside them, are written as a pair of content and type,
    // so a script can branch on type before it reads content.
    EXPECT_EQ(text("return JSON.stringify(n.commands(vs[4]));"),
        "[{\"content\":{\"color\":{\"entries\":[1,0,0.5]},\"entities\":[{\"assemblyPath\":{\"indices\":[0,2]},"
        "\"descriptor\":{\"content\":{\"value\":5},\"type\":\"face\"}}]},\"type\":\"setColor\"}]");
}

TEST_F(JsGraphNodeTest, ReplyStatesAndProblematicGeometries)
{
    // The outer key is the work step type whose indicators follow, which here comes from the
    // member that SetUp filled.
    EXPECT_EQ(text("return JSON.stringify(n.camReplyStateIndicators(vs[1]));"),
        "{\"sheetCutting\":{\"replyStateIndicators\":{\"multipleOuterContours\":[],"
        "\"undetectedFeatures\":{\"unassignedFaceDescriptors\":[3,7]}}}}");
    // Without indicators the answer is an empty object, so scripts can look up a key without
    // testing for undefined first.
    EXPECT_EQ(text("return JSON.stringify(n.camReplyStateIndicators(vs[0]));"), "{}");
    EXPECT_EQ(
        text("return [n.hasProblematicGeometries(vs[1]), n.hasProblematicGeometries(vs[0])].join();"), "true,false");
}

TEST_F(JsGraphNodeTest, FailuresEndAsScriptErrorsWithTheirTexts)
{
    // The texts are pinned as they stand. The name before the colon may be that of another method:
    // flipSide(bad) is reported as node.isInitial(), prismBodyCamera(bad) as
    // node.prismNestingImpl(). Cases that use vs[0], vs[1] or vs[6] pass a valid handle to a node
    // that lacks the data asked for.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        { "n.nodeId(bad)", "node.nodeId(): Invalid Vertex." },
        { "n.multiplicity(bad)", "node.multiplicity(): Invalid Vertex." },
        { "n.flipSide(bad)", "node.isInitial(): Invalid Vertex." },
        { "n.dieChoiceMap(bad)", "node.dieChoiceMap(): Invalid VertexId." },
        { "n.sheetFilter(bad)", "node.shetIdFilter(): Invalid VertexId." },
        { "n.allowedProcessIds(bad)", "node.allowedProcesses(): Invalid Vertex." },
        { "n.layered(bad)", "node.layered(): Vertex invalid" },
        { "n.prismBodyCamera(bad)", "node.prismNestingImpl(): Invalid Vertex." },
        { "n.camReplyStateIndicators(bad)", "node.camReplyStateIndicators(): Invalid Vertex." },
        { "n.asyncCanForceSheetMetalPart(bad)", "node.canForceSheetMetalPart(): Invalid Vertex." },
        { "n.dump(vs[0])", "node.dump(): Must not be called in release version." },
        { "n.commands(vs[0])", "node.commands(): Node is not of type transform" },
        { "n.profileExtrusionLength(vs[6])",
            "node.profileExtrusionLength(): Vertex has no associated profile extrusion depth" },
        { "n.computeBendLineFlangeLengths(vs[1])",
            "node.computeBendLineFlangeLengths(): GraphNode for vertex 1 is not of type sheetBending." },
        // Both read the thickness, and name it by the same text.
        { "n.computeBendLineFlangeLengths(vs[6])",
            "node.computeBendLineData(): GraphNode for vertex 6 does not provide sheet thickness." },
        { "n.computeBendLineData(vs[6])",
            "node.computeBendLineData(): GraphNode for vertex 6 does not provide sheet thickness." },
    };
    // Each call runs as a script of its own. With ten nodes, bad names vertex 10 but carries the
    // right documentGraph, so the index alone makes it invalid.
    for (const auto& c : cases) {
        // One past the last vertex: invalid although the graph is right.
        const auto message = error(QStringLiteral("var bad = { vertex: vs.length, documentGraph: vs[0].documentGraph };"
                                                  " return %1;")
                                       .arg(QString::fromLatin1(c.call)));
        // Searches for the text instead of comparing the whole message, since the engine may put
        // more around it.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.call << ": " << message;
    }
    // A handle of an earlier graph is refused although its index is in range.
    const auto kept = text("return JSON.stringify(vs[0]);");
    // The new graph has equal content but is another object, which is enough to make the kept
    // handle of vertex 0 invalid.
    emit engine.documentGraphChanged(std::make_shared<const kelo::DocumentGraph>(*current));
    EXPECT_NE(error(QString::fromStdString("return n.workStepType(" + kept + ");"))
                  .find("node.workStepType(): Invalid Vertex."),
        std::string::npos);
    // run() fetches the vertices anew, so vs[0] is valid again after the change of graph. What
    // fails is 'bogus', which names no work step type and is refused while the list is converted.
    EXPECT_NE(error("return n.checkWorkStepAvailability(vs[0], ['sheet', 'bogus']);")
                  .find("for function \"checkWorkStepAvailability\""),
        std::string::npos);
    // Absent answers are no failures.
    EXPECT_EQ(text("return [n.tubeProfileGeometry(vs[6]), n.layered(vs[0]), n.tubeNestingResult(vs[0]),"
                   " n.twoDimRep(vs[5]), n.assembly(vs[5]), n.computeBendLineData(vs[5]),"
                   " n.twoDimRepTransformation(vs[5]), n.prismBodyCamera(vs[0])]"
                   ".every(function (x) { return x === undefined; });"),
        "true");
}

TEST_F(JsGraphNodeTest, AStoredBendGraphFailureEndsAsAScriptError)
{
    // A bend graph without its part cannot be derived: the failure is kept by
    // the deduction graph and raised to every reader.
    nkcad::bendgraph::BendGraph broken;
    const auto a = broken.addVertex();
    const auto b = broken.addVertex();
    nkcad::bendgraph::Bend bend;
    // Outer radius 3 and bend angle 1, so each flange length expected at the end is 3 * tan(0.5),
    // about 1.639. The numbers are not interchangeable with those of
    // ABendWithoutItsLineIsListedUnderNoBend, whose graph also has no part but is read without an
    // error.
    bend.data = nkcad::bendgraph::BendDataStandard(3.0, 1.0, {}, 0.5);
    bend.vertexBendData[0].vertex = a;
    bend.vertexBendData[1].vertex = b;
    broken.addParallelEdge(a, b, bend);

    auto bending = node(WorkStepType::sheetBending);
    // The thickness has to be there: the error for an absent one also begins with
    // "node.computeBendLineData(): ", and the check below, which looks for that beginning, could
    // not tell the two failures apart.
    bending->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 2.0 };
    bending->workStep.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
    bending->workStep.internalDetails.bendGraph = std::make_shared<const nkcad::bendgraph::BendGraph>(broken);
    // Building the deduction graph does not throw here; the failure comes out when
    // computeBendLineData reads it.
    bending->workStep.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(broken, false);
    auto graph = std::make_shared<kelo::DocumentGraph>();
    graph->addVertex(bending);
    emit engine.documentGraphChanged(graph);

    EXPECT_NE(error("return n.computeBendLineData(vs[0]);").find("node.computeBendLineData(): "), std::string::npos);
    // The engine goes on working after the failure; the flange lengths only
    // need the constructed graph: one bend, both flanges empty, so both
    // lengths are the setback r tan(a / 2).
    EXPECT_EQ(text("var f = n.computeBendLineFlangeLengths(vs[0])[0]; return [f.bendDescriptor,"
                   " Math.abs(f.flangeLengthLhs - 3 * Math.tan(0.5)) < 1e-12, f.flangeLengthLhs === "
                   "f.flangeLengthRhs].join();"),
        "0,true,true");
}

TEST_F(JsGraphNodeTest, ShadowFutures)
{
    // An assembly without bodies casts no shadow; the future still completes.
    EXPECT_EQ(
        text("var a = n.joining(vs[5]).joiningSteps[0].entries[0].assembly;"
             " var f = kelo.geo.util.asyncShadow(a, { eye: { entries: [0, 0, 0] }, center: { entries: [0, 0, 1] },"
             " up: { entries: [1, 0, 0] } });"
             " return Object.keys(f).sort().join() + ' ' + JSON.stringify(kelo.util.getFutureResult(f));"),
        "_referenceId,_type {\"path\":[]}");
    // The camera lacks center and up. It is refused as an argument of asyncShadow, so no future is
    // handed out.
    EXPECT_NE(error("var a = n.joining(vs[5]).joiningSteps[0].entries[0].assembly;"
                    " return kelo.geo.util.asyncShadow(a, { eye: { entries: [0, 0, 0] } });")
                  .find("for function \"asyncShadow\""),
        std::string::npos);
    // The object has the two keys of a future handle, but its values were made up. It must end as
    // a script error that names getFutureResult.
    EXPECT_NE(error("return kelo.util.getFutureResult({ _type: 'x', _referenceId: 3 });").find("getFutureResult"),
        std::string::npos);
}

TEST_F(JsGraphNodeTest, ABendWithoutItsLineIsListedUnderNoBend)
{
    // One bend, but a flat pattern that lost its bend lines: the entry keeps
    // its place with zeros and the descriptor that names no bend, the same
    // value the flange lengths give a bend they cannot describe.
    nkcad::bendgraph::BendGraph graph;
    const auto a = graph.addVertex();
    const auto b = graph.addVertex();
    nkcad::bendgraph::Bend bend;
    // Outer radius 3.5 and angle -1.5. With the thickness 2.0 set below, the inner radius is 3.5 -
    // 2.0 = 1.5, and the negative sign of the angle is kept in the answer.
    bend.data = nkcad::bendgraph::BendDataStandard(3.5, -1.5, {}, 0.0);
    bend.vertexBendData[0].vertex = a;
    bend.vertexBendData[1].vertex = b;
    graph.addParallelEdge(a, b, bend);
    auto bending = node(WorkStepType::sheetBending);
    bending->workStep.twoDimInput = kelo::cam::WorkStep::TwoDimInput { nullptr, 2.0 };
    bending->workStep.twoDimRep = std::make_shared<const kelo::cam::TwoDimRepresentation>();
    bending->workStep.internalDetails.bendGraph = std::make_shared<const nkcad::bendgraph::BendGraph>(graph);
    bending->workStep.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(graph, false);
    auto documentGraph = std::make_shared<kelo::DocumentGraph>();
    documentGraph->addVertex(bending);
    emit engine.documentGraphChanged(documentGraph);
    // The place in the list is kept, so a script must test for bendDescriptor -1 before it uses
    // the zeros as measurements.
    EXPECT_EQ(text("return JSON.stringify(n.computeBendLineData(vs[0]));"),
        "[{\"bendAngle\":0,\"bendDescriptor\":-1,\"constructedInnerRadius\":0,"
        "\"resultingInnerRadius\":0,\"segments\":[]}]");
    // With its line the bend is described: inner radii from the outer radius
    // less the thickness.
    auto flat = std::make_shared<kelo::cam::TwoDimRepresentation>();
    // One path for the one bend, made of a single segment, which gives the segments.length of 1
    // expected below.
    flat->bendLines.push_back(nkgeo::d2::Path { nkgeo::d2::Segment({ 0.0, 0.0 }, { 0.0, 10.0 }) });
    // Works on a clone, so the node already handed to the engine keeps its empty representation.
    auto described = kelo::cloneGraphNode(*bending);
    described->workStep.twoDimRep = flat;
    (*documentGraph)[0] = described;
    // Emits a fresh graph object; run() then fetches handles that belong to it.
    emit engine.documentGraphChanged(std::make_shared<const kelo::DocumentGraph>(*documentGraph));
    EXPECT_EQ(text("var b = n.computeBendLineData(vs[0])[0]; return [b.bendDescriptor, b.constructedInnerRadius,"
                   " b.resultingInnerRadius, b.bendAngle, b.segments.length].join();"),
        "0,1.5,1.5,-1.5,1");
}

TEST_F(JsGraphNodeTest, AllowedProcessesComeFromTheTableAProcessChangeChecks)
{
    // Without external or internal tables the built-in table applies; a sheet
    // node can only stay a sheet.
    kelo::testing::LogCapture log;
    // The capture is created before this call because the log lines checked next are written while
    // the script runs.
    EXPECT_EQ(text("return n.allowedProcessIds(vs[0]).join();"), "sheetId");
    EXPECT_TRUE(logged(log, "kelo.node.allowedProcessIds(): function is deprecated."));

    // An external table wins over the internal one.
    kelo::ProcessRow root { "m", "", kelo::ProcessType::manufacturing, "M", "", true, true, "" };
    // The second field names the row above in the tree: myBlank points to raw, which is present,
    // and so the table is consistent.
    kelo::ProcessRow raw { "raw", "", kelo::ProcessType::semiManufactured, "R", "", true, true, "" };
    kelo::ProcessRow own { "myBlank", "raw", kelo::ProcessType::sheet, "B", "", true, true, "" };
    emit engine.externalTablesChanged({ kelo::rowapi::AnyTable(kelo::ProcessRows { root, raw, own }) });
    // Sent after the external table, so the answer myBlank also shows that the kind of table
    // decides and not the order of arrival.
    emit engine.internalTablesChanged({ kelo::defaultTable(kelo::rowapi::Type::process) });
    EXPECT_EQ(text("return n.allowedProcessIds(vs[0]).join();"), "myBlank");

    // An inconsistent table gives none, and says so in the log.
    kelo::ProcessRow orphan { "o", "nowhere", kelo::ProcessType::sheet, "O", "", true, true, "" };
    // The row points to "nowhere", which no row is called. The internal table sent before is still
    // set, yet it does not step in: the answer is an empty list.
    emit engine.externalTablesChanged({ kelo::rowapi::AnyTable(kelo::ProcessRows { orphan }) });
    EXPECT_EQ(text("return n.allowedProcessIds(vs[0]).length;"), "0");
    // The two blanks after the colon belong to the logged text; the search is literal.
    EXPECT_TRUE(logged(log, "allowedProcesses():  Process table inconsistent."));
}

TEST_F(JsGraphNodeTest, WorkStepAvailabilityKeepsTheRequestOrder)
{
    // An empty request sets no restriction, and a sheet node then offers nothing but sheet.
    EXPECT_EQ(text("return n.checkWorkStepAvailability(vs[0], []).join();"), "sheet");
    // The answer is the request with the unavailable types taken out: 'undefined' drops, and the
    // repeated 'transform' stays twice. Scripts can rely on the order but have to remove
    // duplicates themselves.
    EXPECT_EQ(text("return n.checkWorkStepAvailability(vs[4], ['transform', 'undefined', 'transform']).join();"),
        "transform,transform");
    // Only userDefinedBase nodes can be forced; an invalid vertex still gets a
    // future that says no.
    EXPECT_EQ(text("var f = n.asyncCanForceSheetMetalPart(vs[0]); return Object.keys(f).sort().join() + ' '"
                   " + kelo.util.getFutureResult(f);"),
        "_referenceId,_type false");
}

} // namespace
