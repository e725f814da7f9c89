#pragma once
// The contours of the nested parts of one sheet with their containment tree,
// and the cache of their net areas and centroids: the area a contour encloses
// less that of the contained contours cut out of it.

#include <nkcore/nkstrongtype.h>
#include <nkgeo/d1/interval.h>
#include <nkgeo/d2/polygon.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nkcam::laser {

struct PolygonDescriptorTag;
using PolygonDescriptor = NKStrongTypeBaseMinimal<std::uint32_t, PolygonDescriptorTag>;

class PartHandler {
public:
    std::vector<nkgeo::d2::Polygon> contours;
    // Per contour, the contours directly inside it.
    std::vector<std::vector<PolygonDescriptor>> children;
    // Per contour, its index intervals; a contour with intervals is not cut
    // out of its parent, but the contours inside it are.
    std::vector<nkgeo::d1::IntervalVector> contourIntervals;

    // Written by computeAreaCentroid; callers hold cacheMutex around every use.
    mutable std::vector<double> netAreas;
    mutable std::vector<nkgeo::Point2d> netCentroids;
    mutable std::vector<std::uint32_t> areaCentroidComputed;
    std::unique_ptr<std::mutex> cacheMutex = std::make_unique<std::mutex>();

    bool isAreaCentroidComputed(PolygonDescriptor i) const;
    // Fills the cache entries of i. A net area below 1e-5 has the centroid
    // (0, 0); a contained contour without area adds nothing, so no centroid
    // of a degenerate contour turns the result into not-a-number.
    void computeAreaCentroid(PolygonDescriptor i) const;
};

} // namespace nkcam::laser
