#pragma once
// The features in the cut-outs of a detected sheet's surfaces: protrusions on
// one side, beadings seen from both, and the regions they swallow removed from
// the surface graphs.

#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetsurfacefeatures.h>
#include <nkcad/sheet/sheetsurfaceproperty.h>
#include <nkcore/nkgraph/vertex.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/d3/graph/facegraph.h>

#include <memory>
#include <optional>

namespace nkcad {

// The sheet (with its reduced graphs) followed by the beadings and
// protrusions, before pockets and countersinkings are told apart; empty when
// the two sides' reduced graphs disagree, and then the sheet is left as it was.
nkstd::vector<Feature> findSurfaceFeatures(Sheet& sheet);

// The face uses next to the surface's face uses that are not its own,
// ascending and each once.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> surfaceNeighbourFaceUses(
    const Sheet& sheet, const SheetSurfaceProperty& surface);

// The face uses of all vertices of the graph, ascending with repeats.
nkstd::vector<nkgeo::d3::FaceUseDescriptor> sortedGraphFaceUses(const nkgeo::d3::graph::FaceGraph& graph);

namespace detail {
struct FaceBoxes;
} // namespace detail

// Tells whether a lower protrusion shows the upper one from the other side:
// anchored at `oppositeAnchor`, no face in common, and every upper face has a
// lower face at the sheet's thickness.
class isOppositeProtrusion {
public:
    isOppositeProtrusion(std::optional<nkgraph::Vertex> oppositeAnchor, const Protrusion& upper, const Sheet& sheet);
    // With the boxes of the faces' meshes: face pairs too far apart for the
    // thickness are not measured (same answers, fewer distance lookups).
    isOppositeProtrusion(std::optional<nkgraph::Vertex> oppositeAnchor, const Protrusion& upper, const Sheet& sheet,
        std::shared_ptr<const detail::FaceBoxes> boxes);
    bool operator()(const Protrusion& lower) const;

private:
    std::optional<nkgraph::Vertex> m_oppositeAnchor;
    const Protrusion& m_upper;
    const Sheet& m_sheet;
    std::shared_ptr<const detail::FaceBoxes> m_boxes;
};

} // namespace nkcad
