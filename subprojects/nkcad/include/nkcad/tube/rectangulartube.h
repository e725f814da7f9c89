#pragma once
// Tubes of rectangular and square section with rounded corners: an outer and
// an inner ring of flat walls and corner cylinders, all along one axis, joined
// by end faces and the walls of cut-outs. They are held as the same tube
// element as round tubes; only the section differs.

#include <nkcad/sheet/circulartube.h>
#include <nkgeo/d3/brep.h>

#include <optional>
#include <utility>

namespace nkcad {

// The tube, or none. The first outer and the first inner face use are
// corners on one axis, so that the axis direction and the wall thickness of
// the tube queries hold for this section too. Throws std::bad_weak_ptr when
// no shared handle owns the body.
std::optional<CircularTube> detectRectangularTube(const nkgeo::d3::Brep& brep);

// The tolerance within which the faces of a tube of rectangular section are
// fitted: a share of the body's diagonal, so that the corners of a small tube
// are not taken for flat faces.
double sectionFitTolerance(const nkgeo::d3::Brep& brep);

// The outer section of a detected tube.
struct TubeSection {
    // Round tube: the outer radius; otherwise the outer corner radius.
    double outerRadius = 0.0;
    // Rectangular section: the outer sides between opposite walls, the longer
    // first; none for a round tube.
    std::optional<std::pair<double, double>> sides;
    // The length of the outer surface around the axis.
    double perimeter = 0.0;
};

// Throws std::bad_variant_access when the first outer face is no cylinder and
// std::out_of_range when the tube has no outer face, as the tube queries do.
TubeSection tubeSection(const CircularTube& tube);

} // namespace nkcad
