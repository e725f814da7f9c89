#include <nkgeo/nest/rectilinearregion.h>

#include <algorithm>
#include <numeric>

namespace nkgeo::d2 {

namespace {

// Wide enough for the shoelace sum of any ring of 32-bit corners.
__extension__ typedef __int128 WideArea;

// How many corners are left once repeated and collinear corners are dropped
// one at a time, as the polygon sets clean their rings; `points` is working
// storage.
std::size_t cornersLeft(const RectilinearPolygon& ring, std::vector<IntPoint>& points)
{
    const auto& c = ring.coordinates;
    if (c.size() < 4 || c.size() % 2 != 0) {
        return 0;
    }
    // A corner is degenerate only next to an edge of no length: two
    // coordinates two places apart that are equal.
    const std::size_t n = c.size();
    bool degenerate = false;
    for (std::size_t i = 0; i < n && !degenerate; ++i) {
        degenerate = c[i] == c[(i + 2) % n];
    }
    if (!degenerate) {
        return n;
    }
    points.clear();
    for (std::size_t i = 0; i < c.size(); ++i) {
        points.push_back(i % 2 == 0 ? IntPoint { c[i], c[i + 1] } : IntPoint { c[(i + 1) % c.size()], c[i] });
    }
    dropDegenerateCorners(points);
    return points.size() < 4 ? 0 : points.size();
}

} // namespace

void RectilinearRegion::Slabs::clear()
{
    xs.clear();
    starts.clear();
    intervals.clear();
}

void RectilinearRegion::Slabs::close(std::int32_t x, std::size_t begin)
{
    const std::size_t end = intervals.size();
    if (!xs.empty()) {
        const std::size_t previous = starts.back();
        if (end - begin == begin - previous
            && std::equal(intervals.begin() + static_cast<std::ptrdiff_t>(previous),
                intervals.begin() + static_cast<std::ptrdiff_t>(begin),
                intervals.begin() + static_cast<std::ptrdiff_t>(begin),
                [](const Interval& a, const Interval& b) { return a.low == b.low && a.high == b.high; })) {
            intervals.resize(begin);
            return;
        }
    } else if (begin == end) {
        return;
    }
    xs.push_back(x);
    starts.push_back(static_cast<std::uint32_t>(begin));
}

RectilinearRegion::Workspace& RectilinearRegion::work()
{
    if (shared_ != nullptr) {
        return *shared_;
    }
    if (!own_) {
        own_ = std::make_unique<Workspace>();
    }
    return *own_;
}

void RectilinearRegion::addRing(const RectilinearPolygon& ring, int sign)
{
    const auto& c = ring.coordinates;
    const std::size_t n = c.size();
    // The winding of the ring by its own orientation: counter-clockwise rings
    // count as they run, all others (a ring of no area too) reversed, so that
    // a ring's inside counts once, positive or, as a hole, negative.
    WideArea doubledArea = 0;
    for (std::size_t i = 1; i < n; i += 2) {
        doubledArea += static_cast<WideArea>(c[(i + 1) % n]) * (std::int64_t { c[(i + 2) % n] } - c[i]);
    }
    const int weight = doubledArea > 0 ? sign : -sign;
    for (std::size_t i = 1; i < n; i += 2) {
        const std::int32_t x = c[(i + 1) % n];
        const std::int32_t from = c[i];
        const std::int32_t to = c[(i + 2) % n];
        if (from == to) {
            continue;
        }
        // Running down, the inside lies to the right of the edge.
        if (to < from) {
            edges_.push_back({ x, to, from, weight });
        } else {
            edges_.push_back({ x, from, to, -weight });
        }
    }
}

void RectilinearRegion::insert(const RectilinearPolygon& ring, bool isHole)
{
    if (cornersLeft(ring, work().corners) == 0) {
        return;
    }
    piecesValid_ = false;
    addRing(ring, isHole ? -1 : 1);
}

void RectilinearRegion::insert(const RectilinearPolygonWithHoles& polygon)
{
    if (cornersLeft(polygon.outer, work().corners) == 0) {
        return;
    }
    piecesValid_ = false;
    addRing(polygon.outer, 1);
    for (const RectilinearPolygon& hole : polygon.holes) {
        if (cornersLeft(hole, work().corners) != 0) {
            addRing(hole, -1);
        }
    }
}

void RectilinearRegion::settle()
{
    if (edges_.empty()) {
        return;
    }
    // The slabs already made count once where they cover.
    for (std::size_t i = 0; i + 1 < slabs_.xs.size(); ++i) {
        for (std::uint32_t k = slabs_.starts[i]; k < slabs_.starts[i + 1]; ++k) {
            const Interval& v = slabs_.intervals[k];
            edges_.push_back({ slabs_.xs[i], v.low, v.high, 1 });
            edges_.push_back({ slabs_.xs[i + 1], v.low, v.high, -1 });
        }
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
    Workspace& w = work();
    Slabs& out = w.spare;
    auto& cover = w.cover;
    auto& changes = w.changes;
    auto& merged = w.merged;
    out.clear();
    // The winding along the sweep line: each y where it changes, by how much,
    // upward and without zero changes. At each x the changes of the edges
    // there are merged in with one pass, which also gives the slab's intervals.
    cover.clear();
    const auto byY = [](const Workspace::Change& a, const Workspace::Change& b) { return a.first < b.first; };
    for (std::size_t e = 0; e < edges_.size();) {
        const std::int32_t x = edges_[e].x;
        changes.clear();
        for (; e < edges_.size() && edges_[e].x == x; ++e) {
            changes.push_back({ edges_[e].low, edges_[e].weight });
            changes.push_back({ edges_[e].high, -edges_[e].weight });
        }
        std::sort(changes.begin(), changes.end(), byY);
        const std::size_t begin = out.intervals.size();
        merged.clear();
        std::int64_t winding = 0;
        std::int32_t low = 0;
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < cover.size() || j < changes.size()) {
            const std::int32_t y = j == changes.size() || (i < cover.size() && cover[i].first <= changes[j].first)
                ? cover[i].first
                : changes[j].first;
            std::int32_t delta = 0;
            for (; i < cover.size() && cover[i].first == y; ++i) {
                delta += cover[i].second;
            }
            for (; j < changes.size() && changes[j].first == y; ++j) {
                delta += changes[j].second;
            }
            if (delta == 0) {
                continue;
            }
            merged.push_back({ y, delta });
            const std::int64_t before = winding;
            winding += delta;
            if (before <= 0 && winding > 0) {
                low = y;
            } else if (before > 0 && winding <= 0) {
                out.intervals.push_back({ low, y });
            }
        }
        std::swap(cover, merged);
        out.close(x, begin);
    }
    edges_.clear();
    std::swap(slabs_, out);
}

void RectilinearRegion::subtract(RectilinearRegion& other)
{
    settle();
    other.settle();
    if (slabs_.xs.empty() || other.slabs_.xs.empty()) {
        return;
    }
    piecesValid_ = false;
    const Slabs& a = slabs_;
    const Slabs& b = other.slabs_;
    Slabs& out = work().spare;
    out.clear();
    const auto slabEnd = [](const Slabs& s, std::size_t i) {
        return i + 1 < s.starts.size() ? s.starts[i + 1] : static_cast<std::uint32_t>(s.intervals.size());
    };
    // Every x where either region changes, left to right; ia and ib are the
    // slabs of each holding x, or their size before their first slab.
    std::size_t ia = 0;
    std::size_t ib = 0;
    const std::size_t na = a.xs.size();
    const std::size_t nb = b.xs.size();
    bool inA = false;
    bool inB = false;
    while (ia < na || ib < nb) {
        std::int32_t x;
        if (ib >= nb || (ia < na && a.xs[ia] <= b.xs[ib])) {
            x = a.xs[ia];
        } else {
            x = b.xs[ib];
        }
        std::size_t sa = 0;
        std::size_t sb = 0;
        if (ia < na && a.xs[ia] == x) {
            sa = ia++;
            inA = true;
        } else {
            sa = ia - 1;
        }
        if (ib < nb && b.xs[ib] == x) {
            sb = ib++;
            inB = true;
        } else {
            sb = ib - 1;
        }
        const std::size_t begin = out.intervals.size();
        if (inA) {
            const std::uint32_t aEnd = slabEnd(a, sa);
            std::uint32_t j = inB ? b.starts[sb] : 0;
            const std::uint32_t bEnd = inB ? slabEnd(b, sb) : 0;
            for (std::uint32_t k = a.starts[sa]; k < aEnd; ++k) {
                const Interval& v = a.intervals[k];
                std::int32_t low = v.low;
                while (j < bEnd && b.intervals[j].high <= low) {
                    ++j;
                }
                for (std::uint32_t m = j; m < bEnd && b.intervals[m].low < v.high; ++m) {
                    const Interval& cut = b.intervals[m];
                    if (cut.low > low) {
                        out.intervals.push_back({ low, cut.low });
                    }
                    low = std::max(low, cut.high);
                    if (low >= v.high) {
                        break;
                    }
                }
                if (low < v.high) {
                    out.intervals.push_back({ low, v.high });
                }
            }
        }
        out.close(x, begin);
    }
    std::swap(slabs_, out);
}

void RectilinearRegion::clear()
{
    slabs_.clear();
    edges_.clear();
    pieces_.clear();
    piecesValid_ = false;
}

bool RectilinearRegion::empty()
{
    settle();
    return slabs_.intervals.empty();
}

std::int64_t RectilinearRegion::area2()
{
    settle();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i + 1 < slabs_.xs.size(); ++i) {
        const std::int64_t width = std::int64_t { slabs_.xs[i + 1] } - slabs_.xs[i];
        for (std::uint32_t k = slabs_.starts[i]; k < slabs_.starts[i + 1]; ++k) {
            const Interval& v = slabs_.intervals[k];
            sum += 2 * width * (std::int64_t { v.high } - v.low);
        }
    }
    return sum;
}

std::vector<IntBox> RectilinearRegion::boxes()
{
    settle();
    std::vector<IntBox> result;
    for (std::size_t i = 0; i + 1 < slabs_.xs.size(); ++i) {
        for (std::uint32_t k = slabs_.starts[i]; k < slabs_.starts[i + 1]; ++k) {
            const Interval& v = slabs_.intervals[k];
            result.push_back({ slabs_.xs[i], v.low, slabs_.xs[i + 1], v.high });
        }
    }
    return result;
}

const std::vector<RectilinearRegion::Piece>& RectilinearRegion::pieces()
{
    settle();
    if (piecesValid_) {
        return pieces_;
    }
    pieces_.clear();
    Workspace& w = work();
    auto& parent = w.parent;
    auto& pieceOf = w.pieceOf;
    const std::size_t count = slabs_.intervals.size();
    parent.resize(count);
    std::iota(parent.begin(), parent.end(), 0u);
    const auto find = [&](std::uint32_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    // Intervals of neighbouring slabs are joined where they share an edge of
    // some length; a shared end point alone is a corner.
    for (std::size_t i = 0; i + 2 < slabs_.xs.size(); ++i) {
        std::uint32_t p = slabs_.starts[i];
        const std::uint32_t pEnd = slabs_.starts[i + 1];
        std::uint32_t q = pEnd;
        const std::uint32_t qEnd = slabs_.starts[i + 2];
        while (p < pEnd && q < qEnd) {
            const Interval& u = slabs_.intervals[p];
            const Interval& v = slabs_.intervals[q];
            if (u.low < v.high && v.low < u.high) {
                const std::uint32_t ru = find(p);
                const std::uint32_t rv = find(q);
                if (ru != rv) {
                    parent[std::max(ru, rv)] = std::min(ru, rv);
                }
            }
            if (u.high <= v.high) {
                ++p;
            }
            if (v.high <= u.high) {
                ++q;
            }
        }
    }
    // Slab by slab from the left and upward within a slab: the first interval
    // of a piece holds its leftmost lowest point.
    pieceOf.assign(count, static_cast<std::uint32_t>(-1));
    for (std::size_t i = 0; i + 1 < slabs_.xs.size(); ++i) {
        const std::int64_t width = std::int64_t { slabs_.xs[i + 1] } - slabs_.xs[i];
        for (std::uint32_t k = slabs_.starts[i]; k < slabs_.starts[i + 1]; ++k) {
            const Interval& v = slabs_.intervals[k];
            const std::uint32_t root = find(k);
            const IntPoint corner { slabs_.xs[i], v.low };
            if (pieceOf[root] == static_cast<std::uint32_t>(-1)) {
                pieceOf[root] = static_cast<std::uint32_t>(pieces_.size());
                pieces_.push_back({ 0, corner, corner });
            }
            Piece& piece = pieces_[pieceOf[root]];
            piece.area += width * (std::int64_t { v.high } - v.low);
            if (v.low < piece.lowestLeftmost.y) {
                piece.lowestLeftmost = corner;
            }
        }
    }
    piecesValid_ = true;
    return pieces_;
}

} // namespace nkgeo::d2
