// The node object's pool work: checks started from the script thread and from
// inside pool tasks, with a pool of a single thread, must neither deadlock nor
// race, and answer as single-thread mode does.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/scripting/scriptengine.h>
#include <nkgeo/d3/assembly.h>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::cam::WorkStepType;

class OneThreadPool {
public:
    OneThreadPool()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneThreadPool() { QThreadPool::globalInstance()->setMaxThreadCount(m_count); }

private:
    int m_count;
};

std::shared_ptr<const kelo::DocumentGraph> graphOfBaseParts(int count)
{
    auto graph = std::make_shared<kelo::DocumentGraph>();
    for (int i = 0; i < count; ++i) {
        auto node = kelo::createGraphNode();
        node->workStep.type = i % 2 == 0 ? WorkStepType::userDefinedBase : WorkStepType::transform;
        node->workStep.inputAssembly = nkgeo::d3::Assembly::create();
        node->workStep.assembly = node->workStep.inputAssembly;
        graph->addVertex(node);
    }
    return graph;
}

std::string answers(MainScriptEngine& engine)
{
    // Every future is started before the first is read.
    const auto result = kelo::testing::runText(engine, "t",
        "(function () { var n = kelo.node; var vs = kelo.graph.vertices();"
        " var f = vs.map(function (v) { return n.asyncCanForceSheetMetalPart(v); });"
        " var s = vs.map(function (v) { return n.asyncBendMeasurementScenes(v, 16); });"
        " var a = vs.map(function (v) { return n.checkWorkStepAvailability(v, []).join('+'); });"
        " return f.map(function (x, i) { return kelo.util.getFutureResult(x) + ':' + a[i] + ':'"
        " + kelo.util.getFutureResult(s[i]).length; }).join(' '); })()");
    EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    return result.returnValue.toString().toStdString();
}

TEST(JsGraphNodeConcurrency, PoolChecksAnswerAsSingleThreadModeWithoutDeadlock)
{
    const auto graph = graphOfBaseParts(8);
    MainScriptEngine sync { false, false, {}, std::nullopt };
    emit sync.documentGraphChanged(graph);
    const auto expected = answers(sync);
    EXPECT_NE(expected.find("false:userDefinedBase:0"), std::string::npos) << expected;

    OneThreadPool pool;
    MainScriptEngine threaded { true, false, {}, std::nullopt };
    emit threaded.documentGraphChanged(graph);
    EXPECT_EQ(answers(threaded), expected);
    // The graph may change while tasks still hold its nodes.
    emit threaded.documentGraphChanged(std::make_shared<const kelo::DocumentGraph>());
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
