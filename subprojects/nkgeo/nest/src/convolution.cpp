/*
 * Builds the convolution of two rings as directed segments and traces such segments into closed
 * rings. Each ring's edges are shifted to those vertices of the other whose left turn sweeps the
 * edge's direction. To trace them, segmentGraph splits the segments where they meet, joins equal
 * points into one vertex and adds a directed edge per piece; the two cycle functions then read
 * rings off that graph, as points or as compact rectilinear coordinates.
 */
#include "boostpolygon.h"

#include <nkgeo/nest/convolution.h>
#include <nkgeo/nest/intrings.h>
#include <nkgeo/nest/pointgraph.h>

#include <boost/polygon/segment_utils.hpp>

#include <algorithm>
#include <unordered_map>

namespace nkgeo::d2 {

namespace {

struct Dir {
    std::int64_t x;
    std::int64_t y;
};

Dir between(const IntPoint& a, const IntPoint& b)
{
    // Widened before subtracting, since the difference of two 32-bit coordinates can need 33 bits.
    return { std::int64_t { b.x } - a.x, std::int64_t { b.y } - a.y };
}

std::int64_t cross(const Dir& u, const Dir& v)
{
    return u.x * v.y - u.y * v.x;
}
std::int64_t dot(const Dir& u, const Dir& v)
{
    return u.x * v.x + u.y * v.y;
}

bool sameDirection(const Dir& u, const Dir& v)
{
    // The dot product rules out opposite directions, whose cross product is zero as well; a zero
    // vector matches nothing.
    return cross(u, v) == 0 && dot(u, v) > 0;
}

// 0 for directions in [0, pi) counter-clockwise from u, 1 for [pi, 2pi).
int half(const Dir& u, const Dir& d)
{
    const std::int64_t c = cross(u, d);
    return (c > 0 || (c == 0 && dot(u, d) > 0)) ? 0 : 1;
}

// The counter-clockwise angle from u to d is smaller than that from u to e.
bool angleLess(const Dir& u, const Dir& d, const Dir& e)
{
    const int hd = half(u, d), he = half(u, e);
    // The cross product alone orders only directions less than half a turn apart. From u = (1,0),
    // d = (1,1) comes before e = (-1,-2), yet cross(d, e) is -1; their halves 0 and 1 settle it.
    if (hd != he) {
        return hd < he;
    }
    return cross(d, e) > 0;
}

// d in (u, w] (counter-clockwise); a straight vertex admits only its own direction.
bool inOpenClosed(const Dir& d, const Dir& u, const Dir& w)
{
    if (sameDirection(u, w)) {
        return sameDirection(d, u);
    }
    if (sameDirection(d, u)) {
        return false;
    }
    // Negating the strict comparison is what lets w itself in: with u = (1,0) and w = (0,1), (0,1)
    // passes and (1,0) was turned away above.
    return !angleLess(u, w, d);
}

// d in [u, w).
bool inClosedOpen(const Dir& d, const Dir& u, const Dir& w)
{
    if (sameDirection(u, w)) {
        return sameDirection(d, u);
    }
    if (sameDirection(d, u)) {
        return true;
    }
    return angleLess(u, d, w);
}

IntPoint add(const IntPoint& a, const IntPoint& b)
{
    // Added in 64 bits and then clamped, so that a sum beyond the 32-bit range stops at its limit
    // instead of wrapping round.
    return { clampToInt32(std::int64_t { a.x } + b.x), clampToInt32(std::int64_t { a.y } + b.y) };
}

struct PointHash {
    std::size_t operator()(const IntPoint& p) const
    {
        // The inner casts to 32 bits matter: a negative y would otherwise be sign-extended and
        // overwrite the half that holds x.
        return std::hash<std::uint64_t> {}((std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y));
    }
};

} // namespace

std::vector<ConvolutionSegment> convolution(const IntRing& a, const IntRing& b)
{
    std::vector<ConvolutionSegment> segments;
    const std::size_t na = a.size(), nb = b.size();
    if (na == 0 || nb == 0) {
        return segments;
    }
    // Room for every vertex pair, but no huge allocation up front for large rings: they grow as needed.
    segments.reserve(std::min<std::size_t>(na * nb, std::size_t { 1 } << 22));
    for (std::size_t i = 0; i < na; ++i) {
        const IntPoint& ap = a[(i + na - 1) % na];
        const IntPoint& av = a[i];
        const IntPoint& an = a[(i + 1) % na];
        const Dir aIn = between(ap, av), aOut = between(av, an);
        const bool aRight = cross(aIn, aOut) < 0;
        for (std::size_t j = 0; j < nb; ++j) {
            const IntPoint& bp = b[(j + nb - 1) % nb];
            const IntPoint& bv = b[j];
            const IntPoint& bn = b[(j + 1) % nb];
            const Dir bIn = between(bp, bv), bOut = between(bv, bn);
            // Right turns add nothing; straight vertices pass the >= and are settled by
            // inOpenClosed.
            if (cross(bIn, bOut) >= 0 && inOpenClosed(aOut, bIn, bOut)) {
                segments.push_back({ add(av, bv), add(an, bv) });
            }
            // The half-open ranges of the two tests are mirrored so that parallel edges follow one
            // another. With a's edge (0,0)-(4,0) and b's edge (0,0)-(2,0) at the bottom of two
            // counter-clockwise boxes, a's gives (0,0)-(4,0) and b's, taken at a's vertex (4,0),
            // gives (4,0)-(6,0).
            if (!aRight && inClosedOpen(bOut, aIn, aOut)) {
                segments.push_back({ add(av, bv), add(av, bn) });
            }
        }
    }
    return segments;
}

namespace {

// Splits the segments at their crossings and overlaps; each piece keeps its source's direction.
nkalgorithm::graph::PointGraph segmentGraph(const std::vector<ConvolutionSegment>& segments)
{
    nkalgorithm::graph::PointGraph graph;
    std::vector<bp::Segment> input;
    input.reserve(segments.size());
    for (const ConvolutionSegment& s : segments) {
        input.emplace_back(bp::toBoost(s.start), bp::toBoost(s.end));
    }
    std::vector<std::pair<std::size_t, bp::Segment>> pieces;
    // Each piece comes with the index of its source segment. Boost.Polygon rounds crossings to
    // integer points, so a piece may lie slightly off its source's line.
    boost::polygon::intersect_segments(pieces, input.begin(), input.end());
    std::unordered_map<IntPoint, std::size_t, PointHash> index;
    index.reserve(pieces.size() / 2 + 1);
    const auto vertexOf = [&](const IntPoint& p) {
        const auto it = index.find(p);
        if (it != index.end()) {
            return it->second;
        }
        const std::size_t v = graph.addVertex(p);
        index.emplace(p, v);
        return v;
    };
    for (const auto& [source, piece] : pieces) {
        IntPoint s = bp::fromBoost(piece.low());
        IntPoint e = bp::fromBoost(piece.high());
        const ConvolutionSegment& from = segments[source];
        // The piece's low and high ends say nothing of the source's direction, which the rings
        // depend on. For a source from (4,0) to (0,0), the piece (1,0)-(3,0) gives -8 and is
        // turned round.
        if (dot(between(s, e), between(from.start, from.end)) < 1) {
            std::swap(s, e);
        }
        const std::size_t vs = vertexOf(s);
        const std::size_t ve = vertexOf(e);
        graph.addEdge(vs, ve);
    }
    return graph;
}

} // namespace

std::vector<IntRing> convolutionCycles(const std::vector<ConvolutionSegment>& segments)
{
    std::vector<IntRing> rings;
    if (segments.empty()) {
        return rings;
    }
    nkalgorithm::graph::PointGraph graph = segmentGraph(segments);
    nkalgorithm::graph::extractRingsWithPruning(graph, rings);
    return rings;
}

std::vector<ConvolutionSegment> convolution(const RectilinearPolygon& a, const RectilinearPolygon& b)
{
    return convolution(IntRing(toPoints(a)), IntRing(toPoints(b)));
}

std::vector<RectilinearPolygon> convolutionCyclesRectilinear(const std::vector<ConvolutionSegment>& segments)
{
    std::vector<RectilinearPolygon> result;
    if (segments.empty()) {
        return result;
    }
    nkalgorithm::graph::PointGraph graph = segmentGraph(segments);
    std::vector<std::vector<std::int32_t>> compact;
    const nkalgorithm::graph::RingCollector collector { &compact };
    // The collector writes into compact through its pointer. Dead ends are pruned after each pass
    // that reports success, and the first pass that does not ends the loop.
    while (nkalgorithm::graph::visitRings(graph, collector)) {
        nkalgorithm::graph::pruneDeadEnds(graph);
    }
    for (std::vector<std::int32_t>& c : compact) {
        result.emplace_back(std::move(c));
    }
    return result;
}

} // namespace nkgeo::d2
