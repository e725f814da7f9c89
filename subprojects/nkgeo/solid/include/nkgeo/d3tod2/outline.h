#pragma once
// The outline of an assembly as a camera sees it: the largest closed
// counter-clockwise polygon bounded by the projected edges of all its bodies.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/point.h>

#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace nkgeo::d3tod2 {

struct EdgeSegment {
    Point3d start;
    Point3d end;
    d3::EdgeDescriptor edge = 0;
    std::shared_ptr<const d3::Brep> brep;
};

// Appends the mesh edge segments of the node's subtree in global coordinates;
// `frame` is the frame of the node's parent. Waits for meshes being computed.
void collectEdgeSegments(const std::shared_ptr<const d3::Assembly>& node, const CoordinateSystem3d& frame,
    std::vector<EdgeSegment>& segments);

// The empty polygon when the edges close no counter-clockwise region.
d2::Polygon projectOutline(const std::shared_ptr<const d3::Assembly>& assembly, const d3::Camera3& camera);

} // namespace nkgeo::d3tod2
