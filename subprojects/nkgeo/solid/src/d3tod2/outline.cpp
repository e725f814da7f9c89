/*
 * Projects the mesh edges of an assembly onto the camera's view plane and picks the outline of the
 * result. The edges are collected recursively in global coordinates, turned into the view frame
 * and flattened by dropping z. The flat lines are then split into closed loops, and the largest
 * counter-clockwise loop becomes the outline, or an empty polygon when there is none.
 */
#include "d3tod2/outlineloops.h"

#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3tod2/outline.h>
#include <nkgeo/valueops.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace nkgeo::d3tod2 {

void collectEdgeSegments(const std::shared_ptr<const d3::Assembly>& node, const CoordinateSystem3d& frame,
    std::vector<EdgeSegment>& segments)
{
    if (!node) {
        return;
    }
    // A node's frame is relative to its parent, so the composed frame is the one passed on to the
    // children.
    const CoordinateSystem3d global = compose(frame, node->coordinateSystem);
    if (node->brep()) {
        const d3::PolyBrep& mesh = node->brep()->sharedData()->mesh();
        for (std::uint32_t e = 0; e < mesh.polyEdges.size(); ++e) {
            const auto& chain = mesh.polyEdges[e].polyVertexDescriptors;
            // A chain of n vertices gives n - 1 segments, each tagged with the index of its edge
            // and its body.
            for (std::size_t i = 1; i < chain.size(); ++i) {
                segments.push_back({ apply(global, mesh.polyVertices[chain[i - 1].value()].point),
                    apply(global, mesh.polyVertices[chain[i].value()].point), e, node->brep() });
            }
        }
    }
    for (const auto& child : node->subAssemblies) {
        collectEdgeSegments(child, global, segments);
    }
}

namespace detail {

d2::Path outlineLines(const std::shared_ptr<const d3::Assembly>& assembly, const d3::Camera3& camera)
{
    const CoordinateSystem3d view = d3::orthonormalFrame(camera);
    std::vector<std::array<double, 4>> projected;
    {
        // The inner block frees the 3D segments before the sort, since only the flat coordinates
        // are needed from there on.
        std::vector<EdgeSegment> segments;
        collectEdgeSegments(assembly, CoordinateSystem3d(), segments);
        projected.reserve(segments.size());
        for (const EdgeSegment& s : segments) {
            const Point3d a = view * s.start;
            const Point3d b = view * s.end;
            projected.push_back({ a.x(), a.y(), b.x(), b.y() });
        }
    }
    std::sort(projected.begin(), projected.end());
    // Drops exact repeats with the same direction, such as edges that lie behind one another in
    // the view.
    projected.erase(std::unique(projected.begin(), projected.end()), projected.end());
    d2::Path lines;
    for (const auto& [x1, y1, x2, y2] : projected) {
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        // Non-finite coordinates of a damaged mesh close no region.
        if (!(dx * dx + dy * dy >= 1e-8) || !std::isfinite(dx * dx + dy * dy)) {
            continue;
        }
        lines.push_back(d2::Segment(Point2d(x1, y1), Point2d(x2, y2)));
        lines.push_back(d2::Segment(Point2d(x2, y2), Point2d(x1, y1)));
    }
    return lines;
}

// The result points into `loops` and is valid only as long as that vector is. It is null without a
// counter-clockwise loop, and among equal areas the first one wins. closedLoops walks outer
// borders counter-clockwise and the cells inside them clockwise, so the orientation test leaves
// the cells out.
const d2::Polygon* largestCounterClockwiseLoop(const std::vector<d2::Polygon>& loops)
{
    const d2::Polygon* best = nullptr;
    for (const d2::Polygon& loop : loops) {
        if (loop.orientation() == 1
            && (best == nullptr || std::abs(loop.signedArea()) > std::abs(best->signedArea()))) {
            best = &loop;
        }
    }
    return best;
}

} // namespace detail

d2::Polygon projectOutline(const std::shared_ptr<const d3::Assembly>& assembly, const d3::Camera3& camera)
{
    const std::vector<d2::Polygon> loops = detail::closedLoops(detail::outlineLines(assembly, camera));
    const d2::Polygon* best = detail::largestCounterClockwiseLoop(loops);
    // The segments are copied because `best` points into the local `loops`.
    return best != nullptr ? d2::Polygon(best->segments) : d2::Polygon();
}

} // namespace nkgeo::d3tod2
