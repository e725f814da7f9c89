/*
 * Lifts the frame of a work step's flat representation into 3D and, if there is a bend graph,
 * composes it with that graph's coordinate system.
 */
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/twodimreptransformation.h>
#include <kelo/base/cam/workstep.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkgeo/matrix.h>

namespace kelo::cam {

std::optional<nkgeo::CoordinateSystem3d> twoDimRepTransformation(const WorkStep& workStep)
{
    if (!workStep.twoDimRep) {
        return std::nullopt;
    }
    const auto& flat = workStep.twoDimRep->transformation;
    // The 2D frame lifted into the plane z = 0.
    nkgeo::CoordinateSystem3d lifted;
    lifted.origin = nkgeo::Vector3d { flat.origin.entries[0], flat.origin.entries[1], 0.0 };
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t col = 0; col < 2; ++col) {
            lifted.rotationMatrix(row, col) = flat.rotationMatrix(row, col);
        }
    }
    // The determinant is 1 for a rotation and -1 for a mirrored frame; in the second case z flips
    // too, so the lifted frame stays right-handed.
    lifted.rotationMatrix(2, 2) = nkgeo::determinant(flat.rotationMatrix);
    if (const auto& graph = workStep.internalDetails.bendGraph) {
        return nkgeo::compose(graph->graphData().coordinateSystem, lifted);
    }
    if (workStep.twoDimInput) {
        return lifted;
    }
    return std::nullopt;
}

} // namespace kelo::cam
