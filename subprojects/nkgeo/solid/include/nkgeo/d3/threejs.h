#pragma once
// The mesh of a body as three.js JSON geometry (format version 3) with the
// body's edges as line segments under "edges".

#include <string>

namespace nkgeo::d3 {

class Brep;
class PolyBrep;

// Rethrows the failure of the body's mesh.
std::string toThreeJsJson(const Brep& body);
// The writer's entry under the name the exporters use.
inline std::string writeThreeJson(const Brep& body)
{
    return toThreeJsJson(body);
}
std::string threeJsFaces(const PolyBrep& mesh);
std::string threeJsEdges(const PolyBrep& mesh);
// x, y and z, each followed by a comma.
std::string threeJsTriple(double x, double y, double z);
// Two decimals at most, at least one, never an exponent and never "-0.0".
// Values that are not finite are written as 0.0, so the text stays JSON.
std::string threeJsNumber(double value);
void trimTrailingSeparators(std::string& text);

} // namespace nkgeo::d3
