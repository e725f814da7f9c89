#pragma once
// Trimmed planar faces from loose curves: the loops are sorted within a
// tolerance, nested loops become holes, and the faces are built in z = 0.

#include <nkgeo/d2/segment.h>
#include <nkgeo/kit/body.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/vector.h>

#include <vector>

namespace nkgeo::kit {

struct FacesFromCurves {
    // False when no closed loop could be found or no face could be built.
    bool success = false;
    // A point and the unit normal of the plane the curves were found in (before
    // they were flattened into z = 0); meaningful when planeFound.
    bool planeFound = false;
    Point3d planePoint;
    Vector3d planeNormal;
};

// Adds to `body` the faces bounded by the curves' closed loops. Curves are
// flattened into z = 0 first. Outer loops run counter-clockwise about +z, holes
// clockwise, and nested islands become faces of their own.
FacesFromCurves addFacesFromCurves(Body& body, const std::vector<Curve>& curves, double tolerance);

// Adds to `body` the one face in z = 0 bounded by `loops`, built as given and
// without any search: each loop's segments in walking order (each ends where
// the next starts, the last where the first starts, within the tolerance),
// the first loop the outer one, counter-clockwise, the others holes inside it,
// clockwise; no loop may cross itself or another. Linear in the segments.
// False, and nothing added, when a segment makes no curve or a loop does not close.
bool addFaceFromLoops(Body& body, const std::vector<std::vector<d2::Segment>>& loops, double tolerance);

} // namespace nkgeo::kit
