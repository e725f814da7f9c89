// kelo.graph as module scripts see it: vertex handles, arcs around a vertex,
// reachability and the identity of the graph the handles belong to.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kelo::ScriptResult;
using kelo::testing::runText;

namespace {

// The test emits the engine's own signal to put a graph in force, with no document behind it.
// Scripts then see that graph until the next emit.
class JsDocumentGraphTest : public ::testing::Test {
protected:
    // 0 -> 2, 1 -> 2, 2 -> 3, and 4 on its own.
    void SetUp() override
    {
        // Filled while it is still mutable and afterwards held as const. Vertices are numbered in
        // the order they are added, from 0, and the arcs and the expected texts rely on these
        // numbers.
        auto graph = std::make_shared<kelo::DocumentGraph>();
        for (int i = 0; i < 5; ++i) {
            graph->addVertex();
        }
        graph->addArc(0, 2);
        graph->addArc(1, 2);
        graph->addArc(2, 3);
        graph->graphData().userData().insert("customer", "ACME");
        current = graph;
        emit engine.documentGraphChanged(current);
    }

    ScriptResult run(const QString& body)
    {
        // vs is read anew in front of every body, so its handles belong to the graph in force at
        // that run. ids() of an empty list is an empty text.
        return runText(engine, "t",
            QStringLiteral("(function () { var g = kelo.graph; var ids = function (l) { return l.map(function (v) { "
                           "return v.vertex; }).join(','); }; var vs = g.vertices();")
                + body + QStringLiteral("})()"));
    }
    std::string text(const QString& body)
    {
        const auto result = run(body);
        // An expectation and not an assertion, as assertions can only be used in functions that
        // return void. After a script error the returned text is compared all the same.
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toString().toStdString();
    }
    std::string error(const QString& body)
    {
        const auto result = run(body);
        EXPECT_EQ(result.type, ScriptResult::Type::Error) << body.toStdString();
        return result.error.toStdString();
    }

    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    std::shared_ptr<const kelo::DocumentGraph> current;
};

TEST_F(JsDocumentGraphTest, QueriesAnswerWithHandlesOfTheCurrentGraph)
{
    EXPECT_EQ(text("return ids(vs);"), "0,1,2,3,4");
    EXPECT_EQ(
        text("return ids(g.sources(vs[2])) + '|' + ids(g.targets(vs[2])) + '|' + ids(g.sources(vs[4]));"), "0,1|3|");
    // The order counts: reaching() gives the direct source 2 before 0 and 1, which lie one arc
    // further. The vertex asked about is not in its own list.
    EXPECT_EQ(text("return ids(g.reaching(vs[3])) + '|' + ids(g.reachable(vs[0]));"), "2,0,1|2,3");
    EXPECT_EQ(text("return vs.every(function (v) { return v.documentGraph === g.currentUuid(); }) + ' ' + "
                   "Object.keys(vs[0]).sort().join(',');"),
        "true documentGraph,vertex");
    // Direction is ignored here: 0 and 1 have no path to each other along the arcs but meet in 2.
    EXPECT_EQ(text("return g.undirectedConnectedComponents().map(ids).join('|');"), "0,1,2,3|4");
    EXPECT_EQ(text("return g.sourceMultiplicity(vs[1], vs[2]);"), "1");
    // Vertex 3 is a target of 2 and not a source. That is an error and not a multiplicity of 0.
    EXPECT_NE(error("return g.sourceMultiplicity(vs[3], vs[2]);").find("sourceVertex is not a source of vertex"),
        std::string::npos);
    EXPECT_NE(
        error("return g.sourceMultiplicity(vs[3], {});")
            .find(R"(Error converting script argument of type Vertex (argument 2 "targetVertex", field "vertex" is )"
                  R"(undefined) for function "sourceMultiplicity")"),
        std::string::npos);
    // The script gets its own copy of the user data, so writing to it does not reach the graph.
    EXPECT_EQ(text("var d = g.userData(); d.customer = 'other'; return g.userData().customer;"), "ACME");
}

TEST_F(JsDocumentGraphTest, BadVertexHandlesEndAsScriptErrors)
{
    // Out of range, from another graph, and not a handle at all.
    EXPECT_NE(error("return g.sources({ vertex: 5, documentGraph: vs[0].documentGraph });")
                  .find("graph.sources(): Invalid vertex."),
        std::string::npos);
    EXPECT_NE(
        error("return g.reachable({ vertex: 0, documentGraph: '0x0' });").find("graph.reachable(): Invalid vertex."),
        std::string::npos);
    EXPECT_NE(error("return g.article({ vertex: 9, documentGraph: vs[0].documentGraph });")
                  .find("graph.article(): Invalid vertex."),
        std::string::npos);
    EXPECT_NE(error("return g.targets(3);")
                  .find(R"(Error converting script argument of type Vertex (argument 1 "vertex" is a number) for )"
                        R"(function "targets")"),
        std::string::npos);

    // A handle kept from an earlier graph names nothing in the next one.
    const auto kept = text("return JSON.stringify(vs[0]);");
    // The new graph is a copy with the same five vertices, so vertex 0 exists in it too. The
    // handle is refused all the same: the identity of the graph decides, not its content.
    emit engine.documentGraphChanged(std::make_shared<const kelo::DocumentGraph>(*current));
    EXPECT_NE(
        error(QString::fromStdString("return g.targets(" + kept + ");")).find("Invalid vertex."), std::string::npos);
}

TEST_F(JsDocumentGraphTest, WithoutAGraphThereAreNoVerticesAndNoIdentity)
{
    // run() calls g.vertices() before every body, so both checks rely on it giving an empty list
    // without a graph. Only the question for the identity is an error.
    emit engine.documentGraphChanged(nullptr);
    EXPECT_EQ(text("return ids(vs);"), "");
    EXPECT_NE(
        error("return g.currentUuid();").find("graph.currentUuid(): DocumentGraph not available."), std::string::npos);
}

} // namespace
