#pragma once
// The assembly-tree operations the graph code needs: exact isomorphism and
// deep copies with a map from the copied nodes to their copies.

#include <nkgeo/d3/assembly.h>

#include <map>
#include <memory>

namespace kelo::detail {

// Names, child counts, children paired one to one (order ignored) with equal
// placements and isomorphic subtrees, and the same Brep object. The roots'
// own placements are not compared.
bool isIsomorphic(const nkgeo::d3::Assembly& a, const nkgeo::d3::Assembly& b);

using AssemblyCorrespondence = std::map<const nkgeo::d3::Assembly*, std::shared_ptr<nkgeo::d3::Assembly>>;

// A deep copy whose root records the given parent; bodies are shared. When
// correspondence is given, every node of the original is mapped to its copy.
std::shared_ptr<nkgeo::d3::Assembly> cloneAssembly(const nkgeo::d3::Assembly& original,
    std::weak_ptr<nkgeo::d3::Assembly> parent, AssemblyCorrespondence* correspondence = nullptr);

} // namespace kelo::detail
