/*
 * Forwards the comparison of assembly trees to nkgeo and copies such trees node by node from the
 * root down.
 */
#include "documentgraph/assemblytree.h"

#include <nkgeo/d3/assemblyqueries.h>

namespace kelo::detail {

using nkgeo::d3::Assembly;

bool isIsomorphic(const Assembly& a, const Assembly& b)
{
    return nkgeo::d3::isIsomorphic(a, b);
}

std::shared_ptr<Assembly> cloneAssembly(
    const Assembly& original, std::weak_ptr<Assembly> parent, AssemblyCorrespondence* correspondence)
{
    auto copy = Assembly::create(std::move(parent));
    copy->setPreBrep(original.preBrep());
    copy->setBrep(original.brep());
    copy->coordinateSystem = original.coordinateSystem;
    copy->name = original.name;
    if (correspondence) {
        (*correspondence)[&original] = copy;
    }
    for (const auto& child : original.subAssemblies) {
        // The new node is passed as the child's weak parent, so it must already be owned by a
        // shared pointer.
        copy->subAssemblies.push_back(cloneAssembly(*child, copy, correspondence));
    }
    return copy;
}

} // namespace kelo::detail
