#pragma once
// The loops of a body's faces as 2D polygons in a frame attached to the face:
// straight edges become lines, circles parallel to the frame's plane arcs, and
// every other edge a polyline within the tolerance. Heights above the frame's
// plane are kept per edge image and dropped in the polygons.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/brep.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace nkgeo::d3tod2 {

// One edge use seen in the face frame, in its direction of travel.
struct EdgeImage {
    d2::Path segments;
    // The heights above the frame's plane at each segment's start and end.
    std::vector<std::pair<double, double>> heights;
};

// With a global frame (an assembly node, or null for none) the body's points
// are first taken into the coordinates of the node's topmost ancestor, where
// the face frame must then be given.
EdgeImage edgeImage(const d3::Assembly* globalFrame, const d3::Brep& brep, d3::EdgeDescriptor edge, double from,
    double to, double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame);

// Runs through the loop's edge uses in list order, each against its own
// direction, beginning with the first use of `startEdge` (or the first use when
// -1 or absent). Gaps wider than `tolerance` are bridged by lines.
d2::Polygon createPolygon(const d3::Assembly* globalFrame, const d3::Brep& brep, d3::LoopUseDescriptor loopUse,
    double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame, std::int64_t startEdge);

// The face use's outer loop and its inner loops in their order.
d2::InnerOuterPolygon createInnerOuterPolygon(const d3::Assembly* globalFrame, const d3::Brep& brep,
    d3::FaceUseDescriptor faceUse, double tolerance, double tessellationTolerance, const CoordinateSystem3d& faceFrame,
    std::int64_t startEdge);

} // namespace nkgeo::d3tod2
