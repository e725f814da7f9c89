#pragma once
// The bend graph with its bend deductions applied: every zone widened to its
// flat width and the flanges beyond it moved accordingly, optionally with the
// shapes at bend corners improved.

#include <nkcad/bendgraph/bendgraph.h>

#include <memory>

namespace nkcad::bendgraph {

// A new graph; the input is not changed. A bend whose developed width is 0
// keeps its zone (logged as a warning) instead of being scaled.
std::shared_ptr<const BendGraph> deriveBendGraph(const std::shared_ptr<const BendGraph>& graph, bool improveShape);

} // namespace nkcad::bendgraph
