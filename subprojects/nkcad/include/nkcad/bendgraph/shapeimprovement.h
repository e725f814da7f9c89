#pragma once
// Bend zones widened by their deductions run into each other beyond the
// corner of a flange that two bends leave. They are trimmed along two mitre
// lines through the corner point, each turned 5 degrees from the corner's
// bisector towards its own bend, so that a narrow wedge stays free between
// them. Only zone areas change.

#include <nkcad/bendgraph/bendgraph.h>

#include <utility>

namespace nkcad::bendgraph {

struct BendEntry {
    nkgraph::Edge edge;
    Bend bend;
};

// Every corner of the graph, flange by flange; a copy, the input unchanged.
// nkcad::Exception "invalid bends" when an overlap separates a zone from its
// flange edge, "Invalid bends" when overlapping bends of a flange run
// parallel.
BendGraph improveShape(const BendGraph& graph);
// A copy with one corner step applied to the pair (edges looked up by their ends).
BendGraph improveBendPair(const BendGraph& graph, const std::pair<BendEntry, BendEntry>& pair);
// One corner: the two bends, trimmed when both edges start from the same
// flange and their zones overlap there, otherwise unchanged.
std::pair<Bend, Bend> shapeImprovementStep(const BendGraph& graph, const std::pair<BendEntry, BendEntry>& pair);
// The parts of the rectangle (edge coordinates of frame) left and right of
// the line through point along direction (both in flange coordinates). A
// rectangle below 1e-4 in area gives two empty parts.
std::pair<nkgeo::d2::Area, nkgeo::d2::Area> splitRectangle(
    const nkgeo::Point2d& point, const nkgeo::Vector2d& direction, const Frame2d& frame, const nkgeo::Box2d& rectangle);

} // namespace nkcad::bendgraph
