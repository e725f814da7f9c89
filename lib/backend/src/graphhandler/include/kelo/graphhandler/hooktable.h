/*
 * Two small arrays turn a node's processing state into a row number, and that row of the table
 * names the script module and function to run. Everything is constant data, so lookups share no
 * changing state.
 */
#pragma once
// The script functions the handler consults, by index. Index 15 stands for no
// hook: calling it yields an invalid value at once.

#include <kelo/base/documentgraph/graphnodeprocessingstate.h>

#include <array>
#include <string_view>

namespace kelo::backend {

// Holds views only, so the text must outlive the row; the string literals below do.
struct HookRow {
    std::string_view modulePath;
    std::string_view functionName;
};

inline constexpr int noHook = 15;

// Positions are the hook numbers: inserting or moving a row silently redirects the numbers in the
// two arrays below.
inline constexpr std::array<HookRow, 16> hookTable { {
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
    { "", "" },
} };

// Indexed by the processing state the task started from.
inline constexpr std::array<int, 6> preProcessingHooks { 8, 10, noHook, 9, 7, noHook };
// State 0 gives 4, createWorkStep of the post-processing module; before the task it gives 8, the
// pre-processing function of that name.
inline constexpr std::array<int, 6> postProcessingHooks { 4, 5, 6, noHook, noHook, noHook };

constexpr int preProcessingHook(GraphNodeProcessingState state)
{
    // The subscript is unchecked, so the state's value must be 0 to 5.
    return preProcessingHooks[static_cast<std::size_t>(state)];
}
constexpr int postProcessingHook(GraphNodeProcessingState state)
{
    return postProcessingHooks[static_cast<std::size_t>(state)];
}

} // namespace kelo::backend
