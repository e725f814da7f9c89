/*
 * Builds a solid of the unfolded sheet from the flat bend graph, with its faces coloured by their
 * normal.
 */
#include <kelo/base/cam/flatsheetassembly.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>

namespace kelo::cam {

std::shared_ptr<nkgeo::d3::Assembly> flatSheetAssembly(const nkcad::bendgraph::DeductionBendGraph& graph)
{
    const auto flat = graph.flatDeductedBendGraph();
    // No flat graph gives a null result, which callers must check for.
    if (!flat) {
        return nullptr;
    }
    const double thickness = nkcad::bendgraph::sheetThickness(*flat);
    auto assembly = nkgeo::d3::Assembly::create();
    // The negative z keeps the area on the upper side, facing the normal used for colouring below.
    assembly->setBrep(nkgeo::d3::Brep::fromArea((*flat)[0].area, nkgeo::Vector3d { 0., 0., -thickness }));
    assembly->coordinateSystem = flat->graphData().coordinateSystem;
    return colorFacesByNormal(*assembly, nkgeo::Vector3d { 0., 0., 1. });
}

} // namespace kelo::cam
