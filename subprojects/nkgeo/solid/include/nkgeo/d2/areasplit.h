#pragma once
// Areas split at a line and brought together across a line. A line runs from
// p0 to p1 (which must differ); its left side is the side of u turned +90 degrees.

#include <nkgeo/d2/area.h>
#include <nkgeo/point.h>

#include <utility>

namespace nkgeo::d2 {

// (the part on the left of the line, the part on the right).
// Cut on the area's own loops where they are lines and circular arcs, by the
// kit's Booleans otherwise.
std::pair<Area, Area> splitAtLine(const Area& area, const Point2d& p0, const Point2d& p1);
// The same split made by the kit's Booleans whatever the edges.
std::pair<Area, Area> splitAtLineByBooleans(const Area& area, const Point2d& p0, const Point2d& p1);
// The intersection of a moved by -s n and b moved by +s n, s = (d1 + d2) / 2:
// each cut on its loops to where the other can reach; then one cut on the
// sides of the other where that is a convex polygon, else by the kit's Booleans.
Area overlapAcrossLine(const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2);
// The same intersection, where an edge is neither a line nor a circular arc,
// cut on chords that follow it within overlapChordDeviation (kit::chordsWithin)
// rather than by the Booleans: for where the overlap lies, its pieces and
// their boxes, not for its edges, which are then those chords. The deviation
// is the kit's point tolerance, within which the Booleans place their points.
constexpr double overlapChordDeviation = 1e-7;
Area overlapAcrossLineByChords(
    const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2);
// The same intersection by the kit's Booleans on the whole regions.
Area overlapAcrossLineByBooleans(
    const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2);

// The names the sheet-metal code uses for the two; it takes from the overlap
// where the regions meet, so curves are followed by chords there.
inline std::pair<Area, Area> splitByLine(const Area& area, const Point2d& p0, const Point2d& p1)
{
    return splitAtLine(area, p0, p1);
}
inline Area shiftedOverlap(const Area& a, const Area& b, const Point2d& p0, const Point2d& p1, double d1, double d2)
{
    return overlapAcrossLineByChords(a, b, p0, p1, d1, d2);
}

} // namespace nkgeo::d2
