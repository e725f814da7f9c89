#pragma once
// New chains from a given one: moved, turned, mapped, scaled, re-joined into
// loops whose segments meet exactly, turned into vertex points or into teeth.

#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d2/path.h>

#include <optional>
#include <vector>

namespace nkgeo::d2 {

Path transform(const Path& path, const CoordinateSystem2d& cs);
Path translate(const Vector2d& v, const Path& path);
Path rotate(double theta, const Path& path);
// No result when a non-empty chain vanishes entirely. Arcs stay arcs only
// when |sx| = |sy|; otherwise they become runs of lines.
std::optional<Path> scaled(double sx, double sy, const Path& path);
// No result when an open segment shrinks to a point.
std::optional<Segment> scaled(double f, const Segment& s);
// A closed chain whose segments meet exactly; gaps are bridged by stretching
// each segment to the next start, segments without extent are absorbed.
Path rejoined(const Path& path);
// Every segment starts exactly where the previous one ends.
Path connected(const Path& path, bool closed);
inline Path connectSegments(const Path& path, bool closed)
{
    return connected(path, closed);
}
// Line starts and every k-th arc sample (k = 0 counts as 1).
std::vector<Point2d> polylinePoints(const Path& path, unsigned k);
// Teeth along a segment; `side` says on which side the first tooth stands and
// is toggled once per tooth.
Path zigzag(const Segment& s, double pitch, double height, double cornerRadius, bool& side);
Path zigzag(const Path& path, double pitch, double height, double cornerRadius);

} // namespace nkgeo::d2
