// The boundary between two samples, cached per polygon.
#include <nkcore/nkexception.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/d2/segmentedit.h>

#include <string>

namespace nkgeo::d2 {

namespace {

bool at(const Point2d& p, const Point2d& q)
{
    return nkgeo::squaredDistance(p, q) < coincidenceSquaredDistance;
}

// Returns the part of s from w to its end. At the start of s that is the whole segment, and no
// split is made.
Segment after(const Point2d& w, const Segment& s)
{
    return at(w, s.from) ? s : split(w, s).second;
}

Segment before(const Point2d& e, const Segment& s)
{
    return at(e, s.to) ? s : split(e, s).first;
}

// Joins the rest of a's segment, the whole segments in between and the first part of b's segment,
// walking forward and past the last segment to the first if needed.
Path computeSubPath(const Path& segs, const BoundarySamples& samples, d1::IntervalIndex a, d1::IntervalIndex b)
{
    const std::size_t m = segs.size();
    const Point2d w = samples.points[a];
    const Point2d e = samples.points[b];
    const std::size_t s = samples.segmentIndices[a];
    std::size_t t = samples.segmentIndices[b];
    // A sample at a corner is the start of one segment and the end of the one before. The path
    // must end with the earlier one, or its last piece would have no length.
    if (at(e, segs[t].from) && !at(e, segs[t].to)) {
        t = t == 0 ? m - 1 : t - 1;
    }
    Path r;
    if (m == 1) {
        const Segment& only = segs[0];
        if (a == b) {
            r.push_back(only.isArc() ? Segment(w, w, only.center, only.type) : Segment(w, w));
        } else if (a < b) {
            // On a single closed segment, a < b needs one piece. Otherwise the path runs through
            // the closing point and gets a second piece, unless it ends right there.
            r.push_back(before(e, after(w, only)));
        } else {
            r.push_back(after(w, only));
            if (!at(e, only.from)) {
                r.push_back(before(e, only));
            }
        }
        return r;
    }
    const Segment first = after(w, segs[s]);
    const Segment last = before(e, segs[t]);
    if (s != t) {
        r.push_back(first);
        for (std::size_t i = (s + 1) % m; i != t; i = (i + 1) % m) {
            r.push_back(segs[i]);
        }
        r.push_back(last);
    } else if (a < b) {
        r.push_back(before(e, first));
    } else if (b.value() > 0 || a == b) {
        // Both samples are on one segment and b does not come after a, so the path goes all the
        // way round and returns to that segment.
        r.push_back(first);
        for (std::size_t i = (s + 1) % m; i != t; i = (i + 1) % m) {
            r.push_back(segs[i]);
        }
        r.push_back(last);
    } else {
        // With b at index 0 the path ends at the end of a's own segment, so the rest of that
        // segment is all of it.
        r.push_back(first);
    }
    return r;
}

} // namespace

const Path& Polygon::subPath(d1::IntervalIndex from, d1::IntervalIndex to) const
{
    const auto key = std::make_pair(from, to);
    {
        // The lock is released before the path is computed, so two threads may compute the same
        // one. Index checks can wait until after the lookup, since only checked pairs are stored.
        const std::lock_guard lock(*subPathMutex);
        if (const auto it = subPathCache.find(key); it != subPathCache.end()) {
            return it->second;
        }
    }
    const BoundarySamples& samples = boundarySamples();
    if (from.value() >= samples.points.size() || to.value() >= samples.points.size()) {
        throw NKexception("Boundary sample index out of range: " + std::to_string(from.value()) + ", "
            + std::to_string(to.value()) + " of " + std::to_string(samples.points.size()));
    }
    Path computed = computeSubPath(segments, samples, from, to);
    const std::lock_guard lock(*subPathMutex);
    // The first stored entry wins; the node-based map keeps references stable.
    return subPathCache.try_emplace(key, std::move(computed)).first->second;
}

} // namespace nkgeo::d2
