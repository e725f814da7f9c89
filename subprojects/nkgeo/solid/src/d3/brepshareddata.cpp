#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/prepolybrep.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/mesh.h>

namespace nkgeo::d3 {
namespace {

template <class T, class F> std::shared_future<T> deferred(F&& f)
{
    return std::async(std::launch::deferred, std::forward<F>(f)).share();
}

template <class T> std::shared_future<T> stored(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future().share();
}

} // namespace

BrepSharedData::BrepSharedData()
    : BrepSharedData(std::make_unique<BrepTopology>(kit::Body(1e-4)))
{
}

BrepSharedData::BrepSharedData(std::unique_ptr<BrepTopology> topology)
    : m_topology(std::move(topology))
{
    polyBrep = deferred<PolyBrep>([this] {
        const auto pre = PrePolyBrep::create(*this);
        const int faces = PrePolyBrep::faceCount(pre);
        for (int f = 0; f < faces; ++f) {
            PrePolyBrep::faceMesh(pre, static_cast<unsigned int>(f));
        }
        return d3::polyBrep(pre);
    });
    areaVolumeCentroid = deferred<AreaVolumeCentroid>([this] {
        const kit::MassValues values = kit::massValues(m_topology->iwBrep());
        return AreaVolumeCentroid { values.area, values.volume, values.centroid };
    });
    boundingBox = deferred<Box3d>([this] { return kit::looseBox(m_topology->iwBrep()); });
    tightBoundingBox = deferred<Box3d>([this] { return kit::tightBox(m_topology->iwBrep()); });
}

// A computation that never ran is discarded without running.
BrepSharedData::~BrepSharedData() = default;

void BrepSharedData::setPolyBrep(PolyBrep mesh)
{
    polyBrep = stored(std::move(mesh));
}

void BrepSharedData::setAreaVolumeCentroid(const AreaVolumeCentroid& values)
{
    areaVolumeCentroid = stored(values);
}

void BrepSharedData::setBoundingBox(const Box3d& box)
{
    boundingBox = stored(box);
}

void BrepSharedData::setTightBoundingBox(const Box3d& box)
{
    tightBoundingBox = stored(box);
}

} // namespace nkgeo::d3
