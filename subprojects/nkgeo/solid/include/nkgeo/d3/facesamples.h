#pragma once
// Surface points and normals of one face at many normalised parameters: the
// values facePoint and faceNormal give one at a time, with the face's
// parameter box found once instead of for every value.

#include <nkgeo/d3/brep.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <span>
#include <vector>

namespace nkgeo::d3 {

std::vector<Point3d> facePoints(const Brep& brep, FaceDescriptor f, std::span<const Point2d> uv);
std::vector<Vector3d> faceNormals(const Brep& brep, FaceDescriptor f, std::span<const Point2d> uv);

} // namespace nkgeo::d3
