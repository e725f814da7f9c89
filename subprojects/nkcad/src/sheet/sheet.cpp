/*
 * Builds and copies sheets; a copy shares the body but gets a relations map of its own, so entries
 * replaced in one do not change the other.
 */
#include <nkcad/sheet/sheet.h>
#include <nkcore/nkgraph/istree.h>

namespace nkcad {

Sheet::Sheet(std::shared_ptr<const nkgeo::d3::Brep> body)
    : brep(std::move(body))
{
}

Sheet::Sheet(const Sheet& other)
    : brep(other.brep)
    , surfaceRelations(other.surfaceRelations ? std::make_shared<SurfaceRelations>(*other.surfaceRelations) : nullptr)
    , thickness(other.thickness)
    , surfaceGraph(other.surfaceGraph)
    , lowerSurfaceGraph(other.lowerSurfaceGraph)
    , faceDistances(other.faceDistances)
{
}

Sheet& Sheet::operator=(const Sheet& other)
{
    if (this != &other) {
        // The copy is made before anything is assigned, so a throwing copy leaves this sheet as it
        // was.
        Sheet copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool Sheet::hasAcyclicSurfaceGraph() const
{
    return nkgraph::isTree(surfaceGraph);
}

} // namespace nkcad
