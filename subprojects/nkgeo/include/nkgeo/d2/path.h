#pragma once
// An ordered chain of segments, open or closed, and the functions that treat a
// chain as a whole. Closedness is never stored: it is tested.

#include <nkgeo/d2/segment.h>

#include <utility>
#include <vector>

namespace nkgeo::d2 {

class Path : public std::vector<Segment> {
public:
    using std::vector<Segment>::vector;
    Path() = default;
    explicit Path(std::vector<Segment> segments)
        : std::vector<Segment>(std::move(segments))
    {
    }
};

// Every joint and the gap from the last end to the first start closer than t; an empty chain is not closed.
bool isClosed(const Path& path, double t);
// Every inner joint closer than t; the last and first segment are not compared.
bool isConnected(const Path& path, double t);
// The sum of the stored segment lengths.
double length(const Path& path);
// The start point of every segment in order, then the last end point unless it
// lies within a squared distance of 1e-8 of the first start (a closed chain).
std::vector<Point2d> pathVertices(const Path& path);
bool isAlmostEqual(const Path& a, const Path& b, double tol);
bool isTranslatedCopy(const Vector2d& v, const Path& a, const Path& b, double tol);
bool isOnPath(const Point2d& p, const Path& path, double tol);
bool isNear(const Point2d& p, const Path& path, double d);
bool isNear(const Point2d& p, const Path& path, double d, double closedArcTol);
bool isNear(const Segment& s, const Path& path, double d, double closedArcTol);
bool isNear(const Path& a, const Path& b, double d, double closedArcTol);
// Some segment t of the chain meets s; the flag excludes meetings near the ends of s.
bool intersects(const Segment& s, const Path& path, bool excludeEndsOfS, double tol);
bool intersects(const Path& a, const Path& b, double tol);
// The chain taken as cyclic: no two non-neighbouring segments meet (touching end to end does not count).
bool isSelfIntersectionFree(const Path& path);
// sqrt of the largest finite double for an empty chain.
double distance(const Point2d& p, const Path& path, double tol);
// The largest finite double for an empty chain.
double distance(const Segment& s, const Path& path, double tol);
double distance(const Path& a, const Path& b, double tol);
// The chain must not be empty; the earliest point wins ties.
std::pair<Point2d, Point2d> extremePoints(const Path& path, const Vector2d& u);
std::size_t longestLineSegmentIndex(const Path& path);

// Runs backwards: segment order reversed, ends exchanged, arcs change their sense.
Path reversed(Path path);
Path concatenated(const Path& a, const Path& b);
// Walks the signed distance s along the chain from p (which lies on it). On an
// open chain a walk past either end stops at that end.
Point2d movePointAlongPath(const Point2d& p, const Path& path, double s, bool closed, double t);

// The meeting point of the two infinite lines; parallel lines give a non-finite point.
Point2d lineIntersectionPoint(const Segment& s1, const Segment& s2);
// The segment of the same kind from p to s.to (arcs re-fitted to the new chord).
Segment withStart(const Point2d& p, const Segment& s);
// a comes strictly before b when s is walked from its start.
bool isBefore(const Segment& s, const Point2d& a, const Point2d& b, double t);

} // namespace nkgeo::d2
