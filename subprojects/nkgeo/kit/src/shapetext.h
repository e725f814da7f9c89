#pragma once
// The kit's text of a shape with a chosen number of significant digits. The
// kit's own writer gives placements, vertex points, tolerances and parameter
// ranges 15 digits whatever the stream asks for, which does not read back to
// the same doubles; this writer gives them the digits asked for (and the
// curves and surfaces the kit's 17, which do), in the kit's layout otherwise.

#include <TopoDS_Shape.hxx>

#include <string>

namespace nkgeo::kit::detail {

// The kit writes 15 digits where it is left alone; 17 or more read back to the
// same double.
inline constexpr int roundTripDigits = 17;

// Throws what the kit throws: callers guard it. Empty when the kit's text is
// not laid out as this writer knows it. With 15 digits the text is the kit's
// own writer's, byte for byte.
std::string shapeText(const TopoDS_Shape& shape, int digits);

} // namespace nkgeo::kit::detail
