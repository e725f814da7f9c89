#pragma once
// One bend of an unfolded part reshaped for a chosen die: its new radius,
// the material moved between its zone and its two flanges, and how much the
// derivation must stretch its zone.

#include <kelo/base/cam/benddeduction.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/d2/planarfaces.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::cam {

struct AppliedBendDeduction {
    // The bend's flanges: the edge's source and target.
    nkgraph::Vertex u = nkcad::bendgraph::noVertex;
    nkgraph::Vertex v = nkcad::bendgraph::noVertex;
    nkcad::bendgraph::Bend bend;
    nkgeo::d2::Area areaU;
    nkgeo::d2::Area areaV;
};

// Regions that a die choice adds to a flange or cuts from it, in the frame
// the flange has in the unfolded graph.
struct FlangeChange {
    bool added = false;
    std::vector<nkgeo::d2::Area> regions;
    // Set where the region to cut is all there is of the flange, as the
    // unfolded graph has it, on the right of this line.
    std::optional<nkgeo::d2::DirectedLine> along;

    // Adds the regions to the flange's area or cuts them from there, all in
    // one operation; the regions are used up. `nothingAddedBeyond`: nothing was added
    // to the flange on the right of `along` since the unfolded graph, so the
    // cut is made along the line where the flange's edges allow it.
    void applyTo(nkgeo::d2::Area& flange, bool nothingAddedBeyond = false) &&;
};

// The box lies on the left of the line, clear of it (an empty box anywhere):
// a region added within such a box leaves a flange on the line's right as it
// was.
bool leftOf(const nkgeo::Box2d& box, const nkgeo::d2::DirectedLine& line);

// Makes the changes on the flange in their order. A cut with a line is made
// along it where no region added before reaches across the line: a cut only
// takes away, so the flange there is still no more than the unfolded one's.
// `made` counts the changes done; what a change throws is passed on.
void applyInTurn(nkgeo::d2::Area& flange, std::vector<FlangeChange> changes, std::size_t& made);

struct DeductedBend {
    nkgraph::Vertex u = nkcad::bendgraph::noVertex;
    nkgraph::Vertex v = nkcad::bendgraph::noVertex;
    nkcad::bendgraph::Bend bend;
    // None where the die keeps the bend's radius.
    std::optional<FlangeChange> changeU;
    std::optional<FlangeChange> changeV;
};

// Bend `bendIndex` (edge order) of `unfolded` reshaped for the die, read only
// in `unfolded`: the changes of its flanges are made in bend order on areas
// that may already hold other bends' changes. Throws as applyBendDeductions.
DeductedBend deductBend(std::size_t bendIndex, const BendDeduction& deduction,
    const nkcad::bendgraph::BendGraph& unfolded, double thickness, double halfThickness);

// Bend `bendIndex` (edge order) of `unfolded`, read there, with the current
// areas of its flanges taken from `changed`. kelo::cam::Exception for a larger
// radius on a bend without zone area whose arc is longer than 1e-6;
// nkcad::Exception for a bend whose sides do not name its flanges.
AppliedBendDeduction applyBendDeductions(std::size_t bendIndex, const BendDeduction& deduction,
    const nkcad::bendgraph::BendGraph& unfolded, const nkcad::bendgraph::BendGraph& changed, double thickness,
    double halfThickness);

// At one y end of one strip where a flange meets the bend zone (bend frame):
// (the part of flange `flange` that joins the zone, the part cut from it),
// both read once for the many ends of a bend.
// s is -1 at the strip's lower end y0 and +1 at its upper end; x0 is where the
// flange meets the zone, e the signed extension of the flange strip, L the old
// arc length.
std::pair<nkgeo::d2::Area, nkgeo::d2::Area> splitFlangeAtBendZone(const nkgeo::d2::PlanarFaces& flange,
    const nkgeo::d2::PlanarFaces& zone, int s, double x0, double y0, double c, double D, double e, double L, bool flag);

} // namespace kelo::cam
