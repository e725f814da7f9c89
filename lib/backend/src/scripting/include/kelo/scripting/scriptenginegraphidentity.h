#pragma once
// The identity text by which script results and vertex references name a
// document graph state: "0x" and a hexadecimal number, "0x0" for no graph.
//
// The number is the graph object's serial, not its address: a graph made after
// another was released may get the same address, and a vertex reference kept
// from the old graph must not name a node of the new one.

#include <kelo/scripting/scriptenginesignaltypes.h>

#include <QString>

#include <memory>

namespace kelo::backend {

// The same graph object always gives the same text; a copy gets its own.
QString documentGraphIdentity(const std::shared_ptr<const kelo::DocumentGraph>& graph);

} // namespace kelo::backend
