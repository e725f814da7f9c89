#pragma once
// Whole-tree queries, edits and the isomorphism of assembly trees. Trees come
// from imports and stored projects, whose nesting is bounded; the walks that
// visit every node are loops.

#include <nkgeo/box.h>
#include <nkgeo/d3/assembly.h>

#include <functional>
#include <memory>
#include <vector>

namespace nkgeo::d3 {

// The box of the bodies' boxes (Brep boxes, or the boxes of their meshes) in
// the node's own frame; a rotated child adds the axis-parallel box around its box.
Box3d boundingBox(const Assembly& node);
Box3d meshBoundingBox(const Assembly& node);
// The sum of the volumes of all bodies; a body held twice counts twice.
double volume(const Assembly& node);
// Nodes holding that body, or any body for an empty pointer.
int brepCount(const Assembly& node, const std::shared_ptr<const Brep>& brep);

// A new tree of new nodes sharing the bodies.
std::shared_ptr<Assembly> clone(const Assembly& node, const std::shared_ptr<Assembly>& parent);
std::shared_ptr<const Assembly> skipSingleChildLevels(std::shared_ptr<const Assembly> node);
// The topmost living ancestor; std::bad_weak_ptr for a node that no shared pointer owns.
std::shared_ptr<const Assembly> rootAssembly(const Assembly& node);
// Every distinct body of the tree once, ordered by address.
std::vector<std::shared_ptr<const Brep>> collectBreps(const Assembly& root);

// Removes, bottom up, every child that is empty or that the predicate names.
void removeSubAssembliesIf(Assembly& node, const std::function<bool(const Assembly&)>& predicate);
// Puts the finished bodies of the given PreBrep (every one for an empty
// pointer) into the tree and removes what became empty.
void finalize(Assembly& node, const std::shared_ptr<PreBrep>& preBrep);

// Equal names, children that pair up one to one with equal placements, the same body.
bool isIsomorphic(const Assembly& a, const Assembly& b);
// As above, children paired without their placements, bodies equal within the distance.
bool isIsomorphic(const Assembly& a, const Assembly& b, double tolerance);
bool assemblyNodesMatch(const Assembly& a, const Assembly& b);
std::vector<std::vector<std::shared_ptr<const Assembly>>> isomorphicGroups(
    std::vector<std::shared_ptr<const Assembly>> nodes);
// The node of the other tree that corresponds to the target in the source tree.
std::shared_ptr<const Assembly> findCorrespondingAssembly(
    const std::shared_ptr<const Assembly>& target, const Assembly& sourceRoot, const Assembly& otherRoot);
inline std::vector<std::vector<std::shared_ptr<const Assembly>>> groupIsomorphic(
    std::vector<std::shared_ptr<const Assembly>> nodes)
{
    return isomorphicGroups(std::move(nodes));
}

} // namespace nkgeo::d3
