#pragma once
// The visible 2D parts of 3D edge lines under a view: lines are split where
// they cross the projected edges of the view's triangles, and pieces that lie
// behind a triangle are left out. Every line meets every triangle edge: the
// work grows with lines times triangles, so callers bound what they pass in.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/elementary.h>
#include <nkgeo/point.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace nkgeo::d3 {

struct ViewLine3 {
    Point3d from;
    Point3d to;
    std::uint32_t tag = 0;
    std::shared_ptr<const void> owner;
};

struct ViewLine2 {
    Point2d from;
    Point2d to;
    std::uint32_t tag = 0;
    std::shared_ptr<const void> owner;
};

// x and y of view(p) are the image position, z the depth (larger is farther).
std::vector<ViewLine2> removeHiddenLines(
    const CoordinateSystem3d& view, const std::vector<ViewLine3>& lines, const std::vector<Triangle3d>& triangles);

} // namespace nkgeo::d3
