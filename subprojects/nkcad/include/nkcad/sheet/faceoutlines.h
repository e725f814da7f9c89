#pragma once
// The 2D outlines of a body's planar face uses, the faces that lie across the
// material from a face, and the planar area of a sheet's upper surface.

#include <nkcad/sheet/sheet.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/brep.h>

#include <future>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace nkcad {

// One entry per face use: computed once, on first request, in the requesting
// thread; an exception thrown there is rethrown to every requester.
using FaceOutlines = std::vector<std::shared_future<std::optional<nkgeo::d2::InnerOuterPolygon>>>;

// The outline of every planar face use in its faceUseFrame; none for other
// faces and for faces that give no or several regions. Holds the body.
FaceOutlines planarFaceToIopMap(const std::shared_ptr<const nkgeo::d3::Brep>& brep);

// The outlines and the overlap memo of one detection. Not for two threads at once.
class FaceOutlineCache {
public:
    FaceOutlineCache(const nkgeo::d3::Brep& brep, const FaceOutlines& outlines);

    const nkgeo::d3::Brep& brep() const noexcept { return *m_brep; }
    // Waits for the entry; none for a face use beyond the list.
    const std::optional<nkgeo::d2::InnerOuterPolygon>& outline(nkgeo::d3::FaceUseDescriptor faceUse) const;

    std::map<std::pair<nkgeo::d3::FaceUseDescriptor, nkgeo::d3::FaceUseDescriptor>, bool> memo;

    // The surface normal and centre of a planar face, remembered per face.
    struct Plane {
        bool planar = false;
        nkgeo::Vector3d normal;
        nkgeo::Point3d centre;
    };
    const Plane& plane(nkgeo::d3::FaceDescriptor face);

private:
    const nkgeo::d3::Brep* m_brep;
    const FaceOutlines* m_outlines;
    std::vector<std::optional<Plane>> m_planes;
};

struct FacesAcross {
    nkstd::vector<nkgeo::d3::FaceUseDescriptor> faceUses;
    double distance = 0.0;
};

// For one face use: the nearest facing, overlapping parallel faces (t = 0) or
// those at the thickness t (t > 0); none for t < 0. For several: the union at
// the first one's distance (or t), sorted, with distance 0.
FacesAcross faceUsesAcrossMaterial(const nkstd::vector<nkgeo::d3::FaceUseDescriptor>& faceUses,
    const nkgeo::d3::Brep& brep, FaceOutlineCache& outlines, double thickness);

// Sorted face use -> planar area, filled as areas are asked for.
using FaceAreaCache = std::vector<std::pair<nkgeo::d3::FaceUseDescriptor, double>>;

// The planar area of the face uses of the upper surface graph.
double surfaceArea(const Sheet& sheet, FaceAreaCache& cache);

// The area of the face's loops in the face use's frame.
double planarFaceUseArea(const nkgeo::d3::Brep& brep, nkgeo::d3::FaceUseDescriptor faceUse);

} // namespace nkcad
