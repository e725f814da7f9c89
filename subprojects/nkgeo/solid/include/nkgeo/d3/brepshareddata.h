#pragma once
// What every copy of a Brep shares: the topology index, and the results that
// are computed on first request (the mesh, mass values and boxes are filled by
// the tessellation and mass-property code).

#include <nkgeo/box.h>
#include <nkgeo/d3/breptopology.h>

#include <future>
#include <memory>

namespace nkgeo::d3 {

class PolyBrep;

struct AreaVolumeCentroid {
    double area = 0.0;
    double volume = 0.0;
    Point3d centroid;
};

class BrepSharedData {
public:
    BrepSharedData();
    explicit BrepSharedData(std::unique_ptr<BrepTopology> topology);

    const BrepTopology& topology() const { return *m_topology; }

    std::shared_future<std::shared_ptr<const PolyBrep>> polyBrep;
    std::shared_future<AreaVolumeCentroid> areaVolumeCentroid;
    std::shared_future<Box3d> boundingBox;
    std::shared_future<Box3d> tightBoundingBox;

private:
    std::unique_ptr<BrepTopology> m_topology;
};

} // namespace nkgeo::d3
