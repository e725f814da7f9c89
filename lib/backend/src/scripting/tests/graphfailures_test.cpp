// Failures inside the work of graph and node methods end the call as script
// errors and the engine goes on: a project write that fails part-way, and a
// geometry result of a body that failed when it was computed.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/importstep.h>
#include <kelo/base/documentgraph/projectfile.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/prebrep.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using kelo::ScriptResult;
using kelo::cam::WorkStepType;

// Gives a finished node with empty article attributes and nothing else but its type; each test
// adds the assemblies or the part it needs.
std::shared_ptr<kelo::GraphNode> node(WorkStepType type)
{
    auto n = kelo::createGraphNode();
    n->workStep.type = type;
    n->processingState = kelo::GraphNodeProcessingState::Finished;
    n->articleAttributes = std::make_shared<const kelo::ArticleAttributes>();
    return n;
}

// The body becomes the inside of a function called at once, so it needs its own return statement
// to give a value. It can use g for the graph, n for the node methods and vs for the vertices.
ScriptResult run(kelo::backend::MainScriptEngine& engine, const QString& body)
{
    return kelo::testing::runText(engine, "t",
        QStringLiteral("(function () { var g = kelo.graph; var n = kelo.node; var vs = g.vertices();\n") + body
            + QStringLiteral("})()"));
}

// Gives one text for either ending of a run, so that a failed assertion shows the script error and
// a comparison with an expected value fails on an error too.
std::string outcome(const ScriptResult& result)
{
    return result.type == ScriptResult::Type::Error ? "error: " + result.error.toStdString()
                                                    : result.returnValue.toString().toStdString();
}

// The sizes are compared first because the subtraction is unsigned and would wrap for a text
// shorter than the end.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A part whose body is still being read cannot be written: the archive stops
// part-way with an exception, which ends the call; a part of the job without
// it is written as ever.
TEST(GraphFailures, AProjectWriteThatStopsPartWayEndsAsAScriptError)
{
    auto root = nkgeo::d3::Assembly::create();
    root->name = "pending";
    auto child = nkgeo::d3::Assembly::create();
    child->setPreBrep(nkgeo::d3::PreBrep::create(nullptr, 0));
    // The tree is linked by hand in both directions, from child to parent and from parent to
    // child.
    child->parent = root;
    root->subAssemblies.push_back(child);
    auto pending = node(WorkStepType::userDefinedBase);
    pending->workStep.inputAssembly = root;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    // No edge joins the two vertices, so each is a connected component of its own: vs[0] holds the
    // unreadable body and vs[1] does not.
    graph->addVertex(pending);
    graph->addVertex(node(WorkStepType::userDefined));
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    // The test emits the engine's own signal to hand it the graph; the scripts then find it as
    // kelo.graph.
    emit engine.documentGraphChanged(graph);

    const struct {
        const char* call;
        const char* error;
    } failing[] = {
        { "g.serialize()", "graph.serialize(): Assembly invalid" },
        { "g.serializeUndirectedConnectedComponent(vs[0], {})",
            "graph.serializeUndirectedConnectedComponent(): Assembly invalid" },
    };
    // Both calls run on the same engine, so the second also shows that the first failure left it
    // usable.
    for (const auto& f : failing) {
        SCOPED_TRACE(f.call);
        const auto result = run(engine, QStringLiteral("return %1;").arg(QString::fromLatin1(f.call)));
        ASSERT_EQ(result.type, ScriptResult::Type::Error) << outcome(result);
        EXPECT_NE(result.error.toStdString().find(f.error), std::string::npos) << result.error.toStdString();
    }
    const auto other = run(engine, "return g.serializeUndirectedConnectedComponent(vs[1], { part: 1 });");
    ASSERT_EQ(other.type, ScriptResult::Type::Success) << outcome(other);
    // The bytes are read back as a document to show that the archive is whole; it holds just the
    // one vertex of that component.
    const auto read = kelo::loadDocument(other.returnValue.toByteArray().toStdString());
    ASSERT_EQ(read.status, kelo::DocumentFileReadStatus::success);
    EXPECT_EQ(read.graph->numVertices(), 1u);
}

// The measuring drawings of a bent part read its body's mesh and boxes,
// which were computed lazily and failed: the failure ends the call, or
// fails the future, whether computed at once or on the pool.
TEST(GraphFailures, AFailedGeometryResultOfABodyEndsAsAScriptError)
{
    auto imported = kelo::importStep(kelo::testing::readFixture("generated/L90.step"));
    if (!imported.success) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    // A std::function, since the lambda calls itself for the sub-assemblies. The finished body is
    // taken from the PreBrep before that is cleared, so that each assembly ends up with a plain
    // Brep.
    std::function<void(nkgeo::d3::Assembly&)> finish = [&](nkgeo::d3::Assembly& a) {
        if (a.preBrep()) {
            a.setBrep(a.preBrep()->brep());
            a.setPreBrep(nullptr);
        }
        for (const auto& c : a.subAssemblies) {
            finish(*c);
        }
    };
    finish(*imported.assembly);
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    for (const auto& a : imported.assembly->recursiveSubAssemblies()) {
        if (a->brep() && !brep) {
            brep = a->brep();
        }
    }
    ASSERT_TRUE(brep);
    auto parts = nkcad::detectSheetParts(*brep, true);
    ASSERT_EQ(parts.size(), 1u);
    auto bending = node(WorkStepType::sheetBending);
    bending->workStep.part = std::make_shared<const nkcad::Part>(std::move(parts.front()));
    // Both assemblies are the imported one, which holds the body whose results are made to fail
    // below.
    bending->workStep.inputAssembly = imported.assembly;
    bending->workStep.assembly = imported.assembly;
    auto graph = std::make_shared<kelo::DocumentGraph>();
    graph->addVertex(bending);

    // The shared data are handed out as const; the cast lets the test plant failed results in the
    // very object that the drawings read.
    auto data = std::const_pointer_cast<nkgeo::d3::BrepSharedData>(brep->sharedData());
    // Replaces a result with a future that already holds an exception. The decay strips the const
    // reference that get() of a shared future returns, which leaves the value type the promise
    // needs; each reader then gets the exception from get().
    const auto fail = [](auto& result) {
        std::promise<std::decay_t<decltype(result.get())>> failed;
        failed.set_exception(std::make_exception_ptr(std::runtime_error("the mesher gave up")));
        result = failed.get_future().share();
    };
    fail(data->polyBrep);
    fail(data->areaVolumeCentroid);
    fail(data->boundingBox);
    fail(data->tightBoundingBox);

    // Without threads the asynchronous call does its work at once and fails under its own name.
    // With threads it returns a future first, and the failure appears under getFutureResult, which
    // waits for it.
    const struct {
        bool threaded;
        const char* call;
        const char* error;
    } cases[] = {
        { false, "n.bendMeasurementScenes(vs[0], 3)", "node.bendMeasurementScenes(): the mesher gave up" },
        { false, "n.asyncBendMeasurementScenes(vs[0], 3)", "node.asyncBendMeasurementScenes(): the mesher gave up" },
        { true, "n.bendMeasurementScenes(vs[0], 3)", "node.bendMeasurementScenes(): the mesher gave up" },
        { true, "kelo.util.getFutureResult(n.asyncBendMeasurementScenes(vs[0], 3))",
            "util.getFutureResult(): The asynchronous task failed: the mesher gave up" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.threaded ? ", threads" : ", single thread"));
        // Each case gets a fresh engine, while the graph and its failed results are shared by all
        // cases.
        kelo::backend::MainScriptEngine engine { c.threaded, false, {}, std::nullopt };
        emit engine.documentGraphChanged(graph);
        const auto result = run(engine, QStringLiteral("return %1;").arg(QString::fromLatin1(c.call)));
        ASSERT_EQ(result.type, ScriptResult::Type::Error) << outcome(result);
        // Just the end of the error is compared, so text in front of the call's name does not
        // matter.
        EXPECT_TRUE(endsWith(result.error.toStdString(), c.error)) << result.error.toStdString();
        // A plain call on the same engine must still answer after the failure.
        EXPECT_EQ(outcome(run(engine, "return n.workStepType(vs[0]);")), "sheetBending");
    }
}

} // namespace
