// What the engine hands its script objects and the signals it relays for them.
#include "jsassembly.h"
#include "jsdocumentgraphmanipulator.h"
#include "jsnest2.h"
#include "jsui.h"

#include <kelo/base/documentgraph/documentgraph.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptenginegraphidentity.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kelo::backend::HookScriptEngine;
using kelo::backend::JsDocumentGraphManipulator;
using kelo::backend::MainScriptEngine;
using kelo::backend::ScriptEngineBase;

namespace {

// The script objects are found as `QObject` children of the engine, so their types and parentage
// are part of what is tested. `JsUtil` reports no threading even where the engine's other objects
// do.
TEST(ScriptEngineWiring, ObjectsGetTheProfilingFlagAndSomeTheThreadedFlag)
{
    MainScriptEngine engine { true, true, {}, std::nullopt };
    EXPECT_TRUE(engine.findChild<kelo::backend::JsUtil*>()->profiling());
    EXPECT_TRUE(engine.findChild<kelo::backend::JsUi*>()->profiling());
    EXPECT_TRUE(engine.findChild<kelo::backend::JsUi*>()->threaded());
    EXPECT_TRUE(engine.findChild<kelo::backend::JsNest2*>()->threaded());
    EXPECT_TRUE(engine.findChild<kelo::backend::JsAssembly*>()->threaded());
    EXPECT_FALSE(engine.findChild<kelo::backend::JsUtil*>()->threaded());

    // The hook engine has the utility and assembly objects but neither the user interface object
    // nor the graph manipulator, so a hook script has no such child object to work with.
    HookScriptEngine hook { false, false, {}, std::nullopt };
    EXPECT_FALSE(hook.findChild<kelo::backend::JsUtil*>()->profiling());
    EXPECT_FALSE(hook.findChild<kelo::backend::JsAssembly*>()->threaded());
    EXPECT_EQ(hook.findChild<kelo::backend::JsUi*>(), nullptr);
    EXPECT_EQ(hook.findChild<JsDocumentGraphManipulator*>(), nullptr);
}

// `Impl` is appended to each name as it stands: a name that already ends in `Impl` gets a second
// one, and case and order are kept, so `injectNode` and `InjectNode` remain two entries.
TEST(ScriptEngineWiring, TheGraphManipulatorKeepsTheProfiledOperationNames)
{
    MainScriptEngine engine { false, false, { "injectNode", "addConstAssemblyImpl", "InjectNode" }, std::nullopt };
    EXPECT_EQ(engine.findChild<JsDocumentGraphManipulator*>()->profiledOperations(),
        (QStringList { "injectNodeImpl", "addConstAssemblyImplImpl", "InjectNodeImpl" }));
}

TEST(ScriptEngineWiring, GraphManipulatorSignalsComeOutOfTheEngine)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    auto* manipulator = engine.findChild<JsDocumentGraphManipulator*>();
    std::vector<QString> seen;
    // Engine and manipulator live in the test's thread, so the signals are delivered during the
    // `emit` and `seen` is complete, in emission order, without an event loop. `%1` prints a bool
    // as 1 or 0.
    QObject::connect(
        &engine, &ScriptEngineBase::undoPossible, [&](bool p) { seen.push_back(QString("undo %1").arg(p)); });
    QObject::connect(
        &engine, &ScriptEngineBase::redoPossible, [&](bool p) { seen.push_back(QString("redo %1").arg(p)); });
    QObject::connect(&engine, &ScriptEngineBase::backgroundThreadChange,
        [&](int diff) { seen.push_back(QString("background %1").arg(diff)); });
    emit manipulator->undoPossible(true);
    emit manipulator->redoPossible(false);
    emit manipulator->backgroundThreadChange(-2);
    EXPECT_EQ(seen, (std::vector<QString> { "undo 1", "redo 0", "background -2" }));

    // A new graph from the manipulator becomes the engine's current graph.
    const auto graph = std::make_shared<const kelo::DocumentGraph>();
    // The identity is computed from the same shared pointer that is emitted, so the check holds
    // only if the engine has taken over exactly this graph.
    emit manipulator->documentGraphChanged(graph);
    EXPECT_EQ(engine.currentDocumentGraphId(), kelo::backend::documentGraphIdentity(graph));
}

} // namespace
