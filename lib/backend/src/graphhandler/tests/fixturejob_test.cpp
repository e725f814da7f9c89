// A job of real models through the handler with the program's own work-step
// code: STEP parts and assemblies added as imported, a flat drawing from a
// DXF file, processed to the end in single-thread and pool mode alike.

#include "handlertesting.h"

#include <kelo/base/cam/twodimrepfromsegments.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/base/documentgraph/consistency.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <kelo/base/documentgraph/importdxf.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/prebrep.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

using kelo::GraphNodeProcessingState;
using kelo::cam::WorkStepType;
using kelo::testing::HandlerRun;
using kelo::testing::readFixture;
using kelo::testing::ScriptFolder;

// The models of the job, as a user would add them one after the other:
// sheet parts first, then assemblies.
struct SheetModel {
    // Passed to readFixture and set as the assembly's name by importedModel, so it is also a key
    // of typesByModel. Two entries with the same file would share one key.
    const char* file;
    // Picks the chain of steps expected: true means sheetBending fed by sheetCutting fed by sheet,
    // false means the cutting step is itself the end node.
    bool bent;
    // Compared within 1e-3 with the thickness of the cutting step, which for a bent part is the
    // source of the end node and not the end node itself.
    double thickness;
    // Of the flat part, holes taken off; 0 where not checked.
    double flatArea = 0.;
    // Read only when flatArea is above 0, so a hole count given without an area is not compared.
    std::size_t holes = 0;
};
// The order matters: processJob adds these first and one at a time, so entry i here is also entry
// i of the add results.
const SheetModel sheetModels[] = {
    { "generated/L90.step", true, 2. },
    { "generated/U90.step", true, 3. },
    // 200 x 100 less ten holes of 5 to 12 mm.
    { "generated/plate_200x100.step", false, 1.5, 19420.38, 10 },
    { "step/sm_hat_bracket_t2.step", true, 2. },
};
// The assembly with the rivet nuts has to stay last. processJob finds it as the last addition
// before the drawing: with four sheet parts, two assemblies and one drawing that is index 7 - 2 =
// 5.
const char* const assemblyModels[] = { "step/ns_cube_cylinder.step", "step/asm_support_rivnuts.step" };

// A failed import is recorded without ending the test, and the pointer returned may be null, so
// callers assert it before use.
std::shared_ptr<nkgeo::d3::Assembly> importedModel(const char* file)
{
    auto imported = kelo::importStep(readFixture(file));
    EXPECT_TRUE(imported.success) << file;
    if (imported.assembly) {
        // Only the root is renamed. Subassemblies keep the names they were read with, which is how
        // the checks can look up red_cube and blue_cylinder.
        imported.assembly->name = file;
    }
    return imported.assembly;
}

// Finishes the bodies the STEP reader left in preparation, as finalizing does.
void resolveBodies(nkgeo::d3::Assembly& model)
{
    // The steps build on each other: the face count is asked for after convertAndPrepare, the
    // faces are tessellated one by one, and finish comes last.
    for (const auto& preBrep : model.collectPreBreps()) {
        preBrep->convertAndPrepare();
        for (int face = 0; face < preBrep->tessellationFaceCount(); ++face) {
            preBrep->tessellateFace(static_cast<unsigned int>(face));
        }
        preBrep->finish();
    }
    // A second pass, because it reads the finished bodies. It is a std::function since the lambda
    // calls itself by name, which one declared with auto could not do.
    std::function<void(nkgeo::d3::Assembly&)> resolve = [&](nkgeo::d3::Assembly& node) {
        if (node.preBrep()) {
            // The body is taken out of the preparation first; the next line drops the node's hold
            // on it.
            node.setBrep(node.preBrep()->brep());
            node.setPreBrep(nullptr);
        }
        for (const auto& child : node.subAssemblies) {
            resolve(*child);
        }
    };
    resolve(model);
}

// Process tables offering what a sheet-metal shop does: cutting and bending
// of sheets, joining of assemblies, and bought parts for the rest. Each node
// gets the process of its work step and user data of its own; bends get the
// dies of their constructed radius.
void writeJobHooks(ScriptFolder& scripts)
{
    // The table has to contain the ids that the post-processing hook hands out (sb, sc, sh, j, ep,
    // p, m). updateWorkStep acts on sheetBending alone and returns one die choice for each bend
    // line. fillFromSources acts on packaging alone and gives the box, the weight limit of 20 and
    // a mass of 0.5 that the packing test computes with.
    scripts.write("src/backend_hooks_node_pre_processing.js",
        "const row = (id, parent, type) => ({ identifier: id, parentIdentifier: parent, type: type, name: id,\n"
        "  costCenter: '', active: true, childrenActive: true, description: '' });\n"
        "const table = [ row('m', '', 'manufacturing'), row('s0', '', 'semiManufactured'),\n"
        "  row('sh', 's0', 'sheet'), row('j', 'm', 'joining'), row('f', 'm', 'forming'),\n"
        "  row('bf', 'f', 'bendForming'), row('sb', 'bf', 'sheetBending'), row('c', 'm', 'cutting'),\n"
        "  row('ro', 'c', 'removalOperation'), row('sc', 'ro', 'sheetCutting'),\n"
        "  row('ep', 's0', 'externalPart'), row('p', 'm', 'packaging') ];\n"
        "export function createWorkStep(v) { return { processTable: table }; }\n"
        "export function updateWorkStep(v) {\n"
        "  if (kelo.node.workStepType(v) !== 'sheetBending') { return undefined; }\n"
        "  const t = kelo.node.sheetThickness(v);\n"
        "  return (kelo.node.computeBendLineData(v) || []).map(line => ({\n"
        "    bendDescriptor: line.bendDescriptor,\n"
        "    bendDieChoice: { baseClass: { roundDeduction: 0, innerRadius: line.constructedInnerRadius },\n"
        "      upperDieGroupId: 'U', lowerDieGroupId: 'L', thickness: t, type: 'neutralAxis',\n"
        "      sharpDeduction: 0 } }));\n"
        "}\n"
        "export function fillFromSources(v) {\n"
        "  if (kelo.node.workStepType(v) !== 'packaging') { return null; }\n"
        "  return { package: { lower: { entries: [0, 0, 0] }, upper: { entries: [400, 300, 200.5] } },\n"
        "    maxWeight: 20, masses: [0.5] };\n"
        "}\n"
        "export function afterFillFromSources(v) { return undefined; }\n");
    // Types not listed in `processes` fall back to manufacturing. The `vertex` entry in the user
    // data is the mark by which processJob and summary see that this hook ran for a node.
    scripts.write("src/backend_hooks_node_post_processing.js",
        "const processes = { sheetBending: ['sheetBending', 'sb'], sheetCutting: ['sheetCutting', 'sc'],\n"
        "  sheet: ['sheet', 'sh'], joining: ['joining', 'j'], userDefinedBase: ['externalPart', 'ep'],\n"
        "  packaging: ['packaging', 'p'] };\n"
        "export function createWorkStep(v) {\n"
        "  const p = processes[kelo.node.workStepType(v)] || ['manufacturing', 'm'];\n"
        "  return { processType: p[0], processId: p[1], userData: { vertex: v.vertex } };\n"
        "}\n"
        "export function updateWorkStep(v) { return undefined; }\n"
        "export function createSources(v) { return { source: v, deducedDataOfSource: { cut: true } }; }\n");
    // Answers undefined for each vertex, so the script names no cutting source of its own.
    scripts.write("src/backend_find_sheet_cutting_source.js",
        "export function findSheetCuttingSource(v) { return undefined; }\n");
    // Data that already has a project name is returned as it is, otherwise a copy with the name
    // added. With several models the first one wins: L90 sets the name and U90 then leaves it
    // alone, which processJob checks at its end.
    scripts.write("lib/graph_utils.js",
        "export function setProjectNameIfEmpty(name) {\n"
        "  const data = kelo.graph.userData();\n"
        "  return data.projectName ? data : Object.assign({}, data, { projectName: name });\n"
        "}\n");
}

// Returns null both when the fixture has no text and when the conversion fails. The first case
// records no failure here; the caller turns the null into one.
std::shared_ptr<const kelo::cam::TwoDimRepresentation> drawing(const std::string& file)
{
    const auto text = readFixture(file);
    if (text.empty()) {
        return nullptr;
    }
    const auto imported = kelo::importDxf(text);
    EXPECT_EQ(imported.status, 0) << file;
    // The segments of all layers go in as one list, so the layers of the file play no part in the
    // result.
    const auto result = kelo::cam::twoDimRepFromSegments(imported.layered.allSegments(), {}, 1e-3, 1.);
    // get_if gives null when the variant holds another alternative, so a failed conversion is
    // reported with the file name instead of throwing.
    const auto* success = std::get_if<kelo::cam::TwoDimImportSuccess>(&result);
    EXPECT_NE(success, nullptr) << file;
    return success ? success->twoDimRep : nullptr;
}

// What must not depend on the mode, per node: its model, type, state and
// statuses, degrees, thickness and the size of its flat part; sorted.
using NodeSummary
    = std::tuple<std::string, int, int, std::array<std::int32_t, 5>, std::size_t, std::size_t, long, long, bool>;

// The input assembly wins when a step has both. A node with neither gets the empty string, so all
// such nodes share one key in typesByModel.
std::string modelName(const kelo::GraphNode& node)
{
    const auto& step = node.workStep;
    for (const auto& assembly : { step.inputAssembly, step.assembly }) {
        if (assembly) {
            return assembly->name;
        }
    }
    return {};
}

// Vertex numbers are left out of the summary on purpose: the order in which nodes are created may
// differ between the modes, and the summary must not depend on it.
std::vector<NodeSummary> summary(const kelo::DocumentGraph& g)
{
    std::vector<NodeSummary> out;
    for (const auto v : g.vertices()) {
        const auto& n = *g[v];
        const auto ins = g.inArcs(v);
        const auto outs = g.outArcs(v);
        const auto thickness = kelo::cam::sheetThickness(n.workStep);
        const auto& rep = n.workStep.twoDimRep;
        // Measures are stored as rounded integers so that the tuples compare exactly: a thickness
        // of 1.5 becomes 1500 and an area of 19420.38 becomes 19420. A missing thickness or flat
        // part becomes -1. Only the first polygon of the flat part is measured.
        out.emplace_back(modelName(n), static_cast<int>(n.workStep.type), static_cast<int>(n.processingState),
            n.stepStatuses, static_cast<std::size_t>(std::distance(ins.begin(), ins.end())),
            static_cast<std::size_t>(std::distance(outs.begin(), outs.end())),
            thickness ? std::lround(*thickness * 1000.) : -1L,
            rep && !rep->innerOuterPolygons.empty() ? std::lround(rep->innerOuterPolygons.front().area()) : -1L,
            n.userData.contains("vertex"));
    }
    // Tuples sort field by field, beginning with the model name. Equal nodes stay in the list as
    // duplicates, so a node too many in one mode still shows up in the comparison.
    std::sort(out.begin(), out.end());
    return out;
}

// The job in one mode, checked as it ends; `result` gets its summary.
void processJob(
    bool async, const std::shared_ptr<const kelo::cam::TwoDimRepresentation>& flat, std::vector<NodeSummary>& result)
{
    // Declared before `run` and therefore destroyed after it, so the script folder outlives the
    // handler that was given its path.
    ScriptFolder scripts;
    writeJobHooks(scripts);
    HandlerRun run(async, scripts.path(), std::make_shared<kelo::cam::WorkStepDispatchCode>());
    // One entry for each add request. As each request is waited for before the next is sent, entry
    // i belongs to files[i] and the last entry to the drawing.
    std::vector<nkstd::vector<kelo::GraphNodeRootId>> added;
    // With run.loop as the context object the slot runs in the thread that object lives in, so
    // `added` needs no lock, in pool mode either.
    QObject::connect(run.handler.get(), &kelo::backend::DocumentGraphHandler::addResult, &run.loop,
        [&](const QString&, const nkstd::vector<kelo::GraphNodeRootId>& ids) { added.push_back(ids); });
    run.handler->setInitialDocumentGraph(std::make_shared<kelo::DocumentGraph>());
    // Starts at 1 because installing the initial graph reports an end too. wait takes the total
    // reached so far, not the number of new requests: six files and the drawing bring it to 8.
    std::size_t requests = 1;
    std::vector<const char*> files;
    for (const auto& model : sheetModels) {
        files.push_back(model.file);
    }
    files.insert(files.end(), std::begin(assemblyModels), std::end(assemblyModels));
    for (const char* file : files) {
        const auto assembly = importedModel(file);
        // An ASSERT returns from processJob at once, and `result` then stays empty. The test
        // checks for this before it compares the modes.
        ASSERT_TRUE(assembly) << file;
        run.handler->onAddAssembly(assembly, QString::fromLatin1(file));
        run.wait(++requests);
        ASSERT_EQ(run.finishedValues.back(), true) << file;
    }
    // The thickness 2 given here is the value expected again below, at the cutting step and at the
    // drawing's own node.
    run.handler->onAddTwoDimRep(flat, 2., "dxf/vslot_2020_profile.dxf", "dxf");
    run.wait(++requests);
    run.drain();
    // Comparing the whole list checks two things at once: no request ended with false, and there
    // were exactly as many ends as requests.
    ASSERT_EQ(run.finishedValues, std::vector<bool>(requests, true));
    EXPECT_EQ(run.threadSum, 0);
    ASSERT_EQ(added.size(), files.size() + 1);

    const auto& g = run.graph();
    EXPECT_TRUE(kelo::isConsistent(g));
    std::map<std::string, std::vector<WorkStepType>> typesByModel;
    for (const auto v : g.vertices()) {
        const auto& node = *g[v];
        EXPECT_EQ(node.processingState, GraphNodeProcessingState::Finished) << modelName(node);
        // Every node got a work step, and the process of its type from the hook.
        EXPECT_NE(node.stepStatus(0), 2) << modelName(node);
        EXPECT_TRUE(node.userData.contains("vertex")) << modelName(node);
        // `at` throws for a type that is not in this map, so a node of an unexpected type, such as
        // one left at manufacturing, fails the test instead of slipping through.
        const std::map<WorkStepType, QString> processIds { { WorkStepType::sheetBending, "sb" },
            { WorkStepType::sheetCutting, "sc" }, { WorkStepType::sheet, "sh" }, { WorkStepType::joining, "j" },
            { WorkStepType::userDefinedBase, "ep" } };
        EXPECT_EQ(node.processId, processIds.at(node.workStep.type)) << modelName(node);
        // No step failed; a sheet without a nesting skips its sources and filling.
        const int worst = *std::max_element(node.stepStatuses.begin(), node.stepStatuses.end());
        EXPECT_LE(worst, node.workStep.type == WorkStepType::sheet ? 1 : 0) << modelName(node);
        typesByModel[modelName(node)].push_back(node.workStep.type);
    }
    // Each model added is one end node of the job with its own article.
    for (const auto& ids : added) {
        // An assembly of many parts still reports a single root id, that of its end node, and not
        // one for each node created.
        ASSERT_EQ(ids.size(), 1u);
        const auto v = kelo::vertexFromRootId(g, ids.front());
        ASSERT_TRUE(v);
        const auto outs = g.outArcs(*v);
        EXPECT_EQ(std::distance(outs.begin(), outs.end()), 0);
        EXPECT_EQ(g[*v]->importAttributes->multiplicity, 1);
    }
    // Every node belongs to exactly one article.
    std::vector<int> inArticles(g.numVertices());
    // The counters start at 0. A node in no article or in two would not count as a 1, so the
    // number of ones falls below the number of vertices in either case.
    for (const auto& article : kelo::articles(g)) {
        for (const auto v : article) {
            ++inArticles[v];
        }
    }
    EXPECT_EQ(std::count(inArticles.begin(), inArticles.end(), 1), static_cast<long>(g.numVertices()));

    // Sheet parts become a sheet-cutting step (bent ones a bending step fed by
    // one) cut from a sheet of their thickness.
    const auto endNode = [&](std::size_t request) { return *kelo::vertexFromRootId(g, added[request].front()); };
    // Gives nothing when a node has no source or several, so callers that assert the result also
    // assert that the chain does not branch.
    const auto onlySource = [&](nkgraph::Vertex v) -> std::optional<nkgraph::Vertex> {
        const auto ins = g.inArcs(v);
        if (std::distance(ins.begin(), ins.end()) != 1) {
            return std::nullopt;
        }
        return (*ins.begin()).source();
    };
    // An ASSERT in this lambda leaves the lambda only, and processJob goes on with the next model.
    // The failure still counts as fatal when the test asks for it afterwards.
    const auto expectCutFromSheet = [&](nkgraph::Vertex cut, double thickness, const std::string& model,
                                        double flatArea = 0., std::size_t holes = 0) {
        const auto& step = g[cut]->workStep;
        EXPECT_EQ(step.type, WorkStepType::sheetCutting) << model;
        ASSERT_TRUE(step.twoDimRep) << model;
        ASSERT_FALSE(step.twoDimRep->innerOuterPolygons.empty()) << model;
        if (flatArea > 0.) {
            const auto& flat = step.twoDimRep->innerOuterPolygons.front();
            // The area is net of the holes: 200 x 100 gives 20000, the ten holes take off 579.62,
            // and 19420.38 remains. The tolerance of 0.5 is far smaller than any one hole.
            EXPECT_NEAR(flat.area(), flatArea, 0.5) << model;
            EXPECT_EQ(flat.innerPolygons.size(), holes) << model;
        }
        const auto t = kelo::cam::sheetThickness(step);
        ASSERT_TRUE(t) << model;
        EXPECT_NEAR(*t, thickness, 1e-3) << model;
        const auto sheet = onlySource(cut);
        ASSERT_TRUE(sheet) << model;
        EXPECT_EQ(g[*sheet]->workStep.type, WorkStepType::sheet) << model;
    };
    for (std::size_t i = 0; i < std::size(sheetModels); ++i) {
        const auto& model = sheetModels[i];
        const auto v = endNode(i);
        if (model.bent) {
            EXPECT_EQ(g[v]->workStep.type, WorkStepType::sheetBending) << model.file;
            const auto cut = onlySource(v);
            ASSERT_TRUE(cut) << model.file;
            // No area is passed for bent parts, so the check of area and holes is skipped for
            // them.
            expectCutFromSheet(*cut, model.thickness, model.file);
        } else {
            expectCutFromSheet(v, model.thickness, model.file, model.flatArea, model.holes);
        }
    }
    expectCutFromSheet(endNode(added.size() - 1), 2., "dxf");
    // The bracket with its rivet nuts: one bent sheet part placed once and one
    // bought nut placed five times.
    const auto joining = endNode(added.size() - 2);
    std::map<WorkStepType, std::size_t> placements;
    // Nodes are not counted here but placements: the nut is expected as five placements, and each
    // arc adds the number of its individual sources. A type seen for the first time starts at 0.
    for (const auto& arc : g.inArcs(joining)) {
        placements[g[arc.source()]->workStep.type] += g[arc].individualSources.size();
    }
    // Comparing whole maps also rules out a source of any third type.
    EXPECT_EQ(placements,
        (std::map<WorkStepType, std::size_t> {
            { WorkStepType::sheetBending, 1 }, { WorkStepType::userDefinedBase, 5 } }));
    for (const char* part : { "red_cube", "blue_cylinder" }) {
        EXPECT_EQ(typesByModel[part], std::vector<WorkStepType> { WorkStepType::userDefinedBase }) << part;
    }

    // Several bodies: a joining of its kinds of parts.
    for (const char* assembly : assemblyModels) {
        // operator[] makes an empty list for a name that no node has, so a missing assembly gives
        // a count of 0 and a failed check.
        const auto& types = typesByModel[assembly];
        EXPECT_EQ(std::count(types.begin(), types.end(), WorkStepType::joining), 1) << assembly;
    }
    // The drawing's node keeps its drawing and thickness, and its body.
    const auto flatNode = kelo::vertexFromRootId(g, added.back().front());
    ASSERT_TRUE(flatNode);
    const auto& flatStep = g[*flatNode]->workStep;
    ASSERT_TRUE(flatStep.twoDimInput);
    // Compares pointers: the node has to hold the very drawing object that was handed in, not an
    // equal copy.
    EXPECT_EQ(flatStep.twoDimInput->twoDimRep, flat);
    EXPECT_EQ(kelo::cam::sheetThickness(flatStep), 2.);
    EXPECT_EQ(g.graphData().userData().value("projectName").toString(), sheetModels[0].file);

    result = summary(g);
}

// Both modes in one test, so that every run compares them.
TEST(FixtureJobInBothModes, RealModelsAreProcessedToTheEndAlike)
{
    // Read once and shared by both runs, so a difference between the modes cannot come from
    // reading the drawing twice.
    const auto flat = drawing("dxf/vslot_2020_profile.dxf");
    if (!flat) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("dxf/vslot_2020_profile.dxf");
    }
    std::map<bool, std::vector<NodeSummary>> results;
    for (const bool async : { false, true }) {
        SCOPED_TRACE(async ? "pool mode" : "single-thread mode");
        processJob(async, flat, results[async]);
        // A fatal failure inside processJob ends that function only. Without this check the loop
        // would go on and compare an empty summary with a full one.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    EXPECT_EQ(results[false], results[true]);
}

class FixtureJob : public ::testing::TestWithParam<bool> { };

// Two bent parts packed into a box by a packaging step that the user forced.
TEST_P(FixtureJob, BentPartsArePacked)
{
    // Checked before the import so that an absent fixture is reported as such and not as a failed
    // STEP import.
    if (kelo::testing::fixturePath("generated/L90.step").empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    auto model = importedModel("generated/L90.step");
    ASSERT_TRUE(model);
    // This graph is built by hand and installed whole instead of going through onAddAssembly, so
    // the bodies are finished here.
    resolveBodies(*model);
    auto part = kelo::createGraphNode();
    part->workStep.inputAssembly = model;
    part->importAttributes = kelo::ImportGraphNodeAttributes { 2 };
    auto package = kelo::createGraphNode();
    package->workStep.type = WorkStepType::userDefined;
    package->attributes = { kelo::ProcessType::packaging, "p" };
    package->importAttributes = kelo::ImportGraphNodeAttributes { 1 };
    auto graph = std::make_shared<kelo::DocumentGraph>();
    // Iterates over pointers so that the nodes themselves are changed. Both start at
    // CreateWorkStep, so the handler has the whole processing still to do.
    for (auto* n : { &part, &package }) {
        (*n)->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
        (*n)->processingState = GraphNodeProcessingState::CreateWorkStep;
    }
    // C++ leaves open which addVertex call runs first, so either node may get the lower vertex
    // number. The package is therefore looked up by its rootId below.
    graph->addArc(graph->addVertex(part), graph->addVertex(package));

    ScriptFolder scripts;
    writeJobHooks(scripts);
    HandlerRun run(GetParam(), scripts.path(), std::make_shared<kelo::cam::WorkStepDispatchCode>());
    run.handler->setInitialDocumentGraph(graph);
    run.wait();
    run.drain();
    ASSERT_EQ(run.finishedValues, std::vector<bool> { true });
    EXPECT_EQ(run.threadSum, 0);
    const auto& g = run.graph();
    const auto v = kelo::vertexFromRootId(g, package->rootId);
    ASSERT_TRUE(v);
    const auto& packed = *g[*v];
    EXPECT_EQ(packed.workStep.type, WorkStepType::packaging);
    EXPECT_EQ(packed.processingState, GraphNodeProcessingState::Finished);
    EXPECT_EQ(packed.stepStatuses, (std::array<std::int32_t, 5> { 0, 0, 0, 0, 0 }));
    // std::get throws if the step holds the content of another type, so this line relies on the
    // type checked above.
    const auto& content = std::get<kelo::cam::WorkStepDataContent<WorkStepType::packaging>>(packed.workStep.content);
    ASSERT_EQ(content.containerWeights.size(), 1u);
    // Two parts, from the import multiplicity of 2, at the mass of 0.5 given by the hook weigh 1.
    // That is below the limit of 20, so one container is enough.
    EXPECT_DOUBLE_EQ(content.containerWeights.front(), 1.);
    ASSERT_TRUE(packed.workStep.assembly);
    EXPECT_FALSE(packed.workStep.assembly->isEmpty());
    const auto ins = g.inArcs(*v);
    ASSERT_EQ(std::distance(ins.begin(), ins.end()), 1);
    // The hand-made part node had no type set; by now it must have become a bending step while
    // still being the one direct source of the package.
    EXPECT_EQ(g[(*ins.begin()).source()]->workStep.type, WorkStepType::sheetBending);
}

INSTANTIATE_TEST_SUITE_P(Modes, FixtureJob, ::testing::Values(false, true), kelo::testing::modeName);

} // namespace
