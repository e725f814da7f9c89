/*
 * Unites regions that may have holes. The boundaries of all outer polygons and holes go into one
 * list of segments, from which closed loops are formed. Orientation then separates the loops into
 * holes and outer polygons, nested and repeated ones are thinned out, and each hole is given to an
 * outer polygon that it touches.
 */
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/regionunion.h>
#include <nkgeo/d2/segmentloops.h>

#include <algorithm>

namespace nkgeo::d2 {

namespace {

constexpr double tolerance = 1e-4;

} // namespace

// Tests a single interior point of a, so it tells about the whole of a only if the two boundaries
// do not cross. The strict area test keeps two equal polygons from each being inside the other.
bool isInsideAndSmaller(const Polygon& a, const Polygon& b)
{
    return isInside(a.interiorPoint(), b, tolerance) && a.area() < b.area();
}

std::vector<InnerOuterPolygon> uniteRegions(const std::vector<InnerOuterPolygon>& regions, std::size_t maxSegments)
{
    Path segments;
    for (const InnerOuterPolygon& region : regions) {
        segments.insert(segments.end(), region.outerPolygon.segments.begin(), region.outerPolygon.segments.end());
        for (const Polygon& hole : region.innerPolygons) {
            segments.insert(segments.end(), hole.segments.begin(), hole.segments.end());
        }
    }
    std::vector<Polygon> loops = polygonsFromSegments(segments, maxSegments);
    // Loops without an orientation must go here, because the next step takes whatever is not -1
    // for an outer polygon.
    loops.erase(
        std::remove_if(loops.begin(), loops.end(), [](const Polygon& p) { return p.orientation() == 0; }), loops.end());
    return innerOuterPolygonsFromLoops(loops);
}

std::vector<InnerOuterPolygon> innerOuterPolygonsFromLoops(const std::vector<Polygon>& loops)
{
    std::vector<Polygon> outers;
    std::vector<Polygon> holes;
    outers.reserve(loops.size());
    holes.reserve(loops.size());
    const auto almostEqualTo = [](const Polygon& p) {
        return [&p](const Polygon& q) { return isAlmostEqual(q.segments, p.segments, tolerance); };
    };
    for (const Polygon& p : loops) {
        if (p.orientation() == -1) {
            if (std::any_of(holes.begin(), holes.end(), almostEqualTo(p))) {
                continue;
            }
            // Of two nested holes the smaller stays, whichever comes first: with areas 4 and 1,
            // the larger is skipped or replaced.
            if (std::any_of(holes.begin(), holes.end(), [&](const Polygon& h) { return isInsideAndSmaller(h, p); })) {
                continue;
            }
            const auto around
                = std::find_if(holes.begin(), holes.end(), [&](const Polygon& h) { return isInsideAndSmaller(p, h); });
            if (around != holes.end()) {
                *around = p;
            } else {
                holes.push_back(p);
            }
            continue;
        }
        if (std::any_of(outers.begin(), outers.end(), almostEqualTo(p))) {
            continue;
        }
        // Outer polygons work the other way round: of areas 9 and 4, nested, the 9 stays.
        if (std::any_of(outers.begin(), outers.end(), [&](const Polygon& o) { return isInsideAndSmaller(p, o); })) {
            continue;
        }
        const auto inside
            = std::find_if(outers.begin(), outers.end(), [&](const Polygon& o) { return isInsideAndSmaller(o, p); });
        if (inside != outers.end()) {
            *inside = p;
        } else {
            outers.push_back(p);
        }
    }
    std::vector<InnerOuterPolygon> result;
    result.reserve(outers.size());
    std::vector<char> taken(holes.size(), 0);
    for (Polygon& o : outers) {
        InnerOuterPolygon region;
        for (std::size_t h = 0; h < holes.size(); ++h) {
            // A hole goes to the first outer polygon it touches. It is moved from, so taken keeps
            // it from being read again. A hole that touches none is left out of the result.
            if (!taken[h] && touches(holes[h].segments, o, tolerance)) {
                region.innerPolygons.push_back(std::move(holes[h]));
                taken[h] = 1;
            }
        }
        // The outer polygon is moved only after the loop, which still reads it.
        region.outerPolygon = std::move(o);
        result.push_back(std::move(region));
    }
    return result;
}

} // namespace nkgeo::d2
