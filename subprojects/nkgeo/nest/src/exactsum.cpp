#include "exactsum.h"

#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/sumtoolarge.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

namespace nkgeo::d2::exact {

namespace {
__extension__ typedef __int128 i128;

struct Vec {
    std::int64_t x;
    std::int64_t y;
};

i128 cross(const Vec& u, const Vec& v)
{
    return i128 { u.x } * v.y - i128 { u.y } * v.x;
}
i128 dot(const Vec& u, const Vec& v)
{
    return i128 { u.x } * v.x + i128 { u.y } * v.y;
}
Vec minus(const Vec& a, const Vec& b)
{
    return { a.x - b.x, a.y - b.y };
}

// 0 for directions in [0, pi), 1 for [pi, 2 pi), measured from the positive x axis.
int halfOf(const Vec& d)
{
    return (d.y < 0 || (d.y == 0 && d.x < 0)) ? 1 : 0;
}

// Counter-clockwise order of directions starting at the positive x axis.
bool angleBefore(const Vec& d, const Vec& e)
{
    const int hd = halfOf(d), he = halfOf(e);
    if (hd != he) {
        return hd < he;
    }
    return cross(d, e) > 0;
}

bool sameDirection(const Vec& u, const Vec& v)
{
    return cross(u, v) == 0 && dot(u, v) > 0;
}

// The counter-clockwise angle from u to d is smaller than that from u to e.
bool angleLess(const Vec& u, const Vec& d, const Vec& e)
{
    const auto half = [&](const Vec& v) {
        const i128 c = cross(u, v);
        return (c > 0 || (c == 0 && dot(u, v) > 0)) ? 0 : 1;
    };
    const int hd = half(d), he = half(e);
    if (hd != he) {
        return hd < he;
    }
    return cross(d, e) > 0;
}

// d in (u, w], counter-clockwise from u.
bool inOpenClosed(const Vec& d, const Vec& u, const Vec& w)
{
    if (sameDirection(u, w)) {
        return false;
    }
    if (sameDirection(d, u)) {
        return false;
    }
    return !angleLess(u, w, d);
}

// d in [u, w).
bool inClosedOpen(const Vec& d, const Vec& u, const Vec& w)
{
    if (sameDirection(u, w)) {
        return false;
    }
    if (sameDirection(d, u)) {
        return true;
    }
    return angleLess(u, d, w);
}

i128 floorDiv(i128 a, i128 b)
{
    // b > 0
    i128 q = a / b;
    if ((a % b != 0) && (a < 0)) {
        --q;
    }
    return q;
}

i128 absOf(i128 v)
{
    return v < 0 ? -v : v;
}

constexpr i128 smallLimit = i128 { 1 } << 62;

// Sign of a/b - c/d for b, d > 0, without overflow for any 128-bit values.
int compareFractions(i128 a, i128 b, i128 c, i128 d)
{
    int sign = 1;
    while (true) {
        if (absOf(a) < smallLimit && b < smallLimit && absOf(c) < smallLimit && d < smallLimit) {
            const i128 l = a * d, r = c * b;
            return sign * ((l > r) - (l < r));
        }
        const i128 qa = floorDiv(a, b), qc = floorDiv(c, d);
        if (qa != qc) {
            return sign * (qa < qc ? -1 : 1);
        }
        const i128 ra = a - qa * b, rc = c - qc * d;
        if (ra == 0 || rc == 0) {
            return sign * ((ra != 0) - (rc != 0));
        }
        // ra/b vs rc/d is the reverse of b/ra vs d/rc.
        a = b;
        b = ra;
        c = d;
        d = rc;
        sign = -sign;
    }
}

// A point with rational coordinates (x / d, y / d), d > 0. The same position may
// come in several forms: positions are compared, never the numbers.
struct Point {
    i128 x;
    i128 y;
    i128 d;
};

Point normalized(i128 x, i128 y, i128 d)
{
    if (d < 0) {
        return { -x, -y, -d };
    }
    return { x, y, d };
}

// Lexicographic order of the positions (x first, then y).
int comparePositions(const Point& p, const Point& q)
{
    if (p.d == 1 && q.d == 1) {
        return p.x != q.x ? (p.x < q.x ? -1 : 1) : ((p.y > q.y) - (p.y < q.y));
    }
    const int cx = compareFractions(p.x, p.d, q.x, q.d);
    return cx != 0 ? cx : compareFractions(p.y, p.d, q.y, q.d);
}

struct Segment {
    Vec from;
    Vec to;
};

IntRing withoutRepeats(const IntRing& ring)
{
    IntRing r;
    r.reserve(ring.size());
    for (const IntPoint& p : ring) {
        if (r.empty() || !(r.back() == p)) {
            r.push_back(p);
        }
    }
    while (r.size() > 1 && r.front() == r.back()) {
        r.pop_back();
    }
    return r;
}

Vec at(const IntRing& r, std::size_t i)
{
    return { r[i].x, r[i].y };
}

// The convolution cycle of the tracings of p and q: each edge of one ring at
// every vertex of the other whose turn sweeps its direction, forwards for a
// left turn and backwards for a right turn. Equal directions are decided as if
// q's were turned a little counter-clockwise, so that the segments close up
// into cycles however many edges are parallel. `reduced` keeps only the
// segments at left turns: those at right turns have the sum on both sides, so
// they never bound it, and no longer close up into cycles.
void convolve(const IntRing& p, const IntRing& q, std::vector<Segment>& out, bool reduced)
{
    const std::size_t np = p.size(), nq = q.size();
    std::vector<Vec> pe(np), qe(nq);
    for (std::size_t i = 0; i < np; ++i) {
        pe[i] = minus(at(p, (i + 1) % np), at(p, i));
    }
    for (std::size_t j = 0; j < nq; ++j) {
        qe[j] = minus(at(q, (j + 1) % nq), at(q, j));
    }
    const auto add = [](const Vec& a, const Vec& b) { return Vec { a.x + b.x, a.y + b.y }; };
    // Edges of p at the vertices of q.
    for (std::size_t j = 0; j < nq; ++j) {
        const Vec& in = qe[(j + nq - 1) % nq];
        const Vec& outDir = qe[j];
        const i128 c = cross(in, outDir);
        const bool left = c > 0 || (c == 0 && dot(in, outDir) < 0);
        const bool right = c < 0 && !reduced;
        if (!left && !right) {
            continue;
        }
        const Vec v = at(q, j);
        for (std::size_t i = 0; i < np; ++i) {
            const Vec a0 = add(at(p, i), v), a1 = add(at(p, (i + 1) % np), v);
            if (left && inOpenClosed(pe[i], in, outDir)) {
                out.push_back({ a0, a1 });
            } else if (right && inOpenClosed(pe[i], outDir, in)) {
                out.push_back({ a1, a0 });
            }
        }
    }
    // Edges of q at the vertices of p.
    for (std::size_t i = 0; i < np; ++i) {
        const Vec& in = pe[(i + np - 1) % np];
        const Vec& outDir = pe[i];
        const i128 c = cross(in, outDir);
        const bool left = c > 0 || (c == 0 && dot(in, outDir) < 0);
        const bool right = c < 0 && !reduced;
        if (!left && !right) {
            continue;
        }
        const Vec v = at(p, i);
        for (std::size_t j = 0; j < nq; ++j) {
            const Vec b0 = add(at(q, j), v), b1 = add(at(q, (j + 1) % nq), v);
            if (left && inClosedOpen(qe[j], in, outDir)) {
                out.push_back({ b0, b1 });
            } else if (right && inClosedOpen(qe[j], outDir, in)) {
                out.push_back({ b1, b0 });
            }
        }
    }
}

constexpr std::uint32_t noSegment = std::numeric_limits<std::uint32_t>::max();

// A vertex of one or two segments, with its position in floating point for sorting.
struct Split {
    Point point;
    double x;
    double y;
    std::uint32_t segment;
    std::uint32_t other;
};

Split splitAt(const Point& p, std::uint32_t segment, std::uint32_t other)
{
    return { p, double(p.x) / double(p.d), double(p.y) / double(p.d), segment, other };
}

// A uniform grid over the segments; each pair is tested where their cells
// meet, and a meeting point is kept only in the cell that holds it, so that no
// crossing is reported twice.
class Grid {
public:
    Grid(const std::vector<Segment>& segments)
        : segments_(segments)
    {
        minX_ = minY_ = std::numeric_limits<std::int64_t>::max();
        std::int64_t maxX = std::numeric_limits<std::int64_t>::min(), maxY = maxX;
        double length = 0;
        for (const Segment& s : segments) {
            minX_ = std::min({ minX_, s.from.x, s.to.x });
            minY_ = std::min({ minY_, s.from.y, s.to.y });
            maxX = std::max({ maxX, s.from.x, s.to.x });
            maxY = std::max({ maxY, s.from.y, s.to.y });
            length += std::abs(double(s.to.x - s.from.x)) + std::abs(double(s.to.y - s.from.y));
        }
        const double w = double(maxX - minX_) + 1, h = double(maxY - minY_) + 1;
        const double n = double(segments.size());
        // Cells about as long as an average segment, and not many more cells than segments.
        double cell = std::max(1.0, length / std::max(1.0, n));
        const double maxCells = 4 * n + 16;
        while ((w / cell) * (h / cell) > maxCells) {
            cell *= 1.5;
        }
        cell_ = std::max<std::int64_t>(1, std::int64_t(std::ceil(cell)));
        columns_ = std::int64_t((maxX - minX_) / cell_) + 1;
        rows_ = std::int64_t((maxY - minY_) / cell_) + 1;
        fill();
    }

    // Until `f` returns false.
    template <class F> void forEachCellPair(F&& f) const
    {
        for (std::size_t c = 0; c + 1 < start_.size(); ++c) {
            const std::uint32_t b = start_[c], e = start_[c + 1];
            for (std::uint32_t i = b; i < e; ++i) {
                for (std::uint32_t j = i + 1; j < e; ++j) {
                    if (!f(c, entries_[i], entries_[j])) {
                        return;
                    }
                }
            }
        }
    }

    // The cell of a rational point, exactly: in floating point where that is far from a cell's side.
    std::size_t cellOf(const Point& p) const
    {
        const auto axis = [&](i128 n, std::int64_t origin) {
            if (p.d == 1) {
                return floorDiv(n - origin, cell_);
            }
            const double v = (double(n) / double(p.d) - double(origin)) / double(cell_);
            const double f = std::floor(v);
            if (v - f > 1e-4 && f + 1 - v > 1e-4) {
                return i128(f);
            }
            return floorDiv(n - i128 { origin } * p.d, i128 { cell_ } * p.d);
        };
        return std::size_t(axis(p.y, minY_) * columns_ + axis(p.x, minX_));
    }

    // The segments that share a cell with `s`, a segment within the grid's box,
    // some more than once, until `f` returns false.
    template <class F> bool forEachNear(const Segment& s, F&& f) const
    {
        bool more = true;
        cellsOf(s, [&](std::size_t c) {
            for (std::uint32_t i = start_[c]; more && i < start_[c + 1]; ++i) {
                more = f(entries_[i]);
            }
        });
        return more;
    }

private:
    template <class F> void cellsOf(const Segment& s, F&& f) const
    {
        const std::int64_t x0 = std::min(s.from.x, s.to.x), x1 = std::max(s.from.x, s.to.x);
        const std::int64_t c0 = (x0 - minX_) / cell_, c1 = (x1 - minX_) / cell_;
        const double dx = double(s.to.x - s.from.x), dy = double(s.to.y - s.from.y);
        for (std::int64_t c = c0; c <= c1; ++c) {
            // The part of the segment over this column, widened by a unit against rounding.
            std::int64_t ylo, yhi;
            if (c0 == c1 || dx == 0) {
                ylo = std::min(s.from.y, s.to.y);
                yhi = std::max(s.from.y, s.to.y);
            } else {
                const double xa = std::max(double(x0), double(minX_ + c * cell_));
                const double xb = std::min(double(x1), double(minX_ + (c + 1) * cell_));
                const double ya = double(s.from.y) + (xa - double(s.from.x)) * dy / dx;
                const double yb = double(s.from.y) + (xb - double(s.from.x)) * dy / dx;
                ylo = std::int64_t(std::floor(std::min(ya, yb))) - 1;
                yhi = std::int64_t(std::ceil(std::max(ya, yb))) + 1;
                ylo = std::max(ylo, std::min(s.from.y, s.to.y));
                yhi = std::min(yhi, std::max(s.from.y, s.to.y));
            }
            const std::int64_t r0 = (ylo - minY_) / cell_, r1 = (yhi - minY_) / cell_;
            for (std::int64_t r = r0; r <= r1; ++r) {
                f(std::size_t(r * columns_ + c));
            }
        }
    }

    void fill()
    {
        const std::size_t cells = std::size_t(columns_ * rows_);
        start_.assign(cells + 1, 0);
        for (const Segment& s : segments_) {
            cellsOf(s, [&](std::size_t c) { ++start_[c + 1]; });
        }
        std::partial_sum(start_.begin(), start_.end(), start_.begin());
        entries_.resize(start_.back());
        std::vector<std::uint32_t> cursor(start_.begin(), start_.end() - 1);
        for (std::uint32_t k = 0; k < segments_.size(); ++k) {
            cellsOf(segments_[k], [&](std::size_t c) { entries_[cursor[c]++] = k; });
        }
    }

    const std::vector<Segment>& segments_;
    std::int64_t minX_ = 0;
    std::int64_t minY_ = 0;
    std::int64_t cell_ = 1;
    std::int64_t columns_ = 1;
    std::int64_t rows_ = 1;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint32_t> entries_;
};

Point integerPoint(const Vec& v)
{
    return { v.x, v.y, 1 };
}

bool boxesMeet(const Segment& s, const Segment& t)
{
    return std::max(s.from.x, s.to.x) >= std::min(t.from.x, t.to.x)
        && std::max(t.from.x, t.to.x) >= std::min(s.from.x, s.to.x)
        && std::max(s.from.y, s.to.y) >= std::min(t.from.y, t.to.y)
        && std::max(t.from.y, t.to.y) >= std::min(s.from.y, s.to.y);
}

// Every point where two segments meet that is inside one of them, once: `f`
// gets the split point of that one (and of the other where it is inside both),
// until it returns false.
template <class F> void forEachSplit(const std::vector<Segment>& segments, const Grid& grid, F&& f)
{
    bool more = true;
    const auto split
        = [&](const Point& p, std::uint32_t segment, std::uint32_t other) { more = more && f(p, segment, other); };
    grid.forEachCellPair([&](std::size_t cell, std::uint32_t i, std::uint32_t j) {
        if (!more) {
            return false;
        }
        const Segment& s = segments[i];
        const Segment& t = segments[j];
        if (!boxesMeet(s, t)) {
            return true;
        }
        const Vec r = minus(s.to, s.from), q = minus(t.to, t.from);
        const Vec w = minus(t.from, s.from);
        i128 den = cross(r, q);
        if (den != 0) {
            i128 tn = cross(w, q), un = cross(w, r);
            if (den < 0) {
                den = -den;
                tn = -tn;
                un = -un;
            }
            if (tn < 0 || tn > den || un < 0 || un > den) {
                return true;
            }
            const bool insideS = 0 < tn && tn < den;
            const bool insideT = 0 < un && un < den;
            if (!insideS && !insideT) {
                return true;
            }
            const Point p = normalized(
                i128 { s.from.x } * den + i128 { r.x } * tn, i128 { s.from.y } * den + i128 { r.y } * tn, den);
            if (grid.cellOf(p) != cell) {
                return true;
            }
            split(p, insideS ? i : j, insideS && insideT ? j : noSegment);
            return true;
        }
        if (cross(r, w) != 0) {
            return true; // parallel, apart
        }
        // Collinear: the ends of each that lie inside the other split it.
        const auto inside = [](const Segment& a, const Vec& p) {
            const Vec d = minus(a.to, a.from);
            const i128 k = dot(minus(p, a.from), d);
            return k > 0 && k < dot(d, d);
        };
        for (const Vec& e : { t.from, t.to }) {
            if (inside(s, e) && grid.cellOf(integerPoint(e)) == cell) {
                split(integerPoint(e), i, noSegment);
            }
        }
        for (const Vec& e : { s.from, s.to }) {
            if (inside(t, e) && grid.cellOf(integerPoint(e)) == cell) {
                split(integerPoint(e), j, noSegment);
            }
        }
        return true;
    });
}

// What one sum may count: the crossings of every single arrangement (what
// its memory grows with, up to the square of the segments' count for rings
// with many sharp pockets) and of all the arrangements of the sum together,
// the pieces', their unions' and the counts that found a piece too large.
struct Budget {
    std::size_t limit;
    std::size_t left;
};

// The split points of the segments, counted before any is stored: false
// beyond `budget.limit`, refused beyond what is left of the sum's budget.
bool splitPoints(const std::vector<Segment>& segments, std::vector<Split>& splits, Budget& budget)
{
    const Grid grid(segments);
    const std::size_t cap = std::min(budget.limit, budget.left);
    std::size_t count = 0;
    forEachSplit(segments, grid, [&](const Point&, std::uint32_t, std::uint32_t) { return ++count <= cap; });
    if (count > budget.left) {
        throw SumTooLarge(budget.limit);
    }
    budget.left -= count;
    if (count > budget.limit) {
        return false;
    }
    splits.reserve(splits.size() + count);
    forEachSplit(segments, grid, [&](const Point& p, std::uint32_t segment, std::uint32_t other) {
        splits.push_back(splitAt(p, segment, other));
        return true;
    });
    return true;
}

struct Edge {
    std::uint32_t u;
    std::uint32_t v;
    std::int32_t flow; // segments from u to v less those from v to u
    std::uint8_t runs; // 1: a segment runs from u to v, 2: one runs from v to u
    Vec direction; // from u to v
};

struct Arrangement {
    std::vector<Point> vertices;
    std::vector<Edge> edges;
    // Half-edge 2e runs along edge e from u to v, 2e + 1 back.
    std::vector<std::uint32_t> outStart; // per vertex, into `out`
    std::vector<std::uint32_t> out; // half-edges sorted counter-clockwise around their origin
    std::vector<std::uint32_t> position; // of each half-edge in `out`

    std::uint32_t origin(std::uint32_t h) const { return (h & 1) ? edges[h >> 1].v : edges[h >> 1].u; }
    std::uint32_t target(std::uint32_t h) const { return (h & 1) ? edges[h >> 1].u : edges[h >> 1].v; }
    Vec direction(std::uint32_t h) const
    {
        const Vec& d = edges[h >> 1].direction;
        return (h & 1) ? Vec { -d.x, -d.y } : d;
    }
    std::int32_t flow(std::uint32_t h) const { return (h & 1) ? -edges[h >> 1].flow : edges[h >> 1].flow; }
    // A segment runs along h, so that the face on h's left lies on its left.
    bool runsAlong(std::uint32_t h) const { return (edges[h >> 1].runs & ((h & 1) ? 2u : 1u)) != 0; }
    // The half-edge that leaves the target of h next clockwise from h's twin.
    std::uint32_t clockwiseFromTwin(std::uint32_t h, std::uint32_t step) const
    {
        const std::uint32_t t = h ^ 1u;
        const std::uint32_t v = origin(t);
        const std::uint32_t b = outStart[v], n = outStart[v + 1] - b;
        const std::uint32_t p = position[t] - b;
        return out[b + (p + n - step % n) % n];
    }
};

// The arrangement of the segments, none when they cross more than the budget's
// limit (counted before any crossing is stored).
std::optional<Arrangement> arrangeWithin(const std::vector<Segment>& segments, Budget& budget)
{
    std::optional<Arrangement> result(std::in_place);
    Arrangement& g = *result;
    // Vertices: segment ends and split points, each position once. Sorted by
    // position (x, then y), the points of one segment come in their order along it.
    using Record = Split;
    std::vector<Record> records;
    records.reserve(4 * segments.size());
    for (std::uint32_t s = 0; s < segments.size(); ++s) {
        records.push_back(splitAt(integerPoint(segments[s].from), s, noSegment));
        records.push_back(splitAt(integerPoint(segments[s].to), s, noSegment));
    }
    if (!splitPoints(segments, records, budget)) {
        return std::nullopt;
    }
    // Floating point decides where the values are clearly apart, exact arithmetic elsewhere.
    const auto compare = [](const Record& p, const Record& q) {
        const auto apart = [](double a, double b) { return std::abs(a - b) > 1e-9 * (std::abs(a) + std::abs(b) + 1); };
        if (apart(p.x, q.x)) {
            return p.x < q.x ? -1 : 1;
        }
        const int cx = p.point.d == 1 && q.point.d == 1 ? ((p.point.x > q.point.x) - (p.point.x < q.point.x))
                                                        : compareFractions(p.point.x, p.point.d, q.point.x, q.point.d);
        if (cx != 0) {
            return cx;
        }
        if (apart(p.y, q.y)) {
            return p.y < q.y ? -1 : 1;
        }
        return p.point.d == 1 && q.point.d == 1 ? ((p.point.y > q.point.y) - (p.point.y < q.point.y))
                                                : compareFractions(p.point.y, p.point.d, q.point.y, q.point.d);
    };
    // Sorted as small keys that point back to the records.
    struct Key {
        double x;
        double y;
        std::uint32_t record;
    };
    std::vector<Key> keys(records.size());
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        keys[i] = { records[i].x, records[i].y, i };
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& p, const Key& q) {
        if (p.x < q.x - 1e-9 * (std::abs(p.x) + std::abs(q.x) + 1)) {
            return true;
        }
        if (q.x < p.x - 1e-9 * (std::abs(p.x) + std::abs(q.x) + 1)) {
            return false;
        }
        return compare(records[p.record], records[q.record]) < 0;
    });
    std::vector<std::uint32_t> idOf(records.size());
    std::vector<std::uint32_t> start(segments.size() + 1, 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Record& r = records[keys[i].record];
        if (i == 0 || compare(records[keys[i - 1].record], r) != 0) {
            g.vertices.push_back(r.point);
        }
        idOf[keys[i].record] = std::uint32_t(g.vertices.size() - 1);
        ++start[r.segment + 1];
        if (r.other != noSegment) {
            ++start[r.other + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::uint32_t> along(start.back());
    {
        std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
        for (const Key& k : keys) {
            const Record& r = records[k.record];
            along[cursor[r.segment]++] = idOf[k.record];
            if (r.other != noSegment) {
                along[cursor[r.other]++] = idOf[k.record];
            }
        }
    }
    records.clear();
    records.shrink_to_fit();
    std::vector<Edge> pieces;
    pieces.reserve(along.size());
    for (std::uint32_t s = 0; s < segments.size(); ++s) {
        const Vec d = minus(segments[s].to, segments[s].from);
        if (d.x == 0 && d.y == 0) {
            continue;
        }
        // Ids grow with the position: a segment towards smaller positions runs against them.
        const bool forwards = d.x > 0 || (d.x == 0 && d.y > 0);
        const Vec up = forwards ? d : Vec { -d.x, -d.y };
        std::uint32_t last = along[start[s]];
        for (std::uint32_t i = start[s] + 1; i < start[s + 1]; ++i) {
            const std::uint32_t v = along[i];
            if (v != last) {
                pieces.push_back({ last, v, forwards ? 1 : -1, std::uint8_t(forwards ? 1 : 2), up });
                last = v;
            }
        }
    }
    // Pieces of overlapping segments meet on the same pair of vertices: one edge, their flows added.
    {
        std::vector<std::uint32_t> first(g.vertices.size() + 1, 0);
        for (const Edge& e : pieces) {
            ++first[e.u + 1];
        }
        std::partial_sum(first.begin(), first.end(), first.begin());
        std::vector<Edge> byU(pieces.size());
        std::vector<std::uint32_t> cursor(first.begin(), first.end() - 1);
        for (const Edge& e : pieces) {
            byU[cursor[e.u]++] = e;
        }
        pieces.clear();
        pieces.shrink_to_fit();
        g.edges.reserve(byU.size());
        for (std::size_t u = 0; u + 1 < first.size(); ++u) {
            const auto b = byU.begin() + first[u], e = byU.begin() + first[u + 1];
            if (e - b > 1) {
                std::sort(b, e, [](const Edge& x, const Edge& y) { return x.v < y.v; });
            }
            for (auto it = b; it != e; ++it) {
                if (it != b && g.edges.back().v == it->v) {
                    g.edges.back().flow += it->flow;
                    g.edges.back().runs |= it->runs;
                } else {
                    g.edges.push_back(*it);
                }
            }
        }
    }
    const std::size_t nv = g.vertices.size();
    g.outStart.assign(nv + 1, 0);
    for (const Edge& e : g.edges) {
        ++g.outStart[e.u + 1];
        ++g.outStart[e.v + 1];
    }
    std::partial_sum(g.outStart.begin(), g.outStart.end(), g.outStart.begin());
    g.out.resize(g.outStart.back());
    {
        std::vector<std::uint32_t> cursor(g.outStart.begin(), g.outStart.end() - 1);
        for (std::uint32_t e = 0; e < g.edges.size(); ++e) {
            g.out[cursor[g.edges[e].u]++] = 2 * e;
            g.out[cursor[g.edges[e].v]++] = 2 * e + 1;
        }
    }
    g.position.resize(2 * g.edges.size());
    for (std::uint32_t v = 0; v < nv; ++v) {
        const auto b = g.out.begin() + g.outStart[v], e = g.out.begin() + g.outStart[v + 1];
        std::sort(
            b, e, [&](std::uint32_t h1, std::uint32_t h2) { return angleBefore(g.direction(h1), g.direction(h2)); });
        for (std::uint32_t i = g.outStart[v]; i < g.outStart[v + 1]; ++i) {
            g.position[g.out[i]] = i;
        }
    }
    return result;
}

Arrangement arrange(const std::vector<Segment>& segments, Budget& budget)
{
    std::optional<Arrangement> g = arrangeWithin(segments, budget);
    if (!g) {
        throw SumTooLarge(budget.limit);
    }
    return std::move(*g);
}

// Winding numbers of the faces; the face on the left of every half-edge.
void windings(const Arrangement& g, std::vector<std::uint32_t>& faceOf, std::vector<std::int32_t>& winding)
{
    const std::uint32_t nh = std::uint32_t(2 * g.edges.size());
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    faceOf.assign(nh, none);
    std::uint32_t faces = 0;
    for (std::uint32_t h = 0; h < nh; ++h) {
        if (faceOf[h] != none) {
            continue;
        }
        std::uint32_t c = h;
        do {
            faceOf[c] = faces;
            c = g.clockwiseFromTwin(c, 1);
        } while (c != h);
        ++faces;
    }
    winding.assign(faces, std::numeric_limits<std::int32_t>::min());
    if (faces == 0) {
        return;
    }
    // Half-edges by face, for the walk over neighbouring faces.
    std::vector<std::uint32_t> start(faces + 1, 0), byFace(nh);
    for (std::uint32_t h = 0; h < nh; ++h) {
        ++start[faceOf[h] + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    {
        std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
        for (std::uint32_t h = 0; h < nh; ++h) {
            byFace[cursor[faceOf[h]]++] = h;
        }
    }
    // The cycle is connected, so one face is unbounded: the one west of the lowest-leftmost vertex.
    std::vector<bool> reached(faces, false);
    std::vector<std::uint32_t> queue;
    // Lowest-leftmost vertex of all: the vertices are numbered in that order.
    std::uint32_t lowest = 0;
    bool found = false;
    for (std::uint32_t v = 0; v + 1 < g.outStart.size() && !found; ++v) {
        if (g.outStart[v] != g.outStart[v + 1]) {
            lowest = v;
            found = true;
        }
    }
    if (!found) {
        return;
    }
    // Its outgoing edges point into x >= its x; the last one before the west direction bounds the outer face.
    std::uint32_t west = g.out[g.outStart[lowest + 1] - 1];
    for (std::uint32_t i = g.outStart[lowest]; i < g.outStart[lowest + 1]; ++i) {
        if (halfOf(g.direction(g.out[i])) == 0) {
            west = g.out[i];
        }
    }
    const std::uint32_t outer = faceOf[west];
    winding[outer] = 0;
    reached[outer] = true;
    queue.push_back(outer);
    for (std::size_t qi = 0; qi < queue.size(); ++qi) {
        const std::uint32_t f = queue[qi];
        for (std::uint32_t i = start[f]; i < start[f + 1]; ++i) {
            const std::uint32_t h = byFace[i];
            const std::uint32_t other = faceOf[h ^ 1u];
            if (!reached[other]) {
                reached[other] = true;
                winding[other] = winding[f] - g.flow(h);
                queue.push_back(other);
            }
        }
    }
}

int signOf(i128 v)
{
    return (v > 0) - (v < 0);
}

// The sign of dx * a - dy * b, exactly for any 128-bit a and b.
int signOfCrossTerm(i128 dx, i128 a, i128 dy, i128 b)
{
    if (dx == 0) {
        return -signOf(dy) * signOf(b);
    }
    if (dy == 0) {
        return signOf(dx) * signOf(a);
    }
    // dx a - dy b = dx dy (a / dy - b / dx)
    return signOf(dx) * signOf(dy) * compareFractions(dy < 0 ? -a : a, absOf(dy), dx < 0 ? -b : b, absOf(dx));
}

// The winding number of the segments around the point v + e w + e^2 (0, 1)
// for every small enough e > 0: a point that leaves v into the direction w and
// lies on no line through v but along w. `onSegment` when it lies on one of
// the segments for all e, which only a vertical segment through v along a
// vertical w can do.
std::int64_t windingNear(const std::vector<Segment>& segments, const Point& v, const Vec& w, bool& onSegment)
{
    onSegment = false;
    // p.y above the point: v.y compared first, then the moves.
    const auto above = [&](std::int64_t y) {
        const i128 c = i128 { y } * v.d - v.y;
        return c != 0 ? c > 0 : w.y < 0;
    };
    std::int64_t winding = 0;
    for (const Segment& s : segments) {
        const bool a0 = above(s.from.y), a1 = above(s.to.y);
        if (a0 == a1) {
            continue;
        }
        const Vec d = minus(s.to, s.from);
        int o = signOfCrossTerm(d.x, v.y - i128 { s.from.y } * v.d, d.y, v.x - i128 { s.from.x } * v.d);
        if (o == 0) {
            o = signOf(cross(d, w));
        }
        if (o == 0) {
            o = (d.x > 0) - (d.x < 0);
        }
        if (o == 0) {
            onSegment = true;
            return 0;
        }
        if (!a0 && a1 && o > 0) {
            ++winding;
        } else if (a0 && !a1 && o < 0) {
            --winding;
        }
    }
    return winding;
}

// The faces of the arrangement of a reduced convolution, the face on the left
// of every half-edge: 1 for a face of the sum, 0 for one outside it. Every
// segment of a convolution lies in the sum and the sum's boundary runs along
// the reduced segments, so each face lies wholly inside the sum or wholly
// outside. A face on the left of a segment is inside; a face with segments
// only on their right (an orientable loop) is a hole or the outside exactly
// where the full convolution `full` winds around it zero times, counted just
// inside its lowest-leftmost corner.
void sumFaces(const Arrangement& g, const std::vector<Segment>& full, std::vector<std::uint32_t>& faceOf,
    std::vector<std::int32_t>& label)
{
    const std::uint32_t nh = std::uint32_t(2 * g.edges.size());
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    faceOf.assign(nh, none);
    label.clear();
    for (std::uint32_t h = 0; h < nh; ++h) {
        if (faceOf[h] != none) {
            continue;
        }
        const std::uint32_t face = std::uint32_t(label.size());
        bool inside = false;
        // The half-edge leaving the face's lowest vertex (the vertices are numbered
        // in position order) and the one before it.
        std::uint32_t lowest = h, beforeLowest = h, previous = h;
        std::uint32_t c = h;
        do {
            faceOf[c] = face;
            inside = inside || g.runsAlong(c);
            const std::uint32_t next = g.clockwiseFromTwin(c, 1);
            if (next != h && g.origin(next) < g.origin(lowest)) {
                lowest = next;
                beforeLowest = c;
            }
            previous = c;
            c = next;
        } while (c != h);
        if (lowest == h) {
            beforeLowest = previous;
        }
        if (!inside) {
            const Vec in = g.direction(beforeLowest), out = g.direction(lowest);
            const i128 turn = cross(in, out);
            // A direction into the face's corner at the vertex: between the two
            // edges on the face's side.
            Vec w { -out.y, out.x };
            if (turn > 0) {
                w = minus(out, in);
            } else if (turn < 0) {
                w = minus(in, out);
            }
            bool onSegment = false;
            const std::int64_t winding = windingNear(full, g.vertices[g.origin(lowest)], w, onSegment);
            inside = onSegment || winding > 0;
        }
        label.push_back(inside ? 1 : 0);
    }
}

struct Loop {
    std::vector<std::uint32_t> halfEdges;
};

// Splits a closed walk at the vertices it visits twice, into simple loops.
void splitAtRepeats(
    const Arrangement& g, const std::vector<std::uint32_t>& walk, std::vector<int>& seenAt, std::vector<Loop>& loops)
{
    std::vector<std::uint32_t> stack;
    for (std::uint32_t h : walk) {
        const std::uint32_t v = g.origin(h);
        if (seenAt[v] >= 0) {
            Loop loop;
            const std::size_t from = std::size_t(seenAt[v]);
            loop.halfEdges.assign(stack.begin() + std::ptrdiff_t(from), stack.end());
            for (std::size_t i = from; i < stack.size(); ++i) {
                seenAt[g.origin(stack[i])] = -1;
            }
            stack.resize(from);
            loops.push_back(std::move(loop));
        }
        seenAt[v] = int(stack.size());
        stack.push_back(h);
    }
    if (!stack.empty()) {
        for (std::uint32_t h : stack) {
            seenAt[g.origin(h)] = -1;
        }
        loops.push_back({ std::move(stack) });
    }
}

// Inside or on the ring, exactly.
bool insideOrOn(const IntPoint& p, const IntRing& ring, bool& onBoundary)
{
    const std::size_t n = ring.size();
    bool inside = false;
    onBoundary = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const IntPoint& a = ring[j];
        const IntPoint& b = ring[i];
        if (d2::cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x)
            && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) {
            onBoundary = true;
            return true;
        }
        if ((a.y > p.y) != (b.y > p.y)) {
            const std::int64_t lhs = (std::int64_t { p.x } - a.x) * (std::int64_t { b.y } - a.y);
            const std::int64_t rhs = (std::int64_t { b.x } - a.x) * (std::int64_t { p.y } - a.y);
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// A corner of an exact boundary ring, the region on its left: the position and
// the directions of the two edges, each along a line through integer points.
struct Corner {
    Point at;
    Vec in;
    Vec out;
};

struct ExactRing {
    std::vector<Corner> corners;
    bool onGrid = true; // every corner is an integer point
};

bool isGridPoint(const Point& p)
{
    return p.x % p.d == 0 && p.y % p.d == 0;
}

// The boundary between the faces of positive winding and the others, as simple
// rings with the region on their left (outer rings counter-clockwise).
std::vector<ExactRing> boundaryRings(
    const Arrangement& g, const std::vector<std::uint32_t>& faceOf, const std::vector<std::int32_t>& winding)
{
    const auto chosen = [&](std::uint32_t face) {
        const std::int32_t w = winding[face];
        return w != std::numeric_limits<std::int32_t>::min() && w > 0;
    };
    const std::uint32_t nh = std::uint32_t(2 * g.edges.size());
    std::vector<bool> boundary(nh, false), used(nh, false);
    for (std::uint32_t h = 0; h < nh; ++h) {
        boundary[h] = chosen(faceOf[h]) && !chosen(faceOf[h ^ 1u]);
    }
    std::vector<int> seenAt(g.vertices.size(), -1);
    std::vector<Loop> loops;
    std::vector<std::uint32_t> walk;
    for (std::uint32_t h = 0; h < nh; ++h) {
        if (!boundary[h] || used[h]) {
            continue;
        }
        walk.clear();
        std::uint32_t c = h;
        do {
            used[c] = true;
            walk.push_back(c);
            std::uint32_t step = 1, next = g.clockwiseFromTwin(c, step);
            while (!boundary[next]) {
                next = g.clockwiseFromTwin(c, ++step);
            }
            c = next;
        } while (c != h);
        splitAtRepeats(g, walk, seenAt, loops);
    }
    std::vector<ExactRing> rings;
    for (const Loop& loop : loops) {
        if (loop.halfEdges.size() < 3) {
            continue;
        }
        // The turn at the lowest-leftmost vertex of a simple loop is zero only where it has no area.
        std::size_t m = 0;
        for (std::size_t i = 1; i < loop.halfEdges.size(); ++i) {
            if (comparePositions(g.vertices[g.origin(loop.halfEdges[i])], g.vertices[g.origin(loop.halfEdges[m])])
                < 0) {
                m = i;
            }
        }
        const std::size_t n = loop.halfEdges.size();
        if (cross(g.direction(loop.halfEdges[(m + n - 1) % n]), g.direction(loop.halfEdges[m])) == 0) {
            continue;
        }
        // A point where the boundary runs straight on is no corner.
        ExactRing ring;
        ring.corners.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t h = loop.halfEdges[i];
            const Vec in = g.direction(loop.halfEdges[(i + n - 1) % n]), out = g.direction(h);
            if (sameDirection(in, out)) {
                continue;
            }
            const Point& p = g.vertices[g.origin(h)];
            ring.onGrid = ring.onGrid && isGridPoint(p);
            ring.corners.push_back({ p, in, out });
        }
        if (ring.corners.size() >= 3) {
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

std::int32_t clamped(i128 v)
{
    return std::int32_t(
        std::clamp<i128>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

IntRing cornersOf(const ExactRing& ring)
{
    IntRing r;
    r.reserve(ring.corners.size());
    for (const Corner& c : ring.corners) {
        r.push_back({ clamped(c.at.x / c.at.d), clamped(c.at.y / c.at.d) });
    }
    return r;
}

// The grid cell that holds a point: its corners, CCW from the lower left; a
// point on a grid line or a grid point has a flat cell.
struct Cell {
    i128 x0, x1, y0, y1;
    Vec corner(int k) const
    {
        const i128 x = (k == 1 || k == 2) ? x1 : x0, y = k >= 2 ? y1 : y0;
        return { std::int64_t(x), std::int64_t(y) };
    }
};

Cell cellOf(const Point& p)
{
    const i128 x0 = floorDiv(p.x, p.d), y0 = floorDiv(p.y, p.d);
    return { x0, x0 + (x0 * p.d != p.x ? 1 : 0), y0, y0 + (y0 * p.d != p.y ? 1 : 0) };
}

// The side of the line through p along d that q is on: negative to the right.
// q is a grid point within a few thousand units of p, so that the products stay
// within 128 bits.
int sideOf(const Vec& d, const Point& p, const Vec& q)
{
    const i128 ux = i128 { q.x } * p.d - p.x, uy = i128 { q.y } * p.d - p.y;
    const i128 c = i128 { d.x } * uy - i128 { d.y } * ux;
    return (c > 0) - (c < 0);
}

// The corner of the cell farthest to the right of an edge along d through a
// point in the cell, so on or right of the edge's line; for an axis-parallel
// edge the one that lengthens it (`end`: the edge ends in the cell).
int cornerRightOf(const Vec& d, bool end)
{
    const bool right = d.y > 0 || (d.y == 0 && (d.x > 0) == end);
    const bool up = d.x < 0 || (d.x == 0 && (d.y > 0) == end);
    return right ? (up ? 2 : 1) : (up ? 3 : 0);
}

// The quadrilateral p, w, u, q between an exact edge from p to q and its
// rounded copy from w to u, both on or right of the edge's line, has no part of
// negative winding: one of its diagonals cuts it into two triangles that are
// counter-clockwise or flat.
bool untwisted(const Point& p, const Vec& w, const Vec& u, const Point& q)
{
    const Vec b = minus(u, w);
    if (b.x == 0 && b.y == 0) {
        return true;
    }
    const auto turn = [&](const Point& v, const Vec& at) {
        // cross(b, v - at) scaled by v.d; |v - at| is a few thousand units at most.
        const i128 vx = v.x - i128 { at.x } * v.d, vy = v.y - i128 { at.y } * v.d;
        return i128 { b.x } * vy - i128 { b.y } * vx;
    };
    return turn(p, w) >= 0 || turn(q, u) >= 0;
}

// The ring rounded to the grid so that its region only grows: every corner
// goes to grid points on or right of both of its edges' lines. Each edge's
// corner is the corner of its grid cell farthest to the right of its line, and
// where the two edges of a corner take different cell corners the ring runs
// counter-clockwise around the cell from one to the other. Where one grid point
// lies on or right of both lines it is taken alone: a cell corner, or at a
// sharp inward corner the point nearest to it in the narrow wedge outside
// both lines; not where an edge to it would cross its exact edge. Then the
// exact ring and the rounded one bound the sum of the triangles between each
// corner and its grid points and of the quadrilaterals between each exact edge
// and its rounded copy, none of negative winding: every point the exact region
// holds the rounded one holds too. The rounded ring may cross itself or others
// where the region is narrower than a cell; the union of the rounded rings is
// traced again.
IntRing roundedOutwards(const ExactRing& ring)
{
    const std::size_t n = ring.corners.size();
    struct Choice {
        Cell cell;
        int first; // cell corners from `first` counter-clockwise to `last`
        int last;
        bool alone; // `point` only
        Vec point;
    };
    std::vector<Choice> choices(n);
    const auto distance2 = [](const Point& p, const Vec& q) {
        const double dx = double(q.x) - double(p.x) / double(p.d), dy = double(q.y) - double(p.y) / double(p.d);
        return dx * dx + dy * dy;
    };
    const auto outside
        = [](const Corner& c, const Vec& q) { return sideOf(c.in, c.at, q) <= 0 && sideOf(c.out, c.at, q) <= 0; };
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& c = ring.corners[i];
        Choice& k = choices[i];
        k.cell = cellOf(c.at);
        k.first = cornerRightOf(c.in, true);
        k.last = cornerRightOf(c.out, false);
        const Vec a = k.cell.corner(k.first), b = k.cell.corner(k.last);
        k.alone = a.x == b.x && a.y == b.y;
        k.point = a;
        if (k.alone) {
            continue;
        }
        double best = std::numeric_limits<double>::max();
        for (int j = 0; j < 4; ++j) {
            const Vec q = k.cell.corner(j);
            if (outside(c, q) && distance2(c.at, q) < best) {
                best = distance2(c.at, q);
                k.alone = true;
                k.point = q;
            }
        }
    }
    const auto firstOf = [&](std::size_t i) {
        const Choice& k = choices[i];
        return k.alone ? k.point : k.cell.corner(k.first);
    };
    const auto lastOf = [&](std::size_t i) {
        const Choice& k = choices[i];
        return k.alone ? k.point : k.cell.corner(k.last);
    };
    // Sharp inward corners whose wedge holds no cell corner: the nearest grid
    // point in the wedge, walking out along its bisector no farther than the
    // shorter edge, so that the edges to the neighbours' points stay untwisted.
    for (std::size_t i = 0; i < n; ++i) {
        const Corner& c = ring.corners[i];
        if (choices[i].alone || cross(c.in, c.out) >= 0) {
            continue;
        }
        const std::size_t before = (i + n - 1) % n, after = (i + 1) % n;
        const Point& p = ring.corners[before].at;
        const Point& q = ring.corners[after].at;
        const double x = double(c.at.x) / double(c.at.d), y = double(c.at.y) / double(c.at.d);
        const double lin = std::hypot(double(c.in.x), double(c.in.y)),
                     lout = std::hypot(double(c.out.x), double(c.out.y));
        double bx = -double(c.in.x) / lin + double(c.out.x) / lout, by = -double(c.in.y) / lin + double(c.out.y) / lout;
        const double lb = std::hypot(bx, by);
        if (!(lb > 1e-12)) {
            continue;
        }
        bx /= lb;
        by /= lb;
        const double reach
            = std::min({ std::sqrt(distance2(p, { std::int64_t(std::floor(x)), std::int64_t(std::floor(y)) })),
                std::sqrt(distance2(q, { std::int64_t(std::floor(x)), std::int64_t(std::floor(y)) })), 4096.0 });
        const Vec wIn = lastOf(before), wOut = firstOf(after);
        bool found = false;
        for (int t = 1; t <= int(reach) + 2 && !found; ++t) {
            const std::int64_t cx = std::llround(x + t * bx), cy = std::llround(y + t * by);
            double best = std::numeric_limits<double>::max();
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const Vec w { cx + dx, cy + dy };
                    if (outside(c, w) && distance2(c.at, w) < best && untwisted(p, wIn, w, c.at)
                        && untwisted(c.at, w, wOut, q)) {
                        best = distance2(c.at, w);
                        choices[i].alone = true;
                        choices[i].point = w;
                        found = true;
                    }
                }
            }
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            if (untwisted(ring.corners[i].at, lastOf(i), firstOf(j), ring.corners[j].at)) {
                continue;
            }
            const auto single = [](const Choice& k) {
                const Vec a = k.cell.corner(k.first), b = k.cell.corner(k.last);
                return k.alone && !(a.x == b.x && a.y == b.y && a.x == k.point.x && a.y == k.point.y);
            };
            if (single(choices[i])) {
                choices[i].alone = false;
                changed = true;
            } else if (single(choices[j])) {
                choices[j].alone = false;
                changed = true;
            }
        }
    }
    IntRing r;
    r.reserve(2 * n);
    const auto push = [&](const Vec& v) {
        const IntPoint p { clamped(v.x), clamped(v.y) };
        if (r.empty() || !(r.back() == p)) {
            r.push_back(p);
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Choice& k = choices[i];
        if (k.alone) {
            push(k.point);
            continue;
        }
        for (int j = k.first;; j = (j + 1) % 4) {
            push(k.cell.corner(j));
            if (j == k.last) {
                break;
            }
        }
    }
    return withoutRepeats(r);
}

std::vector<BoostPolygon<int>> polygonsOf(const std::vector<IntRing>& rings)
{
    struct Ring {
        IntRing points;
        std::int64_t area;
    };
    std::vector<Ring> outers, holes;
    for (const IntRing& ring : rings) {
        IntRing r = removeCollinearPoints(withoutRepeats(ring));
        const std::int64_t a = d2::area(r);
        if (r.size() < 3 || a == 0) {
            continue;
        }
        (a > 0 ? outers : holes).push_back({ std::move(r), a });
    }
    std::stable_sort(outers.begin(), outers.end(), [](const Ring& x, const Ring& y) { return x.area > y.area; });
    std::vector<BoostPolygon<int>> result(outers.size());
    for (std::size_t i = 0; i < outers.size(); ++i) {
        result[i].outer = std::move(outers[i].points);
    }
    for (Ring& h : holes) {
        // The smallest outer ring around the hole takes it.
        std::size_t best = 0;
        bool found = false;
        for (std::size_t i = result.size(); i-- > 0;) {
            bool decided = false, in = false;
            for (const IntPoint& p : h.points) {
                bool on = false;
                const bool inOrOn = insideOrOn(p, result[i].outer, on);
                if (!on) {
                    decided = true;
                    in = inOrOn;
                    break;
                }
            }
            if (!decided || in) {
                best = i;
                found = true;
                break;
            }
        }
        if (!result.empty()) {
            result[found ? best : 0].holes.push_back(std::move(h.points));
        }
    }
    return result;
}

// The region between a box around the ring and the ring, as one ring: the box,
// a cut from its left side to the ring's lowest-leftmost point, the ring
// clockwise, and the cut back. The cut has no width: the region is the box less
// the ring's inside.
IntRing outsideWithin(const IntRing& ring, std::int64_t margin)
{
    IntRing h = ring;
    if (orientation(h) > 0) {
        std::reverse(h.begin(), h.end());
    }
    const std::size_t k = std::size_t(std::min_element(h.begin(), h.end(), [](const IntPoint& p, const IntPoint& q) {
        return p.x != q.x ? p.x < q.x : p.y < q.y;
    }) - h.begin());
    std::rotate(h.begin(), h.begin() + std::ptrdiff_t(k), h.end());
    const IntBox box = boundingBox(h);
    const std::int32_t x0 = clampToInt32(box.minX - margin), y0 = clampToInt32(box.minY - margin);
    const std::int32_t x1 = clampToInt32(box.maxX + margin), y1 = clampToInt32(box.maxY + margin);
    const IntPoint v = h.front();
    IntRing r { { x0, v.y }, { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 }, { x0, v.y } };
    r.insert(r.end(), h.begin(), h.end());
    r.push_back(v);
    return r;
}

// The rounded rings as segments, joined by bridges of no winding (there and
// back) so that their arrangement is connected.
std::vector<Segment> segmentsOf(const std::vector<IntRing>& rings)
{
    std::vector<Segment> segments;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const IntRing& r = rings[k];
        for (std::size_t i = 0; i < r.size(); ++i) {
            const IntPoint& p = r[i];
            const IntPoint& q = r[(i + 1) % r.size()];
            segments.push_back({ { p.x, p.y }, { q.x, q.y } });
        }
        if (k > 0 && !r.empty() && !rings[k - 1].empty()) {
            const Vec from { rings[k - 1].front().x, rings[k - 1].front().y }, to { r.front().x, r.front().y };
            segments.push_back({ from, to });
            segments.push_back({ to, from });
        }
    }
    return segments;
}

// Each pass of tracing the rounded rings again only fills places narrower than
// a cell; a few suffice.
constexpr int roundingPasses = 8;

// The exact boundary rings rounded outwards, traced again as long as the
// rounded rings cross (their crossings are new corners off the grid), at most
// `passes` times: the region of positive winding of the rings, holding every
// point of the exact rings' region.
std::vector<BoostPolygon<int>> roundedAndTraced(std::vector<ExactRing> exact, Budget& budget, int passes)
{
    std::vector<IntRing> rings;
    for (int pass = 0;; ++pass) {
        const bool onGrid = std::all_of(exact.begin(), exact.end(), [](const ExactRing& r) { return r.onGrid; });
        rings.clear();
        rings.reserve(exact.size());
        for (const ExactRing& r : exact) {
            rings.push_back(r.onGrid ? cornersOf(r) : roundedOutwards(r));
        }
        if (onGrid || pass + 1 >= passes) {
            return polygonsOf(rings);
        }
        const std::vector<Segment> segments = segmentsOf(rings);
        if (segments.empty()) {
            return {};
        }
        const Arrangement g = arrange(segments, budget);
        std::vector<std::uint32_t> faceOf;
        std::vector<std::int32_t> winding;
        windings(g, faceOf, winding);
        exact = boundaryRings(g, faceOf, winding);
    }
}

// How far the box around the ring to fit into must reach beyond it: a ring
// summed with the box's inside can then not reach around the ring.
std::int64_t fittingMargin(const IntRing& a)
{
    const IntBox box = boundingBox(a);
    return std::int64_t { box.maxX } - box.minX + std::int64_t { box.maxY } - box.minY + 2;
}

// Twice the signed area of an exact ring (positive counter-clockwise).
long double doubleAreaOf(const ExactRing& ring)
{
    long double twice = 0;
    const std::size_t n = ring.corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& p = ring.corners[i].at;
        const Point& q = ring.corners[(i + 1) % n].at;
        const long double px = static_cast<long double>(p.x) / static_cast<long double>(p.d);
        const long double py = static_cast<long double>(p.y) / static_cast<long double>(p.d);
        const long double qx = static_cast<long double>(q.x) / static_cast<long double>(q.d);
        const long double qy = static_cast<long double>(q.y) / static_cast<long double>(q.d);
        twice += px * qy - qx * py;
    }
    return twice;
}

bool turnsRight(const IntRing& r)
{
    const std::size_t n = r.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (cross(minus(at(r, i), at(r, (i + n - 1) % n)), minus(at(r, (i + 1) % n), at(r, i))) < 0) {
            return true;
        }
    }
    return false;
}

// The full and the reduced convolution of the two rings; one and the same
// where neither ring turns right.
void convolutions(const IntRing& a, const IntRing& b, std::vector<Segment>& full, std::vector<Segment>& reduced)
{
    convolve(a, b, full, false);
    if (turnsRight(a) || turnsRight(b)) {
        convolve(a, b, reduced, true);
    } else {
        reduced = full;
    }
}

// The exact boundary rings of the sum of the two counter-clockwise rings: the
// region of positive winding of their convolution, found on the arrangement of
// its reduced segments.
std::vector<ExactRing> exactRegion(const IntRing& a, const IntRing& b, Budget& budget)
{
    std::vector<Segment> full, reduced;
    convolutions(a, b, full, reduced);
    if (reduced.empty()) {
        return {};
    }
    const Arrangement g = arrange(reduced, budget);
    std::vector<std::uint32_t> faceOf;
    std::vector<std::int32_t> label;
    sumFaces(g, full, faceOf, label);
    return boundaryRings(g, faceOf, label);
}

// The closed segments pq and rs share a point.
bool segmentsMeet(const Vec& p, const Vec& q, const Vec& r, const Vec& s)
{
    const int d1 = signOf(cross(minus(q, p), minus(r, p))), d2 = signOf(cross(minus(q, p), minus(s, p)));
    const int d3 = signOf(cross(minus(s, r), minus(p, r))), d4 = signOf(cross(minus(s, r), minus(q, r)));
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    const auto on = [](const Vec& a, const Vec& b, const Vec& c) {
        return cross(minus(b, a), minus(c, a)) == 0 && std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x)
            && std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    return on(p, q, r) || on(p, q, s) || on(r, s, p) || on(r, s, q);
}

// A counter-clockwise ring cut in two along a diagonal between two of its
// vertices: the diagonal leaves both ends into the ring's inside and meets no
// edge but the four at its ends, and only there. Of such diagonals the one
// nearest to halving the vertices; the two rings cover the ring's region and
// share only the diagonal. Only a simple ring is cut (no point twice, no edges
// that meet but neighbours at their common end): false for any other ring, a
// triangle, or where no diagonal is found among the candidates tried.
bool cutAlongDiagonal(const IntRing& ring, IntRing& first, IntRing& second)
{
    const std::size_t n = ring.size();
    if (n < 4) {
        return false;
    }
    std::vector<IntPoint> sorted(ring.begin(), ring.end());
    std::sort(sorted.begin(), sorted.end(),
        [](const IntPoint& p, const IntPoint& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return false;
    }
    std::vector<Segment> edges(n);
    for (std::size_t i = 0; i < n; ++i) {
        edges[i] = { at(ring, i), at(ring, (i + 1) % n) };
    }
    const Grid grid(edges);
    // Two edges that meet inside one of them: not simple (neighbours meet only at their ends).
    bool simple = true;
    forEachSplit(edges, grid, [&](const Point&, std::uint32_t, std::uint32_t) { return simple = false; });
    if (!simple) {
        return false;
    }
    const auto intoInside = [&](std::size_t i, const Vec& d) {
        const Vec v = at(ring, i);
        const Vec out = minus(at(ring, (i + 1) % n), v), back = minus(at(ring, (i + n - 1) % n), v);
        return !sameDirection(d, out) && !sameDirection(out, back) && angleLess(out, d, back);
    };
    const auto valid = [&](std::size_t i, std::size_t j) {
        const Vec p = at(ring, i), q = at(ring, j);
        const Vec d = minus(q, p);
        if (!intoInside(i, d) || !intoInside(j, Vec { -d.x, -d.y })) {
            return false;
        }
        return grid.forEachNear({ p, q }, [&](std::uint32_t k) {
            const bool atEnd = k == i || k == j || (k + 1) % n == i || (k + 1) % n == j;
            return atEnd || !segmentsMeet(p, q, edges[k].from, edges[k].to);
        });
    };
    const auto cut = [&](std::size_t i, std::size_t j) {
        first.assign(ring.begin() + std::ptrdiff_t(i), ring.begin() + std::ptrdiff_t(j) + 1);
        second.assign(ring.begin() + std::ptrdiff_t(j), ring.end());
        second.insert(second.end(), ring.begin(), ring.begin() + std::ptrdiff_t(i) + 1);
        return true;
    };
    // Diagonals k vertices apart, k from half the ring down; after a bounded
    // number of tries only the ears (k = 2), of which a simple ring has two.
    const std::size_t maxTries = std::max<std::size_t>(8 * n, 20000);
    std::size_t tried = 0;
    for (std::size_t k = n / 2; k >= 2; --k) {
        if (k > 2 && tried >= maxTries) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i, ++tried) {
            const std::size_t j = (i + k) % n;
            if (valid(std::min(i, j), std::max(i, j))) {
                return cut(std::min(i, j), std::max(i, j));
            }
        }
    }
    return false;
}

// The union of polygons, rounded outwards where their rings cross off the grid.
std::vector<BoostPolygon<int>> unionOf(
    std::vector<BoostPolygon<int>> first, std::vector<BoostPolygon<int>> second, Budget& budget)
{
    if (first.empty() || second.empty()) {
        return first.empty() ? second : first;
    }
    std::vector<IntRing> rings;
    for (std::vector<BoostPolygon<int>>* polygons : { &first, &second }) {
        for (BoostPolygon<int>& p : *polygons) {
            rings.push_back(std::move(p.outer));
            for (IntRing& h : p.holes) {
                rings.push_back(std::move(h));
            }
        }
        polygons->clear();
    }
    std::vector<ExactRing> exact;
    {
        const std::vector<Segment> segments = segmentsOf(rings);
        rings.clear();
        const Arrangement g = arrange(segments, budget);
        std::vector<std::uint32_t> faceOf;
        std::vector<std::int32_t> winding;
        windings(g, faceOf, winding);
        exact = boundaryRings(g, faceOf, winding);
    }
    return roundedAndTraced(std::move(exact), budget, roundingPasses);
}

// The sum of the regions of the counter-clockwise ring a and the ring b (the
// region of positive winding of their convolution), rounded outwards. Where the
// reduced convolution crosses more often than one arrangement may hold, the sum
// is the union of the sums of the two rings a (or, with `cutB`, the larger of
// a and b) is cut into: Minkowski sums distribute over unions. Each piece's sum
// holds its exact sum, so their union holds the whole; points outside the union
// are outside every piece's exact sum, so outside the whole exact sum.
std::vector<BoostPolygon<int>> sumOfRegions(const IntRing& a, const IntRing& b, bool cutB, Budget& budget, int cuts)
{
    {
        std::vector<Segment> full, reduced;
        convolutions(a, b, full, reduced);
        if (reduced.empty()) {
            return {};
        }
        std::optional<Arrangement> g = arrangeWithin(reduced, budget);
        if (g) {
            std::vector<ExactRing> exact;
            {
                std::vector<std::uint32_t> faceOf;
                std::vector<std::int32_t> label;
                sumFaces(*g, full, faceOf, label);
                exact = boundaryRings(*g, faceOf, label);
            }
            g.reset();
            return roundedAndTraced(std::move(exact), budget, roundingPasses);
        }
    }
    IntRing first, second;
    if (cuts > 0) {
        const bool bFirst = cutB && b.size() > a.size();
        for (const bool cutsB : { bFirst, !bFirst }) {
            if (cutsB && !cutB) {
                continue;
            }
            if (cutAlongDiagonal(cutsB ? b : a, first, second)) {
                std::vector<BoostPolygon<int>> one = cutsB ? sumOfRegions(a, first, cutB, budget, cuts - 1)
                                                           : sumOfRegions(first, b, cutB, budget, cuts - 1);
                first.clear();
                first.shrink_to_fit();
                std::vector<BoostPolygon<int>> other = cutsB ? sumOfRegions(a, second, cutB, budget, cuts - 1)
                                                             : sumOfRegions(second, b, cutB, budget, cuts - 1);
                return unionOf(std::move(one), std::move(other), budget);
            }
        }
    }
    throw SumTooLarge(budget.limit);
}

// A sum's budget: every arrangement within the limit, all of them together within a share of it.
Budget budgetOf(std::size_t maxCrossings)
{
    const std::size_t total = maxCrossings > std::numeric_limits<std::size_t>::max() / sumCrossingsPerLimit
        ? std::numeric_limits<std::size_t>::max()
        : maxCrossings * sumCrossingsPerLimit;
    return { maxCrossings, total };
}

} // namespace

std::vector<BoostPolygon<int>> ringSum(
    const IntRing& first, const IntRing& second, bool fitting, std::size_t maxCrossings)
{
    IntRing a = withoutRepeats(first);
    IntRing b = withoutRepeats(second);
    if (a.empty() || b.empty()) {
        return {};
    }
    // The sum of regions does not depend on the rings' directions: both counter-clockwise.
    if (orientation(a) < 0) {
        std::reverse(a.begin(), a.end());
    }
    if (!fitting) {
        if (orientation(b) < 0) {
            std::reverse(b.begin(), b.end());
        }
        Budget budget = budgetOf(maxCrossings);
        return sumOfRegions(a, b, true, budget, maxSumCutDepth);
    }
    // The translations that keep a inside b are the holes of the sum of a and the
    // outside of b; a box around b larger than a keeps a from reaching around it.
    if (b.size() < 3 || orientation(b) == 0) {
        return {};
    }
    // Only a is cut: the outside of b is no simple ring.
    Budget budget = budgetOf(maxCrossings);
    std::vector<BoostPolygon<int>> sum
        = sumOfRegions(a, outsideWithin(b, fittingMargin(a)), false, budget, maxSumCutDepth);
    std::vector<BoostPolygon<int>> fits;
    for (BoostPolygon<int>& p : sum) {
        for (IntRing& h : p.holes) {
            BoostPolygon<int> f;
            f.outer = std::move(h);
            std::reverse(f.outer.begin(), f.outer.end());
            fits.push_back(std::move(f));
        }
    }
    std::stable_sort(fits.begin(), fits.end(),
        [](const BoostPolygon<int>& x, const BoostPolygon<int>& y) { return area(x.outer) > area(y.outer); });
    return fits;
}

ExactMeasure exactMeasure(const IntRing& first, const IntRing& second, bool fitting, std::size_t maxCrossings)
{
    IntRing a = withoutRepeats(first);
    IntRing b = withoutRepeats(second);
    ExactMeasure m;
    if (a.size() < 3 || b.size() < 3) {
        return m;
    }
    if (orientation(a) < 0) {
        std::reverse(a.begin(), a.end());
    }
    if (!fitting && orientation(b) < 0) {
        std::reverse(b.begin(), b.end());
    }
    // One arrangement, never cut: beyond the limit it is refused.
    Budget budget { maxCrossings, maxCrossings };
    const std::vector<ExactRing> rings
        = fitting ? exactRegion(a, outsideWithin(b, fittingMargin(a)), budget) : exactRegion(a, b, budget);
    // Without fitting: the region itself. With fitting: what the largest outer
    // ring encloses but the region leaves out.
    std::size_t largest = rings.size();
    long double largestArea = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const long double twice = doubleAreaOf(rings[i]);
        if (twice > largestArea) {
            largestArea = twice;
            largest = i;
        }
    }
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const long double twice = doubleAreaOf(rings[i]);
        if (!fitting) {
            m.area += twice / 2;
            (twice > 0 ? m.outerRings : m.holes) += 1;
        } else if (i != largest) {
            m.area -= twice / 2;
            (twice < 0 ? m.outerRings : m.holes) += 1;
        }
    }
    return m;
}

} // namespace nkgeo::d2::exact
