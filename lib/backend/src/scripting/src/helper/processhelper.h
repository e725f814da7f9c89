#pragma once
// Which processes of a process table a graph node may take, and where that
// table comes from. The node object lists them, and the graph manipulator
// refuses a process change outside them; both read the table the same way,
// so an offered process is never refused.

#include <kelo/base/data/processtree/processhierarchy.h>
#include <kelo/base/data/usertables/anytable.h>

#include <memory>
#include <optional>

namespace kelo {
class GraphNode;
}

namespace kelo::backend {

// The rows of the first process table among the tables, if any.
std::optional<ProcessRows> findProcessTable(const rowapi::AnyTables& tables);

// The process table in effect: the external one, else the internal one, else
// the built-in default.
ProcessRows effectiveProcessTable(const rowapi::AnyTables& externalTables, const rowapi::AnyTables& internalTables);

// The rows the node may take as its process, in tree order (by depth, then by
// row order): switched on along their branch, of a real process type, and of
// a work-step type the node's work step can become. An inconsistent table is
// logged and gives none. node must not be null.
ProcessRows allowedProcesses(const ProcessRows& processTable, const std::shared_ptr<const GraphNode>& node);

} // namespace kelo::backend
