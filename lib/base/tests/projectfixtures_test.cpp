// Projects made of the shared fixture models: every body of every model in
// every kind of work step, written to a project file, read and written again.
#include "camfixtures.h"
#include "projectfile/archivebuilder.h"

#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kelo;
using namespace kelo::cam;

std::vector<std::string> stepFiles()
{
    return kelo::testing::stepFixtureFiles();
}

std::string toString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Where two archives part, with the bytes around it in readable form.
std::string firstDifference(const std::string& a, const std::string& b)
{
    const auto at = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
    const auto shown = [&](const std::string& s) {
        std::string out;
        for (std::size_t i = at > 40 ? at - 40 : 0; i < std::min(s.size(), at + 40); ++i) {
            out += s[i] >= ' ' && s[i] < 127 ? s[i] : '.';
        }
        return out;
    };
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at "
        + std::to_string(at) + ":\n  " + shown(a) + "\n  " + shown(b);
}

constexpr WorkStepType everyType[] = { WorkStepType::undefined, WorkStepType::sheet, WorkStepType::sheetCutting,
    WorkStepType::joining, WorkStepType::tubeCutting, WorkStepType::sheetBending, WorkStepType::userDefined,
    WorkStepType::userDefinedBase, WorkStepType::packaging, WorkStepType::transform, WorkStepType::tube };

// One node per body and work-step type: the step the dispatch makes of the
// imported body (a transform of it as a user-defined step), or the imported
// step under that type where the dispatch makes none; a bent part also as the
// cut of its unfolding; and the joining of all bodies of the model.
DocumentGraph projectOf(const std::string& file, std::set<WorkStepType>& made)
{
    DocumentGraph graph;
    const auto add = [&](WorkStep step) {
        auto node = createGraphNode();
        node->workStep = std::move(step);
        node->processingState = GraphNodeProcessingState::Finished;
        node->stepStatuses = { 0, 0, 0, 0, 0 };
        node->articleAttributes = std::make_shared<ArticleAttributes>(ArticleAttributes { { { "name", "part" } } });
        return graph.addVertex(std::move(node));
    };
    const auto assemblies = kelo::testing::fixtureAssemblies(file);
    for (const auto& assembly : assemblies) {
        const WorkStep imported = kelo::testing::importedStep(assembly);
        std::map<WorkStepType, nkgraph::Vertex> nodes;
        for (const WorkStepType type : everyType) {
            WorkStep source = imported;
            if (type == WorkStepType::transform) {
                source.type = WorkStepType::userDefined;
            }
            WorkStepResult r = createWorkStep(source, type, std::nullopt);
            if (r.status == 0) {
                r.workStep = imported;
                r.workStep.type = type;
            } else {
                made.insert(type);
            }
            if (type == WorkStepType::sheetBending && r.status != 0) {
                const WorkStepResult cut = createWorkStep(r.workStep, WorkStepType::sheetCutting, std::nullopt);
                if (cut.status != 0) {
                    add(cut.workStep);
                }
            }
            nodes[type] = add(std::move(r.workStep));
        }
        // A sheet feeds what is made of it (here two steps, so that it is an article of its own).
        graph.addArc(nodes.at(WorkStepType::sheet), nodes.at(WorkStepType::sheetCutting));
        graph.addArc(nodes.at(WorkStepType::sheet), nodes.at(WorkStepType::userDefined));
    }
    // The model's bodies side by side (a model of one body twice), sharing the bodies of the nodes above.
    auto whole = nkgeo::d3::Assembly::create();
    for (const auto& assembly : assemblies) {
        whole->addSubAssembly(nkgeo::d3::clone(*assembly, whole));
    }
    if (assemblies.size() == 1) {
        whole->addSubAssembly(nkgeo::d3::clone(*assemblies.front(), whole));
    }
    WorkStep model;
    model.inputAssembly = whole;
    model.assembly = whole;
    const WorkStepResult joining = createWorkStep(model, WorkStepType::joining, std::nullopt);
    if (joining.status != 0) {
        made.insert(WorkStepType::joining);
        add(joining.workStep);
    }
    return graph;
}

} // namespace

// What a project file holds of its bodies and areas is what the next file
// holds again: a body read back writes the text it was read from, and the
// first file writes every number so that it reads back to the same double.
TEST(ProjectFixtures, EveryBodyInEveryWorkStepKeepsItsStoredTextThroughAProjectFile)
{
    const auto files = stepFiles();
    if (files.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    // One model of each road: a bent part, a flat plate, a tube, an assembly.
    const char* const representatives[] = { "generated/L90.step", "step/plate_kb_back_t2p5_tilted.step",
        "generated/tube_round_40.step", "step/asm_as1_nested.step" };
    std::set<WorkStepType> made;
    std::size_t projects = 0;
    for (const auto& file : files) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        SCOPED_TRACE(file);
        const DocumentGraph graph = projectOf(file, made);
        ASSERT_GT(graph.numVertices(), 0u);
        const auto first = toString(serializeDocumentGraph(graph));
        ASSERT_FALSE(first.empty());
        const auto read = loadDocument(first);
        ASSERT_EQ(read.status, DocumentFileReadStatus::success);
        ASSERT_EQ(read.graph->numVertices(), graph.numVertices());
        const auto second = toString(serializeDocumentGraph(*read.graph));
        if (second != first) {
            const std::size_t magic = std::string(documentFileMagic).size();
            ADD_FAILURE() << "the second file differs from the first: "
                          << firstDifference(kelo::testing::inflateMember(first.substr(magic)),
                                 kelo::testing::inflateMember(second.substr(magic)));
        }
        ++projects;
    }
    EXPECT_GT(projects, 0u);
    // The dispatch made a step of its own of each kind a body can take.
    for (const WorkStepType type : { WorkStepType::sheetCutting, WorkStepType::sheetBending, WorkStepType::tubeCutting,
             WorkStepType::joining, WorkStepType::userDefinedBase, WorkStepType::transform }) {
        EXPECT_TRUE(made.count(type)) << toString(type);
    }
}
