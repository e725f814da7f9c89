#pragma once
// Simplicity tests and repair of self-crossing rings: cleaning of repeated
// points and spikes, cutting of the edges at their meeting points, and the
// rightmost-turn walk that cuts the cut edges into closed loops, of which the
// largest counter-clockwise one is kept.
//
// Cutting and loop extraction are quadratic in the number of edges; the
// repairs leave a ring of more than `maxPoints` points unchanged.

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/point.h>

#include <utility>
#include <vector>

namespace nkgeo::d2 {

// One entry of a noded edge list: start, end and the origin of the edge it came from.
struct EdgeWithOrigin {
    Point2d start;
    Point2d end;
    PointOrigin origin;
};

// True when the closed edges share a point, touching included; exact.
bool edgesIntersect(const IntEdge& a, const IntEdge& b);
// The tolerant twin: an end point within 1e-4 of the other edge counts.
bool edgesIntersect(const std::pair<Point2d, Point2d>& a, const std::pair<Point2d, Point2d>& b);

// No two non-adjacent edges meet; an empty ring is simple.
bool isSimple(const PolygonizedRing& ring);
bool isSimple(const IntRing& ring);

// Repeated points (closer than 1e-4) and exact spikes removed.
PolygonizedRing cleanRing(const PolygonizedRing& ring);
// The ring's edges split at their mutual crossings, each piece with its edge's origin.
std::vector<EdgeWithOrigin> nodedEdges(const PolygonizedRing& ring);

// Expects a counter-clockwise ring; gives it cleaned when that makes it
// simple, else its largest counter-clockwise loop, else the input unchanged.
PolygonizedRing makeSimple(const PolygonizedRing& ring, std::size_t maxPoints = defaultMaxRingPoints);
IntPolygonizedRing makeSimple(const IntPolygonizedRing& ring, std::size_t maxPoints = defaultMaxRingPoints);

// The counter-clockwise loop of largest area the ring's edges trace, the
// cleaned ring when it is simple, or the input when no loop has a positive area.
IntRing untangle(const IntRing& ring, std::size_t maxPoints = defaultMaxRingPoints);

// Every closed loop the cut ring traces, in the order found; a simple ring
// gives itself, rotated to start at its second point.
std::vector<IntPolygonizedRing> splitIntoLoops(
    const IntPolygonizedRing& ring, std::size_t maxPoints = defaultMaxRingPoints);

// Brings the origins in line with a reversed point order: indices mirrored
// against the last one, order reversed, first entry moved to the end.
void reverseOrigins(std::vector<PointOrigin>& origins);

} // namespace nkgeo::d2
