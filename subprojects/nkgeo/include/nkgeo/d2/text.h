#pragma once
// Readable texts of segments and contours: declaration forms that rebuild the
// value as source code, and short word forms for diagnostics.

#include <nkgeo/d2/innerouterpolygon.h>

#include <iosfwd>
#include <string>

namespace nkgeo::d2 {

// The constructor expression of a segment, numbers with 20 significant digits; "" for other types.
std::string toString(const Segment& s);
std::string toString(const Path& path, const std::string& name);
std::string toString(const Polygon& polygon, const std::string& name);
std::string toString(const InnerOuterPolygon& value, const std::string& name);

std::ostream& operator<<(std::ostream& os, Segment::Type type);
std::ostream& operator<<(std::ostream& os, const Segment& s);

} // namespace nkgeo::d2
