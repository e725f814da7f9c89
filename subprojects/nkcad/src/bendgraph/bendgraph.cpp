/*
 * Supplies planar frame arithmetic and the widths of a bend. A frame's matrix lists the x axis
 * first and the y axis second, and inverting it by transposition holds only while the two are
 * perpendicular unit vectors. The widths build on one another, from the unfolded radius through
 * the developed arc to the flat strip, and the strip's width then places the half turn by which a
 * bend is entered from its second side.
 */
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/nkcadexception.h>

#include <cmath>

namespace nkcad::bendgraph {

Frame2d makeFrame2d(double ox, double oy, double xx, double xy, double yx, double yy)
{
    Frame2d frame;
    frame.origin = { ox, oy };
    frame.rotationMatrix.entries = { xx, xy, yx, yy };
    return frame;
}

Frame2d compose(const Frame2d& a, const Frame2d& b)
{
    return nkgeo::compose(a, b);
}

Frame2d inverse(const Frame2d& frame)
{
    const auto& m = frame.rotationMatrix.entries;
    const double ox = frame.origin[0];
    const double oy = frame.origin[1];
    // The axes become the rows.
    return makeFrame2d(-(ox * m[0] + oy * m[1]), -(ox * m[2] + oy * m[3]), m[0], m[2], m[1], m[3]);
}

// Takes (x, y) to (width - x, -y), so applying it twice changes nothing; with width 10, (2, 1)
// becomes (8, -1).
Frame2d flipFrame(double width)
{
    return makeFrame2d(width, 0.0, -1.0, 0.0, 0.0, -1.0);
}

const BendDataStandard& standardData(const Bend& bend)
{
    return std::get<BendDataStandard>(bend.data);
}

BendDataStandard& standardData(Bend& bend)
{
    return std::get<BendDataStandard>(bend.data);
}

// The result points into the bend and lives no longer than it does; null when neither side belongs
// to the vertex.
const VertexBendData* sideOf(const Bend& bend, nkgraph::Vertex vertex)
{
    for (const auto& side : bend.vertexBendData) {
        if (side.vertex == vertex) {
            return &side;
        }
    }
    return nullptr;
}

double unfoldedRadius(const BendDataStandard& bend, double thickness)
{
    return bend.angle > 0.0 ? bend.radius - thickness : bend.radius;
}

// For angle pi/2, radius 5 and thickness 2 this is 3 * pi/2 = 4.71; for -pi/2 the thickness is not
// subtracted and it is 7.85.
double developedWidth(const BendDataStandard& bend, double thickness)
{
    return std::abs(bend.angle) * unfoldedRadius(bend, thickness);
}

double flatWidth(const BendDataStandard& bend, double thickness)
{
    return developedWidth(bend, thickness) + bend.extraLength;
}

Frame2d bendFrameFrom(const Bend& bend, nkgraph::Vertex v, double thickness)
{
    if (bend.vertexBendData[0].vertex == v) {
        return bend.vertexBendData[0].bendFrame;
    }
    if (bend.vertexBendData[1].vertex == v) {
        return compose(bend.vertexBendData[1].bendFrame, flipFrame(flatWidth(standardData(bend), thickness)));
    }
    throw Exception("Invalid bend encountered");
}

} // namespace nkcad::bendgraph
