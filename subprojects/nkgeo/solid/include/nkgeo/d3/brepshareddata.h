#pragma once
// What every copy of a Brep shares: the topology index, and four results that
// are computed once, in the first thread that asks for them, and then shared:
// the mesh, the mass values, the box and the tight box.

#include <nkgeo/box.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/point.h>

#include <future>
#include <memory>

namespace nkgeo::d3 {

struct AreaVolumeCentroid {
    double area = 0.0;
    double volume = 0.0;
    Point3d centroid;
    friend bool operator==(const AreaVolumeCentroid&, const AreaVolumeCentroid&) = default;
};

class BrepSharedData {
public:
    using AreaVolumeCentroid = d3::AreaVolumeCentroid;

    // The topology of an empty body, until a stored body is read into it.
    BrepSharedData();
    explicit BrepSharedData(std::unique_ptr<BrepTopology> topology);
    // Each computation keeps the address of its object.
    BrepSharedData(const BrepSharedData&) = delete;
    BrepSharedData& operator=(const BrepSharedData&) = delete;
    ~BrepSharedData();

    const BrepTopology& topology() const { return *m_topology; }
    // Only before any Brep holds this object (the stored form's load).
    void setTopology(std::unique_ptr<BrepTopology> topology) { m_topology = std::move(topology); }

    // A mesh made elsewhere (ahead of time, or read from a file); it counts as
    // computed. Only before any Brep holds this object.
    void setPolyBrep(PolyBrep mesh);
    void setAreaVolumeCentroid(const AreaVolumeCentroid& values);
    void setBoundingBox(const Box3d& box);
    void setTightBoundingBox(const Box3d& box);

    // Waiting on a result computes it in this thread unless another has; a
    // failed computation rethrows its exception on every request.
    std::shared_future<PolyBrep> polyBrep;
    std::shared_future<AreaVolumeCentroid> areaVolumeCentroid;
    std::shared_future<Box3d> boundingBox;
    std::shared_future<Box3d> tightBoundingBox;

private:
    std::unique_ptr<BrepTopology> m_topology;
};

// The value of a result when it has been computed without failure; null while
// pending or after a failure. Never starts a computation.
template <class T> const T* readyValue(const std::shared_future<T>& result)
{
    if (!result.valid() || result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return nullptr;
    }
    try {
        return &result.get();
    } catch (...) {
        return nullptr;
    }
}

} // namespace nkgeo::d3
