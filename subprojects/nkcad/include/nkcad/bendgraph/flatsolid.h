#pragma once
// The flat pattern of a bend graph as a solid of sheet thickness (z from -t
// to 0) with the part's pockets and countersinkings cut in, each from the
// side of the sheet where it was found.

#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/brep.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace nkcad {

// Pockets and countersinkings; std::bad_variant_access for a valueless element.
bool isPocketOrCountersinking(const PartElement& element);

namespace bendgraph {

// Elements whose side value equals `side` are cut from z = 0, the others from
// z = -t; elements of other kinds are skipped. Null when there is no flat
// region. std::out_of_range for an element on a flange the layout did not
// place or an index beyond the part's elements.
std::shared_ptr<nkgeo::d3::Brep> flatSolid(
    const BendGraph& graph, std::int32_t side, const std::vector<std::int32_t>& elementIndices);

} // namespace bendgraph
} // namespace nkcad
