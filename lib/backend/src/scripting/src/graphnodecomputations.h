#pragma once
// What kelo.node computes from a node's work step rather than reads: bend-line
// data and flange lengths of bent parts, the prism camera, which work-step
// types a node can take, and the technical drawings of its bends. Every
// function only reads its (shared, immutable) arguments, so the asynchronous
// ones may run on pool threads.

#include "graphnoderesults.h"

#include <kelo/base/cam/workstep.h>
#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>

#include <memory>
#include <optional>
#include <vector>

namespace nkcad::bendgraph {
struct Bend;
}

namespace kelo::backend {

// The thickness rounded to a multiple of 0.001: the remainder of |t| by 0.001,
// from 0.0005 up, rounds away from zero. 2.0004 gives 2, 2.0005 gives 2.001.
double roundedSheetThickness(double thickness);

// One entry per bend of the resulting bend graph, or an empty list when the
// work step lacks a bend graph; requires a thickness and a 2D representation.
// Rethrows an exception the resulting bend graph's computation ended with.
std::vector<BendLineData> computeBendLineData(const cam::WorkStep& workStep, double thickness);

// One entry per bend of the constructed bend graph.
std::vector<BendLineFlangeLength> computeBendLineFlangeLengths(const cam::WorkStep& workStep, double thickness);

// The extent of flange `vertex` in the frame of the bend: its outer contours
// mapped through the bend side's frame. Empty (inverted) without polygons.
nkgeo::Box2d flangeExtentBox(const nkcad::bendgraph::Bend& bend, std::size_t vertex,
    const std::vector<std::vector<nkgeo::d2::InnerOuterPolygon>>& polygons);

// Looks along the bends of a part whose bends are all parallel.
std::optional<nkgeo::d3::Camera3> prismBodyCamera(const cam::WorkStep& workStep);

// Whether the node's work step can become one of that type; any failure of
// the creation means no.
bool isWorkStepTypeAvailable(const GraphNode& node, cam::WorkStepType type);

// The requested types (all eleven when none) that are available, in request
// order. With `multiThreaded` every check runs as a pool task and all are
// started before the first is awaited; a waiting thread runs a check no pool
// thread has taken, so waiting inside a pool task cannot deadlock.
nkstd::vector<cam::WorkStepType> workStepAvailability(
    const std::shared_ptr<const GraphNode>& node, const std::vector<cam::WorkStepType>& types, bool multiThreaded);

// A userDefinedBase node that could become a sheet-cutting or bending node.
bool canForceSheetMetalPart(const std::shared_ptr<const GraphNode>& node, bool multiThreaded);

// The technical drawings of the bends of a sheet-metal part; none for other
// nodes, and none (logged) when a drawing cannot be made.
nkstd::vector<MeasurementScene> computeTechnicalDrawings(const std::shared_ptr<const GraphNode>& node, double fontSize);

} // namespace kelo::backend
