/*
 * Moves a planar face by a translation, intersects it with a second face and counts the distinct
 * edges of the common part. The result has three cases to keep apart: no value for a bad index, a
 * non-planar first face or a kit failure; 0 when the faces share no area; otherwise the number of
 * edges.
 */
#include "impl.h"
#include "occtthreads.h"

#include <nkgeo/kit/faceoverlap.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Tool.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

namespace nkgeo::kit {

std::optional<std::size_t> commonEdgeCountAfterOffset(
    const IndexedBody& body, std::uint32_t faceA, std::uint32_t faceB, const Vector3d& translation)
{
    using Result = std::optional<std::size_t>;
    return detail::guarded("face overlap after offset", Result {}, [&]() -> Result {
        const auto& faces = body.impl().faces;
        if (faceA >= static_cast<std::uint32_t>(faces.Extent())
            || faceB >= static_cast<std::uint32_t>(faces.Extent())) {
            return std::nullopt;
        }
        const TopoDS_Face a = TopoDS::Face(faces(static_cast<int>(faceA) + 1));
        const TopoDS_Face b = TopoDS::Face(faces(static_cast<int>(faceB) + 1));
        // Just the first face has to be a plane; the second may lie on another kind of surface.
        if (BRepAdaptor_Surface(a, /*restriction*/ false).GetType() != GeomAbs_Plane) {
            return std::nullopt;
        }
        // A plane's offset is the plane moved along its normal; the face's
        // bounds move with it.
        gp_Trsf move;
        move.SetTranslation(gp_Vec(translation.x(), translation.y(), translation.z()));
        BRepBuilderAPI_Transform moved(a, move, /*copy*/ true);
        if (!moved.IsDone()) {
            return std::nullopt;
        }
        // The constructor of BRepAlgoAPI_Common runs the operation at once, so this call has to
        // come before it.
        detail::useProgramThreads();
        BRepAlgoAPI_Common common(moved.Shape(), b);
        if (!common.IsDone() || common.HasErrors()) {
            return std::nullopt;
        }
        TopTools_IndexedMapOfShape edges;
        TopTools_IndexedMapOfShape commonFaces;
        TopExp::MapShapes(common.Shape(), TopAbs_FACE, commonFaces);
        // Edges without a face in the result count as no overlap.
        if (commonFaces.IsEmpty()) {
            return std::size_t { 0 };
        }
        // The map holds an edge shared by two result faces once. A single rectangle with unsplit
        // sides gives 4.
        TopExp::MapShapes(common.Shape(), TopAbs_EDGE, edges);
        return static_cast<std::size_t>(edges.Extent());
    });
}

} // namespace nkgeo::kit
