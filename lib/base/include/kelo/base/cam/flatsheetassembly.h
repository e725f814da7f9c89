#pragma once
// The 3D body of an unfolded sheet: its flat pattern swept by the sheet
// thickness, shown with the top side coloured.

#include <memory>

namespace nkgeo::d3 {
class Assembly;
}
namespace nkcad::bendgraph {
class DeductionBendGraph;
}

namespace kelo::cam {

// The derived graph's flat pattern between z = -t and z = 0, its top faces
// green; null when the graph cannot be laid flat. Waits for the derivation
// and rethrows its error.
std::shared_ptr<nkgeo::d3::Assembly> flatSheetAssembly(const nkcad::bendgraph::DeductionBendGraph& graph);

} // namespace kelo::cam
