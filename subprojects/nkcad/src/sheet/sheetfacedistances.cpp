/*
 * Builds the face distance matrix of a sheet on first request and keeps it for later ones.
 */
#include <nkcad/sheet/sheetfacedistances.h>

namespace nkcad {

SheetFaceDistances::SheetFaceDistances()
    : m_cell(std::make_shared<Cell>())
{
}

SheetFaceDistances::SheetFaceDistances(std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> cache)
    : m_cell(std::make_shared<Cell>())
{
    m_cell->cache = std::move(cache);
}

std::shared_ptr<nkgeo::d3::FaceDistanceMatrix> SheetFaceDistances::cache(
    const std::shared_ptr<const nkgeo::d3::Brep>& brep, double thickness) const
{
    if (!m_cell) {
        // A moved-from sheet: answer without remembering.
        return brep ? std::make_shared<nkgeo::d3::FaceDistanceMatrix>(brep, thickness) : nullptr;
    }
    // The lock spans both the test and the build, so threads asking at once get the same matrix.
    const std::lock_guard guard(m_cell->lock);
    if (!m_cell->cache && brep) {
        // The first body and thickness decide; later calls get this matrix whatever they pass.
        m_cell->cache = std::make_shared<nkgeo::d3::FaceDistanceMatrix>(brep, thickness);
    }
    return m_cell->cache;
}

} // namespace nkcad
