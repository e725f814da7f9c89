#pragma once
// Trimmed planar faces from loose curves: the loops are sorted within a
// tolerance, nested loops become holes, and the faces are built in z = 0.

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

} // namespace nkgeo::kit
