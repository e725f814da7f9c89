/*
 * Cuts chains of segments at points, joins neighbouring segments that continue each other, and
 * trims a chain's end where it runs over an earlier part. splitAt is the base for cutting, and
 * subPath combines two such cuts. The functions return new paths and leave their argument as it
 * was.
 */
#include <nkgeo/d2/pathedit.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/segmentintersection.h>
#include <nkgeo/d2/segmentnear.h>

namespace nkgeo::d2 {

namespace {

bool within(const Point2d& a, const Point2d& b, double t)
{
    return nkgeo::squaredDistance(a, b) < t * t;
}

} // namespace

// Cuts at the first segment near p. Head and tail together always make up the path; if p is on no
// segment, head is all of it and tail is empty. A cut at a segment's end moves it whole to one
// side, so no piece of almost no length arises.
std::pair<Path, Path> splitAt(const Point2d& p, const Path& path, double t)
{
    Path head;
    Path tail;
    std::size_t i = 0;
    for (; i < path.size() && !isNear(p, path[i], t); ++i) {
        head.push_back(path[i]);
    }
    if (i == path.size()) {
        return { head, tail };
    }
    const Segment& s = path[i];
    if (within(p, s.from, t)) {
        tail.push_back(s);
    } else if (within(p, s.to, t)) {
        head.push_back(s);
    } else {
        auto [first, second] = split(p, s);
        head.push_back(first);
        tail.push_back(second);
    }
    tail.insert(tail.end(), path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end());
    return { head, tail };
}

// The points are expected in path order. For i > j the piece runs over the path's end: on a square
// with its corners as points, i = 3 and j = 1 give the last side, then the first. Equal or
// out-of-range indices give the whole path.
Path subPath(const Path& path, const std::vector<Point2d>& points, std::size_t i, std::size_t j)
{
    if (i == j || i >= points.size() || j >= points.size()) {
        return path;
    }
    const Path tail = splitAt(points[i], path, 1e-4).second;
    if (i < j) {
        return splitAt(points[j], tail, 1e-4).first;
    }
    return concatenated(tail, splitAt(points[j], path, 1e-4).first);
}

Path mergeSegments(const Path& path, double t)
{
    if (path.size() <= 1) {
        return path;
    }
    Path result;
    std::size_t i = 0;
    while (i < path.size()) {
        Segment accumulator = path[i++];
        while (i < path.size() && canJoin(accumulator, path[i], t)) {
            accumulator = merged(accumulator, path[i++]);
        }
        result.push_back(accumulator);
    }
    // The first and last segments may continue each other across the joint of a closed path. The
    // size test keeps a lone segment from being merged with itself.
    if (result.size() > 1 && canJoin(result.back(), result.front(), t)) {
        result.front() = merged(result.back(), result.front());
        result.pop_back();
    }
    return result;
}

Path removeEndOverlap(const Path& path, double t)
{
    Path chain = path;
    while (chain.size() >= 2) {
        // A copy, because pop_back below destroys the element while s is still needed.
        const Segment s = chain.back();
        bool removedWhole = false;
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const Segment& q = chain[k];
            const auto points = intersections(q, s, t);
            if (!points.second) {
                continue;
            }
            // Two half circles that complete each other share both ends without overlapping.
            if (q.isArc() && s.isArc() && q.type == s.type
                && ((within(q.from, s.from, t) && within(q.to, s.to, t))
                    || (within(q.to, s.from, t) && within(q.from, s.to, t)))) {
                continue;
            }
            Point2d atEnd = *points.first;
            Point2d other = *points.second;
            if (!within(atEnd, s.to, t)) {
                std::swap(atEnd, other);
            }
            // Two common points of a line and an arc, or of arcs about different centres, are
            // crossings and not a shared stretch.
            if (q.isLine() != s.isLine() || (q.isArc() && s.isArc() && !within(q.center, s.center, t))) {
                return chain;
            }
            chain.pop_back();
            if (!within(atEnd, s.to, t)) {
                chain.push_back(s);
                return chain;
            }
            if (within(other, s.from, t)) {
                removedWhole = true;
                break;
            }
            // Keeps the part before the overlap: if s runs from (-5,0) to (3,0) and the common
            // points are (0,0) and (3,0), it now ends at (0,0). A segment covered entirely is
            // dropped instead, and the new last one is examined.
            chain.push_back(split(other, s).first);
            return chain;
        }
        if (!removedWhole) {
            return chain;
        }
    }
    return chain;
}

} // namespace nkgeo::d2
