#pragma once
// An axis-parallel region on integer coordinates as vertical slabs, each a
// sorted list of disjoint y intervals, in flat vectors that keep their storage
// when the region is cleared or rebuilt: the region of rectilinear rings (the
// points of positive winding, as RectilinearPolygonSet counts them), their
// difference, and the connected pieces of the result, without allocating once
// the buffers have grown. One region belongs to one thread at a time.

#include <nkgeo/nest/inttypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

class RectilinearRegion {
private:
    struct Interval {
        std::int32_t low;
        std::int32_t high;
    };
    struct Slabs {
        // Slab i runs from xs[i] to xs[i + 1] and holds intervals
        // [starts[i], starts[i + 1]); the last slab is empty and has no end.
        std::vector<std::int32_t> xs;
        std::vector<std::uint32_t> starts;
        std::vector<Interval> intervals;
        void clear();
        // Closes the slab begun at x with the intervals added since the last
        // one, or joins it to that one when both hold the same intervals.
        void close(std::int32_t x, std::size_t begin);
    };

public:
    // One connected piece: pieces that touch only at a corner are two, as
    // RectilinearPolygonSet extracts them.
    struct Piece {
        std::int64_t area = 0;
        // The lowest of the leftmost points, and the leftmost of the lowest.
        IntPoint leftmostLowest;
        IntPoint lowestLeftmost;
    };

    // The working storage of the sweeps and of the pieces. Regions of one
    // thread may share one, so that many regions keep only their own slabs;
    // the slabs a sweep makes trade places with those it replaces.
    class Workspace {
        friend class RectilinearRegion;
        using Change = std::pair<std::int32_t, std::int32_t>;
        Slabs spare;
        std::vector<Change> cover;
        std::vector<Change> merged;
        std::vector<Change> changes;
        std::vector<IntPoint> corners;
        std::vector<std::uint32_t> parent;
        std::vector<std::uint32_t> pieceOf;
    };

    // A region with working storage of its own.
    RectilinearRegion() = default;
    // A region working in `shared`, which must outlive it and is used by one thread at a time.
    explicit RectilinearRegion(Workspace& shared)
        : shared_(&shared)
    {
    }

    // Rings wait until the region is next read or used; a ring with fewer than
    // four corners once repeated and collinear corners are dropped adds
    // nothing, and a polygon whose outer ring is such a ring adds nothing at all.
    void insert(const RectilinearPolygon& ring, bool isHole = false);
    void insert(const RectilinearPolygonWithHoles& polygon);
    // This region less the other.
    void subtract(RectilinearRegion& other);
    // Empty, keeping the storage.
    void clear();

    bool empty();
    // Twice the area, as the area of the rings counts it.
    std::int64_t area2();
    // The connected pieces, in no particular order; valid until the region changes.
    const std::vector<Piece>& pieces();
    // The region as boxes, one per y interval of each slab, left to right.
    std::vector<IntBox> boxes();

private:
    struct Edge {
        std::int32_t x;
        std::int32_t low;
        std::int32_t high;
        std::int32_t weight;
    };

    Workspace& work();
    void addRing(const RectilinearPolygon& ring, int sign);
    // Folds the rings waiting into the slabs.
    void settle();

    Slabs slabs_;
    // The rings' vertical edges waiting to be folded in.
    std::vector<Edge> edges_;
    std::vector<Piece> pieces_;
    bool piecesValid_ = false;
    Workspace* shared_ = nullptr;
    std::unique_ptr<Workspace> own_;
};

} // namespace nkgeo::d2
