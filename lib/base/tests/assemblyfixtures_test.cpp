// The bodies of the shared assembly models as work steps see them: each body
// detected as its shape says (bent sheet, flat sheet or no sheet), in the
// order of the model's tree, with the same answers for every load of the
// model, wherever its bodies are allocated.
#include "camfixtures.h"

#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kelo::cam;

enum class Kind { bentSheet, flatSheet, noSheet };

struct Expected {
    // The start of the name of the node that holds the body.
    const char* name;
    Kind kind;
    double thickness;
    std::size_t bends;
};

struct Model {
    const char* file;
    std::vector<Expected> bodies;
};

const Model models[] = {
    { "step/asm_as1_nested.step",
        {
            { "PLATE", Kind::flatSheet, 20, 0 },
            // An L of 10 mm plate with a sharp inner corner: one bend without
            // bend faces.
            { "L-BRACKET", Kind::bentSheet, 10, 1 },
            { "BOLT", Kind::noSheet, 0, 0 },
            // A square nut, 3 mm thick with its hole.
            { "NUT", Kind::flatSheet, 3, 0 },
            { "ROD", Kind::noSheet, 0, 0 },
        } },
    { "step/asm_support_rivnuts.step",
        {
            // The rivet nut (named in Cyrillic read as Latin-1).
            { "", Kind::noSheet, 0, 0 },
            { "MMP.05.00.00.001 Support", Kind::bentSheet, 1.2, 4 },
        } },
};

int status(const WorkStep& source, WorkStepType type)
{
    try {
        return createWorkStep(source, type, std::nullopt).status;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "creation threw: " << e.what();
        return -1;
    }
}

// The status of the cut part made from the unfolding, as a bending step hands it on.
int statusOfCutFromUnfolding(const std::shared_ptr<const nkcad::Part>& part)
{
    WorkStep unfolded;
    unfolded.type = WorkStepType::sheetBending;
    unfolded.part = part;
    unfolded.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(nkcad::bendgraph::unfold(part, true), false);
    return status(unfolded, WorkStepType::sheetCutting);
}

struct Answer {
    std::string name;
    int sheetCutting = 0;
    int sheetBending = 0;
    int tubeCutting = 0;
    int cutFromUnfolding = 0;
    // Everything above with both surface graphs, vertex by vertex and edge by edge.
    std::string description;
    WorkStep step;
};

std::string describeGraph(const nkgeo::d3::graph::FaceGraph& graph)
{
    std::ostringstream out;
    for (nkgraph::Vertex v = 0; v < graph.numVertices(); ++v) {
        out << " v" << v << ':';
        for (const auto face : graph[v].upwardFaces) {
            out << face.value() << ',';
        }
    }
    for (const nkgraph::Edge e : graph.edges()) {
        out << " e" << e.source() << '-' << e.target() << ':';
        for (const auto face : graph[e].upwardFaces) {
            out << face.value() << ',';
        }
    }
    return out.str();
}

Answer answerFor(const kelo::testing::FixtureBody& body)
{
    Answer a;
    a.name = body.name;
    a.step = kelo::testing::importedStep(body.assembly);
    const auto& part = a.step.part;
    a.sheetCutting = status(a.step, WorkStepType::sheetCutting);
    a.sheetBending = status(a.step, WorkStepType::sheetBending);
    a.tubeCutting = status(a.step, WorkStepType::tubeCutting);
    if (part && part->isSheet() && part->sheet().surfaceGraph.numEdges() != 0) {
        a.cutFromUnfolding = statusOfCutFromUnfolding(part);
    }
    std::ostringstream out;
    out << a.name << ": cutting " << a.sheetCutting << " bending " << a.sheetBending << " tube " << a.tubeCutting
        << " cut of unfolding " << a.cutFromUnfolding;
    if (!part) {
        out << ", no part";
    } else if (part->isSheet()) {
        const auto& sheet = part->sheet();
        char thickness[32];
        std::snprintf(thickness, sizeof thickness, "%.9g", sheet.thickness);
        out << ", sheet " << thickness << " upper" << describeGraph(sheet.surfaceGraph) << " lower"
            << describeGraph(sheet.lowerSurfaceGraph);
    } else {
        out << ", " << (part->isTube() ? "tube" : "other") << " part of " << part->elementCount() << " elements";
    }
    a.description = out.str();
    return a;
}

std::vector<Answer> answersFor(const std::string& file)
{
    std::vector<Answer> answers;
    for (const auto& body : kelo::testing::fixtureBodies(file)) {
        answers.push_back(answerFor(body));
    }
    return answers;
}

TEST(AssemblyFixtures, BodiesAreDetectedAsTheirShapesSay)
{
    for (const auto& model : models) {
        SCOPED_TRACE(model.file);
        const auto answers = answersFor(model.file);
        if (answers.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(model.file);
        }
        ASSERT_EQ(answers.size(), model.bodies.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Expected& expected = model.bodies[i];
            const Answer& a = answers[i];
            const auto& part = a.step.part;
            SCOPED_TRACE(a.description);
            EXPECT_EQ(a.name.rfind(expected.name, 0), 0u) << "body " << i << " is no " << expected.name;
            EXPECT_EQ(a.tubeCutting, 0);
            if (expected.kind == Kind::noSheet) {
                EXPECT_FALSE(part && part->isSheet());
                EXPECT_EQ(a.sheetCutting, 0);
                EXPECT_EQ(a.sheetBending, 0);
                continue;
            }
            ASSERT_TRUE(part && part->isSheet());
            EXPECT_NEAR(part->sheet().thickness, expected.thickness, 1e-6);
            EXPECT_EQ(part->sheet().surfaceGraph.numEdges(), expected.bends);
            if (expected.kind == Kind::bentSheet) {
                // Bent: bent, and cut from its unfolding, never cut as it is.
                EXPECT_EQ(a.sheetCutting, 0);
                EXPECT_NE(a.sheetBending, 0);
                EXPECT_NE(a.cutFromUnfolding, 0);
            } else {
                EXPECT_NE(a.sheetCutting, 0);
                EXPECT_EQ(a.sheetBending, 0);
            }
        }
    }
}

// Each load gets its bodies at other addresses: the earlier loads stay alive
// and blocks of several sizes are taken between loads.
TEST(AssemblyFixtures, EveryLoadGivesTheSameBodiesInTheSameOrderAndTheSameAnswers)
{
    for (const auto& model : models) {
        SCOPED_TRACE(model.file);
        std::vector<std::unique_ptr<char[]>> padding;
        std::vector<std::vector<Answer>> loads;
        for (int load = 0; load < 3; ++load) {
            const std::size_t sizes[] = { 24, 72, 264, 1032, 4104 };
            for (int k = 0; k < 64 * load + 5 * load; ++k) {
                padding.push_back(std::make_unique<char[]>(sizes[(k + load) % 5]));
            }
            loads.push_back(answersFor(model.file));
            if (loads.back().empty()) {
                GTEST_FAIL() << kelo::testing::fixtureAbsent(model.file);
            }
        }
        for (std::size_t load = 1; load < loads.size(); ++load) {
            ASSERT_EQ(loads[load].size(), loads[0].size());
            for (std::size_t i = 0; i < loads[0].size(); ++i) {
                EXPECT_EQ(loads[load][i].description, loads[0][i].description) << "load " << load << ", body " << i;
            }
        }
    }
}

} // namespace
