#include "documentgraph/assemblytree.h"

#include <algorithm>
#include <vector>

namespace kelo::detail {

using nkgeo::d3::Assembly;

bool isIsomorphic(const Assembly& a, const Assembly& b)
{
    if (a.name != b.name || a.subAssemblies.size() != b.subAssemblies.size() || a.brep != b.brep) {
        return false;
    }
    return std::is_permutation(a.subAssemblies.begin(), a.subAssemblies.end(), b.subAssemblies.begin(),
        b.subAssemblies.end(), [](const std::shared_ptr<Assembly>& x, const std::shared_ptr<Assembly>& y) {
            return x->coordinateSystem == y->coordinateSystem && isIsomorphic(*x, *y);
        });
}

std::shared_ptr<Assembly> cloneAssembly(
    const Assembly& original, std::weak_ptr<Assembly> parent, AssemblyCorrespondence* correspondence)
{
    auto copy = Assembly::create(std::move(parent));
    copy->preBrep = original.preBrep;
    copy->brep = original.brep;
    copy->coordinateSystem = original.coordinateSystem;
    copy->name = original.name;
    if (correspondence) {
        (*correspondence)[&original] = copy;
    }
    for (const auto& child : original.subAssemblies) {
        copy->subAssemblies.push_back(cloneAssembly(*child, copy, correspondence));
    }
    return copy;
}

} // namespace kelo::detail
