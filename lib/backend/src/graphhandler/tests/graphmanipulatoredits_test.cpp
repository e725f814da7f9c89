// graphManipulator edits that succeed, on the main engine with handler
// editors: const assemblies added as nodes, the flags of initial nodes, the
// thickness checks, multiplicity changes with their checks, structural
// edits, work-step data, article attributes and process changes.

#include "scriptedjob.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/documentgraph/graphqueries.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace kelo::testing {
namespace {

using cam::WorkStepType;

// Builds a closed 20 by 20 outline that serves as the drawing of the sheet-cutting part. Returned
// as const, so that nodes can share it without one changing it for another.
std::shared_ptr<const cam::TwoDimRepresentation> square()
{
    using nkgeo::d2::Segment;
    const nkgeo::Point2d a(0, 0), b(20, 0), c(20, 20), d(0, 20);
    auto rep = std::make_shared<cam::TwoDimRepresentation>();
    // Each segment starts where the one before ends and the last returns to a, so that the path
    // closes. The empty braces leave the entry's second member empty: the square has nothing
    // inside it.
    rep->innerOuterPolygons.push_back(
        { nkgeo::d2::Polygon(nkgeo::d2::Path({ Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) })), {} });
    return rep;
}

// Marks the node it is given, not a copy, and hands the same pointer back, so that the call can
// wrap partNode() in place.
std::shared_ptr<GraphNode> finished(std::shared_ptr<GraphNode> node)
{
    node->processingState = GraphNodeProcessingState::Finished;
    return node;
}

// Tests call installJob(), change the graph through edit() and then read the result twice: in the
// script, by what n and g report, and in C++, from job.current through ofType() and holdsType().
// The test of const assemblies skips installJob(), as it brings its own drawing.
class GraphManipulatorEdits : public ::testing::Test {
protected:
    // A sheet -> a sheet-cutting part (initial, imported, from a drawing); a
    // bought part (initial, imported twice); a user-defined step. Node order
    // may change with every edit: scripts find the nodes by their types.
    void installJob()
    {
        auto graph = std::make_shared<DocumentGraph>();
        auto sheet = finished(partNode(WorkStepType::sheet));
        sheet->workStepSpecificData = WorkStepSpecificContent<WorkStepType::sheet> {};
        graph->addVertex(sheet);
        auto cutting = finished(partNode(WorkStepType::sheetCutting));
        cutting->workStep.twoDimInput = cam::WorkStep::TwoDimInput { square(), 2. };
        // Both flag edits and the thickness edit ask for these attributes. Nodes without them are
        // refused.
        cutting->initialAttributes = InitialGraphNodeAttributes {};
        // The multiplicities differ, 1 here and 2 for the bought part, so that a count read from
        // the wrong node shows.
        cutting->importAttributes = ImportGraphNodeAttributes { 1 };
        graph->addVertex(cutting);
        auto bought = finished(partNode(WorkStepType::userDefinedBase));
        bought->initialAttributes = InitialGraphNodeAttributes {};
        bought->importAttributes = ImportGraphNodeAttributes { 2 };
        graph->addVertex(bought);
        // Neither initial nor imported: the tests use this node for the edits that must be
        // refused.
        graph->addVertex(finished(partNode(WorkStepType::userDefined)));
        // Relies on the order of the addVertex() calls: 0 is the sheet and 1 the part cut from it.
        // The bought part (2) and the user-defined step (3) stay unconnected, which the deletion
        // test needs.
        graph->addArc(0, 1);
        // Added as a project, so that the manipulator edits it.
        job.install(graph);
        // The script adds the serialized form of the very graph it runs on. The count of 4 shows
        // that the nodes are there once afterwards; had they joined the installed ones, it would
        // be 8.
        ASSERT_EQ(job.text("return m.add([{ type: 'documentGraph', content: { data: g.serialize(), id: 'job' } }])[0]"
                           ".status + '|' + g.vertices().length;"),
            "success|4");
    }
    // Runs `body` with at(type), the vertex of the job's node of that type
    // in the graph as it is now.
    std::string edit(const QString& body)
    {
        // The helper goes in front of the body as plain script text. It searches anew on each
        // call, so at() stays right after an edit has renumbered the nodes, while a vertex kept in
        // a variable may not. Without a match it gives undefined.
        return job.text(QStringLiteral("var at = function (type) { return g.vertices().filter(function (v) { return "
                                       "n.workStepType(v) === type; })[0]; };\n")
            + body);
    }
    // Gives the first match in vertex order. The reference points into the graph that is current
    // now, so copy what is needed beyond the next edit, as the structural test does with a root
    // id.
    const GraphNode& ofType(WorkStepType type) const
    {
        const auto& g = *job.current;
        for (const auto v : g.vertices()) {
            if (g[v]->workStep.type == type) {
                return *g[v];
            }
        }
        // Thrown rather than returned as null, so that callers can chain member accesses;
        // googletest reports the exception as a failure of the test.
        throw std::runtime_error("no node of the type");
    }
    // For checks that a node is gone, where ofType() would throw.
    bool holdsType(WorkStepType type) const
    {
        const auto& g = *job.current;
        return std::any_of(
            g.vertices().begin(), g.vertices().end(), [&](auto v) { return g[v]->workStep.type == type; });
    }

    // Each test gets its own fake, with sleeping and throwing left off. The fake gives an empty
    // result when asked to turn a typed node into another type.
    ScriptedJob job { std::make_shared<FakeWorkStepCode>() };
};

TEST_F(GraphManipulatorEdits, ConstAssembliesBecomeNodesHoldingThem)
{
    ASSERT_EQ(job.text(QStringLiteral("return m.add([{ type: 'layered', content: { data: %1, thickness: 2, tolerance: "
                                      "0.01, name: 'p', id: 'p' } }])[0].status;")
                           .arg(rectangleDrawing(20, 10, false, false))),
        "success");
    ASSERT_TRUE(job.current);
    // Kept before the edits, so that the nodes added later can be compared with it by pointer.
    const auto body = (*job.current)[0]->workStep.inputAssembly;
    ASSERT_TRUE(body);
    // The three vertices are the drawing's own node and one for each call. The last value shows
    // that the returned vertex refers to the graph as it is after the edit, so a script can go on
    // with it directly.
    EXPECT_EQ(job.text("var a = n.inputAssembly(g.vertices()[0]);\n"
                       "var plain = m.addConstAssembly(a);\n"
                       "var withProcess = m.addConstAssemblyWithProcess(a, 'manufacturing', 'mine');\n"
                       "return [plain.status, plain.vertices.length, withProcess.status, withProcess.vertices.length, "
                       "g.vertices().length, withProcess.vertices[0].documentGraph === g.currentUuid()].join();"),
        "success,1,success,1,3,true");
    ASSERT_EQ(job.current->numVertices(), 3u);
    // The very body, shared: a const assembly is not copied.
    for (std::size_t v = 1; v < 3; ++v) {
        EXPECT_EQ((*job.current)[v]->workStep.inputAssembly, body) << v;
    }
    // Vertex 1 came from the call without a process, vertex 2 from the one that passed a type and
    // an id.
    EXPECT_EQ((*job.current)[1]->attributes.processType, ProcessType::undefined);
    EXPECT_EQ((*job.current)[2]->attributes.processType, ProcessType::manufacturing);
    EXPECT_EQ((*job.current)[2]->attributes.processId, QString("mine"));
}

TEST_F(GraphManipulatorEdits, InitialNodesChangeTheirFlags)
{
    installJob();
    // join() writes a missing value as nothing, hence the empty places: bendCorrection() has no
    // answer for a sheet-cutting node, before or after the change. The second flipSide() shows
    // that setting one flag keeps the other.
    EXPECT_EQ(edit("var r = [m.changeFlipSideUsage(at('sheetCutting'), true)];\n"
                   "// The node object reads the bend correction of bending steps only.\n"
                   "r.push(n.flipSide(at('sheetCutting')), n.bendCorrection(at('sheetCutting')));\n"
                   "r.push(m.changeBendCorrectionFlag(at('sheetCutting'), true));\n"
                   "r.push(n.flipSide(at('sheetCutting')), n.bendCorrection(at('sheetCutting')));\n"
                   "r.push(caught(function () { m.changeFlipSideUsage(at('userDefined'), true); }));\n"
                   "r.push(caught(function () { m.changeBendCorrectionFlag(at('userDefined'), true); }));\n"
                   "return r.join('|');"),
        "true|true||true|true||"
        "Error: graphManipulator.changeFlipSideUsage(): Missing InitialGraphNodeAttributes.|"
        "Error: graphManipulator.changeBendCorrectionFlag(): Missing InitialGraphNodeAttributes.");
    // Read from the graph itself, since the script cannot see the bend correction of this node.
    const auto& options = ofType(WorkStepType::sheetCutting).initialAttributes->createWorkStepOptions;
    EXPECT_TRUE(options.flipSide);
    EXPECT_TRUE(options.bendCorrection);
}

// Only an initial sheet-cutting node has a thickness to change (see
// FlatDrawings for the change itself).
TEST_F(GraphManipulatorEdits, OnlyInitialSheetCuttingNodesChangeTheirThickness)
{
    installJob();
    // The bought part is initial but of the wrong type. The user-defined step fails on both
    // counts, and its message shows that the check for an initial node comes first.
    EXPECT_EQ(edit("return [caught(function () { m.changeNodeThickness(at('userDefinedBase'), 3); }),\n"
                   "  caught(function () { m.changeNodeThickness(at('userDefined'), 3); })].join('|');"),
        "Error: graphManipulator.changeNodeThickness(): WorkStepType not sheetCutting.|"
        "Error: graphManipulator.changeNodeThickness(): GraphNode not initial.");
}

TEST_F(GraphManipulatorEdits, ImportMultiplicitiesChange)
{
    installJob();
    // Refusal has two forms: false from the handler, an exception for a value below 1. In both
    // refused lists the valid entry stands first, so a half-applied list would show: the count
    // stays 2 and becomes neither 7 nor 3.
    EXPECT_EQ(edit("var count = function (t) { return n.importMultiplicity(at(t)); };\n"
                   "var r = [m.changeImportMultiplicity(at('sheetCutting'), 4), count('sheetCutting'), "
                   "count('userDefinedBase')];\n"
                   "r.push(m.changeImportMultiplicities([{ vertex: at('sheetCutting'), multiplicity: 2 }, { vertex: "
                   "at('userDefinedBase'), multiplicity: 5 }]), count('sheetCutting'), count('userDefinedBase'));\n"
                   "// A node that is no import: the handler refuses the whole list.\n"
                   "r.push(m.changeImportMultiplicities([{ vertex: at('sheetCutting'), multiplicity: 7 }, { vertex: "
                   "at('userDefined'), multiplicity: 7 }]), m.changeImportMultiplicity(at('userDefined'), 2), "
                   "count('sheetCutting'));\n"
                   "// One bad multiplicity refuses the list before the handler sees it.\n"
                   "r.push(caught(function () { m.changeImportMultiplicities([{ vertex: at('sheetCutting'), "
                   "multiplicity: 3 }, { vertex: at('userDefinedBase'), multiplicity: -1 }]); }), "
                   "count('sheetCutting'));\n"
                   "return r.join('|');"),
        "true|4|2|true|2|5|false|false|2|"
        "Error: graphManipulator.changeImportMultiplicities(): At least one multiplicity invalid. Excepting values "
        ">= 1.|2");
}

// Keeps root ids instead of vertices, because each edit may renumber the nodes, and looks the
// vertex up again with of(). After the injection the chain is part, inserted, step. Deleting the
// arc from inserted to step leaves the step with 0 sources, which shows that the injection also
// removed the direct arc from the part. Deleting the same arc again gives false.
TEST_F(GraphManipulatorEdits, StructuralEditsChangeTheArcs)
{
    installJob();
    // A step put between the drawing's part and a step it feeds, then taken
    // out of the chain again.
    EXPECT_EQ(
        edit(
            "m.addArc(at('sheetCutting'), at('userDefined'));\n"
            "var step = n.rootId(at('userDefined'));\n"
            "var inserted = n.rootId(m.createNode('manufacturing', 'm'));\n"
            "var of = function (root) { return n.vertexFromRootId(root); };\n"
            "var roots = function (list) { return list.map(function (v) { return n.rootId(v).graphNodeRootId; "
            "}).join(); };\n"
            "var r = [m.injectNode(at('sheetCutting'), of(step), of(inserted))];\n"
            "r.push(roots(g.targets(at('sheetCutting'))) === String(inserted.graphNodeRootId), "
            "roots(g.targets(of(inserted))) === String(step.graphNodeRootId));\n"
            "r.push(m.deleteArc(of(inserted), of(step)), g.targets(of(inserted)).length, g.sources(of(step)).length);\n"
            "r.push(m.deleteArc(of(inserted), of(step)));\n"
            "return r.join('|');"),
        "true|true|true|true|0|0|false");
    // The part goes with the sheet only it uses and the step only it feeds;
    // the unconnected bought part and step stay.
    const auto bought = ofType(WorkStepType::userDefinedBase).rootId;
    // Five nodes exist by now, the four installed and the inserted one. Three go, so 2 remain.
    EXPECT_EQ(edit("return m.deleteReducibleComponent(at('sheetCutting')) + '|' + g.vertices().length;"), "true|2");
    EXPECT_FALSE(holdsType(WorkStepType::sheet));
    EXPECT_FALSE(holdsType(WorkStepType::sheetCutting));
    EXPECT_TRUE(vertexFromRootId(*job.current, bought));
    EXPECT_TRUE(holdsType(WorkStepType::userDefined));
}

TEST_F(GraphManipulatorEdits, WorkStepDataAndArticleAttributesChange)
{
    installJob();
    // The filter names sheets of the table in force; one that names another is refused and changes nothing.
    EXPECT_EQ(
        edit("kelo.tables.setInternalTable(kelo.tables.getDefault('sheet'));\n"
             "var ids = kelo.tables.get('sheet').content.slice(0, 2).map(function (s) { return s.identifier; });\n"
             "var e = caught(function () { m.changeSheetFilter(at('sheet'), { ids: [ids[0], 'S1'] }); });\n"
             "var r = [e.slice(0, e.indexOf(';')), JSON.stringify(n.sheetFilter(at('sheet')).ids)];\n"
             "r.push(m.changeSheetFilter(at('sheet'), { ids: ids }));\n"
             "r.push(JSON.stringify(n.sheetFilter(at('sheet')).ids) === JSON.stringify(ids) && ids.length === 2);\n"
             "r.push(m.changeArticleAttributes(at('sheetCutting'), { userData: { drawing: 'D-1' } }));\n"
             "r.push(n.articleAttributes(at('sheetCutting')).userData.drawing, "
             "JSON.stringify(n.articleAttributes(at('userDefinedBase')).userData));\n"
             "return r.join('|');"),
        "Error: graphManipulator.changeSheetFilter(): sheet filter: identifier \"S1\" is not in table sheet|[]|true|"
        "true|true|D-1|{}");
    EXPECT_EQ(ofType(WorkStepType::sheetCutting).articleAttributes->userData.value("drawing").toString(), "D-1");
}

// The ids allowedProcessIds offers come from the external table, and
// changeProcess accepts them; single and several nodes at once.
TEST_F(GraphManipulatorEdits, ProcessesOfferedByTheExternalTableCanBeChosen)
{
    // Knows the types of the two leaf processes in the table below; other ids give null.
    job.scripts.write("lib/process_utils.js",
        "const types = { myBlank: 'sheet', myCut: 'sheetCutting' };\n"
        "export function lookUpProcessType(id) { return types[id] || null; }\n");
    // The id also fills the name, so a row needs three values here.
    const auto row = [](const char* id, const char* parent, ProcessType type) {
        return ProcessRow { id, parent, type, id, "", true, true, "" };
    };
    // The rows form two trees, each parent listed before its children: m, c, ro, myCut and raw,
    // myBlank. Both tables are announced before installJob(), so that the job's nodes are added
    // with them in force.
    emit job.engine.externalTablesChanged(
        { rowapi::AnyTable(ProcessRows { row("m", "", ProcessType::manufacturing), row("c", "m", ProcessType::cutting),
            row("ro", "c", ProcessType::removalOperation), row("myCut", "ro", ProcessType::sheetCutting),
            row("raw", "", ProcessType::semiManufactured), row("myBlank", "raw", ProcessType::sheet) }) });
    emit job.engine.internalTablesChanged({ defaultTable(rowapi::Type::process) });
    installJob();
    // The joined lists double as ids, which works because each node is offered exactly one; a
    // second would turn offered[0] into "a,b". The sheet is changed alone and forced, then again
    // unforced in one call with the cutting node.
    EXPECT_EQ(edit("var offered = [n.allowedProcessIds(at('sheet')).join(), "
                   "n.allowedProcessIds(at('sheetCutting')).join()];\n"
                   "var r = [offered.join(';'), m.changeProcess(at('sheet'), offered[0], true), "
                   "n.forcedProcessType(at('sheet'))];\n"
                   "r.push(m.changeNodesProcess([{ vertex: at('sheet'), processId: 'myBlank', forced: false }, { "
                   "vertex: at('sheetCutting'), processId: offered[1], forced: true }]));\n"
                   "r.push(n.forcedProcessType(at('sheetCutting')));\n"
                   "return r.join('|');"),
        "myBlank;myCut|true|true|true|true");
    // The script named the process by its id alone; the node must hold the matching type as well.
    EXPECT_EQ(ofType(WorkStepType::sheetCutting).attributes.processId, QString("myCut"));
    EXPECT_EQ(ofType(WorkStepType::sheetCutting).attributes.processType, ProcessType::sheetCutting);
}

} // namespace
} // namespace kelo::testing
