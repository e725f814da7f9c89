#pragma once
// The derived values of one polygon geometry, computed from an immutable
// snapshot of its segments taken when the first value is asked for.

#include <nkgeo/d2/detail/oncecell.h>
#include <nkgeo/d2/polygon.h>

#include <atomic>

namespace nkgeo::d2::detail {

class PolygonDerived {
public:
    // `segments` must stay alive until the snapshot is taken (by the owning polygon's first request).
    explicit PolygonDerived(const Path* segments)
        : m_source(segments)
    {
    }

    // Called by the owning polygon, which is alive and unchanged during the call.
    void takeSnapshot() const;

    const BoundarySamples& boundarySamples() const;
    const SparseSamples& sparseSamples() const;
    const nkstd::vector<Point2d>& polyline() const;
    const Box2d& boundingBox() const;
    const Point2d& centroid() const;
    const bool& isCircle() const;
    const double& signedArea() const;

    std::array<unsigned, 7> computationCounts() const;

private:
    const Path& path() const { return *m_snapshot; }

    const Path* m_source;
    mutable std::once_flag m_snapshotOnce;
    mutable std::shared_ptr<const Path> m_snapshot;
    OnceCell<BoundarySamples> m_boundarySamples;
    OnceCell<SparseSamples> m_sparseSamples;
    OnceCell<nkstd::vector<Point2d>> m_polyline;
    OnceCell<Box2d> m_boundingBox;
    OnceCell<Point2d> m_centroid;
    OnceCell<bool> m_isCircle;
    OnceCell<double> m_signedArea;
    mutable std::array<std::atomic<unsigned>, 7> m_counts {};
};

// Algorithm of the boundary samples over any segment range, shared with samplePoints(Path).
BoundarySamples boundarySamplesOf(const Path& segments);

} // namespace nkgeo::d2::detail
