// The hooks the handler consults: the fifteen (module, function) pairs, the
// hook each processing state calls, and that each pair is a function of the
// program's own module tree that the handler's reduced engine can import.
#include <kelo/graphhandler/hooktable.h>
#include <kelo/scripting/scriptengine.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Hook {
    const char* module;
    const char* function;
};

const Hook expectedHooks[] = {
    { "lib/userdata_utils.js", "computeNodeProcessingState" },
    { "src/backend_find_sheet_cutting_source.js", "findSheetCuttingSource" },
    { "lib/process_utils.js", "lookUpProcessType" },
    { "lib/userdata_utils.js", "mergeUserData" },
    { "src/backend_hooks_node_post_processing.js", "createWorkStep" },
    { "src/backend_hooks_node_post_processing.js", "updateWorkStep" },
    { "src/backend_hooks_node_post_processing.js", "createSources" },
    { "src/backend_hooks_node_pre_processing.js", "afterFillFromSources" },
    { "src/backend_hooks_node_pre_processing.js", "createWorkStep" },
    { "src/backend_hooks_node_pre_processing.js", "fillFromSources" },
    { "src/backend_hooks_node_pre_processing.js", "updateWorkStep" },
    { "lib/graph_utils.js", "setProjectNameIfEmpty" },
    { "src/backend_hooks_import.js", "updateUserData" },
    { "src/backend_hooks_import.js", "migrateSheetFilterSheetIds" },
    { "src/backend_hooks_import.js", "updateDeducedData" },
};

TEST(HookTable, NamesTheFifteenHooksAndNoneAtIndexFifteen)
{
    using kelo::backend::hookTable;
    ASSERT_EQ(hookTable.size(), std::size(expectedHooks) + 1);
    for (std::size_t i = 0; i < std::size(expectedHooks); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hookTable[i].modulePath, expectedHooks[i].module);
        EXPECT_EQ(hookTable[i].functionName, expectedHooks[i].function);
    }
    EXPECT_TRUE(hookTable[kelo::backend::noHook].modulePath.empty());
    // Before the work of a state: create and update the work step, fill it from
    // its sources, finish after that; after it: create or update the work step
    // and create the sources.
    using State = kelo::GraphNodeProcessingState;
    const std::pair<State, std::pair<int, int>> states[] = {
        { State::CreateWorkStep, { 8, 4 } },
        { State::UpdateWorkStep, { 10, 5 } },
        { State::CreateSources, { kelo::backend::noHook, 6 } },
        { State::FillFromSources, { 9, kelo::backend::noHook } },
        { State::AfterFillFromSources, { 7, kelo::backend::noHook } },
        { State::Finished, { kelo::backend::noHook, kelo::backend::noHook } },
    };
    for (const auto& [state, hooks] : states) {
        SCOPED_TRACE(static_cast<int>(state));
        EXPECT_EQ(kelo::backend::preProcessingHook(state), hooks.first);
        EXPECT_EQ(kelo::backend::postProcessingHook(state), hooks.second);
    }
}

// Imported on the reduced engine, which lacks ui, io.fs, locale and the
// graph manipulator: a module touching one of those while loading fails here.
TEST(HookTable, EveryHookIsAFunctionOfTheEmbeddedTreeOnTheHookEngine)
{
    QTemporaryDir dir;
    kelo::backend::HookScriptEngine engine { false, false, {}, std::nullopt };
    int count = 0;
    for (const auto& hook : expectedHooks) {
        SCOPED_TRACE(std::string(hook.module) + " " + hook.function);
        const QString path = dir.filePath(QStringLiteral("probe%1.js").arg(++count));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("import * as hooks from \"qrc:/js/%1\";\n"
                                  "export function f() { return typeof hooks[\"%2\"]; }\n")
                       .arg(QString::fromLatin1(hook.module), QString::fromLatin1(hook.function))
                       .toUtf8());
        file.close();
        const auto result = engine.runScriptModule("t", path, "f", {});
        EXPECT_EQ(result.type, kelo::ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString(), QString("function"));
    }
}

} // namespace
