#pragma once
// Small geometric operations of the bend drawings: projections into a view,
// the 2D points of a flange, the collision test of a dimension candidate,
// outline comparison and order, box clipping and the edge lines of a view.

#include <nkcad/bendmeasurement/measurementgraph.h>
#include <nkcad/bendmeasurement/viewrenderer.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/scene.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace nkcad {

struct OutlineRecord {
    std::uint64_t firstFlange = 0;
    nkgeo::d2::Path outline;
    std::uint64_t secondFlange = 0;
};

// A linear dimension moved by multiplier x offset, tested against a scene.
struct CandidatePlacement {
    const nkgeo::d2::Scene* scene = nullptr;
    std::array<nkgeo::Point2d, 4> corners;
    double clearance = 0.0;
    nkgeo::Vector2d offset;
    double multiplier = 1.0;
    double fontSize = 0.0;
    double scale = 0.0;
};

nkgeo::Point2d projectPoint(const ViewRenderer& renderer, const nkgeo::Point3d& p,
    const nkgeo::CoordinateSystem3d& placement = nkgeo::CoordinateSystem3d());
std::pair<nkgeo::Point2d, nkgeo::Point2d> projectPointPair(const ViewRenderer& renderer, const nkgeo::Point3d& a,
    const nkgeo::Point3d& b, const nkgeo::CoordinateSystem3d& placement = nkgeo::CoordinateSystem3d());
nkgeo::Vector2d projectDirection(const ViewRenderer& renderer, const nkgeo::Vector3d& d);

// The far points and feet of both sides, then the arc edges of the flange's
// bends (a bend side without an arc edge adds nothing).
std::vector<nkgeo::Point2d> flangePointSet(
    const nkgeo::d3::Brep& brep, const MeasurementGraph& graph, const ViewRenderer& renderer, nkgraph::Vertex flange);

// The box a scene text is drawn in: it hangs one label height (font size x
// scale) from its position, which is why labels are moved up by that height
// when they are added.
std::array<nkgeo::Point2d, 4> drawnTextBox(const nkgeo::d2::Text& text, double fontSize, double scale);
// Parallel or opposed within about 0.256 degrees.
bool isParallelTo(const nkgeo::Vector2d& direction, const nkgeo::d2::Segment& segment);
bool collidesWithScene(const CandidatePlacement& candidate);
// Whether one of the four (moved) edges of a candidate comes within
// `clearance` of some segment of the path; the test collidesWithScene makes
// against every path and polygon of the scene.
bool quadEdgesNearPath(const std::array<nkgeo::d2::Segment, 4>& edges, const nkgeo::d2::Path& path, double clearance);
bool sameStartDirection(const nkgeo::d2::Path& a, const nkgeo::d2::Segment& s);
// B is A moved and started at another segment; empty outlines are never the same shape.
bool sameOutlineShape(const nkgeo::d2::Path& a, const nkgeo::d2::Path& b);
bool outlineRecordLess(const OutlineRecord& a, const OutlineRecord& b);
// The crossings of the segment A-B with the box's four sides, in side order.
std::vector<nkgeo::Point2d> boxEdgeIntersections(
    const nkgeo::Box2d& box, const nkgeo::Point2d& a, const nkgeo::Point2d& b);
// One line per consecutive pair of the edge's mesh chain.
void addMeshPolyline(ViewRenderer& renderer, const std::shared_ptr<const nkgeo::d3::Brep>& brep, std::uint32_t edge,
    const nkgeo::CoordinateSystem3d& transform = nkgeo::CoordinateSystem3d());

} // namespace nkcad
