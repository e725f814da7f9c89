// graph.serialize and graph.serializeUndirectedConnectedComponent: project
// bytes that load again, and the sub-graph of one connected part of a job.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kelo::ScriptResult;

// Runs scripts against an engine holding a four-node graph, then loads the bytes they return with
// kelo::loadDocument and checks vertices, arcs and user data. The graph reaches the engine through
// the documentGraphChanged signal, so SetUp emits it before a test runs a script. In the source
// graph each node's "n" equals its vertex index, which lets a test see how vertices were
// renumbered after a load.
class GraphSerializationTest : public ::testing::Test {
protected:
    // a -> c, b -> c, and d on its own.
    void SetUp() override
    {
        auto graph = std::make_shared<kelo::DocumentGraph>();
        for (int i = 0; i < 4; ++i) {
            auto node = kelo::createGraphNode();
            node->workStep.type = kelo::cam::WorkStepType::userDefined;
            node->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
            node->userData.insert("n", i);
            graph->addVertex(std::move(node));
        }
        graph->addArc(0, 2);
        graph->addArc(1, 2);
        graph->graphData().userData().insert("customer", "ACME");
        emit engine.documentGraphChanged(graph);
    }

    QByteArray bytes(const QString& body)
    {
        // The body is spliced into a function where g and vs are already declared, so it needs its
        // own return statement. The check is an EXPECT because gtest's ASSERT macros cannot be
        // used in a function that returns a value.
        const auto result = kelo::testing::runText(
            engine, "t", QStringLiteral("(function () { var g = kelo.graph; var vs = g.vertices();") + body + "})()");
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toByteArray();
    }

    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    // Loading gives nodes ids of the new run; the user data tells them apart.
    static int number(const kelo::DocumentGraph& graph, std::size_t v) { return graph[v]->userData.value("n").toInt(); }
};

TEST_F(GraphSerializationTest, TheWholeGraphLoadsAgain)
{
    const QByteArray project = bytes("return g.serialize();");
    // More than 11 bytes means that something follows the prefix compared next.
    ASSERT_GT(project.size(), 11);
    EXPECT_EQ(project.left(11), QByteArray::fromHex("BE0A1D1DAE4B656C6F1F8B"));
    const auto read = kelo::loadDocument(project.toStdString());
    ASSERT_EQ(read.status, kelo::DocumentFileReadStatus::success);
    ASSERT_EQ(read.graph->numVertices(), 4U);
    EXPECT_EQ(read.graph->numEdges(), 2U);
    // Index 3 still carries n = 3, so the load kept the vertex order.
    EXPECT_EQ(number(*read.graph, 3), 3);
    EXPECT_EQ(read.graph->graphData().userData().value("customer").toString(), QString("ACME"));
}

TEST_F(GraphSerializationTest, AComponentTakesTheVerticesJoinedThroughACommonTarget)
{
    // Arcs count in both directions: from 0 the walk goes forward to 2, then back along 1 -> 2 to
    // reach 1. Vertex 3 has no arc and stays out.
    for (const int start : { 0, 1, 2 }) {
        SCOPED_TRACE(start);
        const QByteArray project = bytes(
            QStringLiteral("return g.serializeUndirectedConnectedComponent(vs[%1], { part: 'left' });").arg(start));
        const auto read = kelo::loadDocument(project.toStdString());
        ASSERT_EQ(read.status, kelo::DocumentFileReadStatus::success);
        ASSERT_EQ(read.graph->numVertices(), 3U);
        for (std::size_t v = 0; v < 3; ++v) {
            // The order is that of the source graph whichever vertex was the start, so the arcs
            // checked below keep their indices.
            EXPECT_EQ(number(*read.graph, v), static_cast<int>(v));
        }
        EXPECT_TRUE(read.graph->arc(0, 2));
        EXPECT_TRUE(read.graph->arc(1, 2));
        // The second argument becomes the whole user data of the new graph; "customer" of the
        // source is not carried over.
        EXPECT_EQ(read.graph->graphData().userData(), (QVariantMap { { "part", "left" } }));
    }
    const auto alone
        = kelo::loadDocument(bytes("return g.serializeUndirectedConnectedComponent(vs[3], {});").toStdString());
    ASSERT_EQ(alone.status, kelo::DocumentFileReadStatus::success);
    ASSERT_EQ(alone.graph->numVertices(), 1U);
    EXPECT_EQ(alone.graph->numEdges(), 0U);
    // Source vertex 3 is now index 0, while its user data still says 3.
    EXPECT_EQ(number(*alone.graph, 0), 3);
}

TEST_F(GraphSerializationTest, AHandleOfAnotherGraphIsRefused)
{
    // Vertex 0 does exist in the engine's graph, so the refusal has to come from the documentGraph
    // value.
    const auto result = kelo::testing::runText(
        engine, "t", "kelo.graph.serializeUndirectedConnectedComponent({ vertex: 0, documentGraph: '0x1' }, {})");
    EXPECT_EQ(result.type, ScriptResult::Type::Error);
    EXPECT_NE(result.error.toStdString().find("graph.serializeSubGraph(): Invalid vertex."), std::string::npos);
}

} // namespace
