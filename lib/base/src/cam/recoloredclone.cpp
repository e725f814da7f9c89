/*
 * Clones an assembly and swaps the first body met in the clone for a copy that the caller's
 * callback may change.
 */
#include "cam/recoloredclone.h"

#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>

namespace kelo::cam {

std::shared_ptr<nkgeo::d3::Assembly> recoloredClone(
    const nkgeo::d3::Assembly& assembly, const std::function<void(nkgeo::d3::Brep&)>& paint)
{
    auto copy = nkgeo::d3::clone(assembly, nullptr);
    for (const auto& node : copy->recursiveSubAssemblies()) {
        if (node->brep()) {
            auto holder = std::const_pointer_cast<nkgeo::d3::Assembly>(node);
            // Painting happens on this fresh copy before it is attached, so the body the node held
            // keeps its colours.
            auto body = nkgeo::d3::makeSharedBrep(*holder->brep());
            paint(*body);
            holder->setBrep(std::move(body));
            break;
        }
    }
    return copy;
}

} // namespace kelo::cam
