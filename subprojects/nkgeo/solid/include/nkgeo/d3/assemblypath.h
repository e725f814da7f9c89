#pragma once
// Nodes of an assembly tree named by the child indices that lead to them, and
// placements composed up to the topmost living ancestor. Every walk is a loop,
// so deep trees cannot exhaust the stack.

#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/point.h>
#include <nkgeo/vector.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nkgeo::d3 {

struct AssemblyPath {
    std::vector<std::uint32_t> indices;
    friend bool operator==(const AssemblyPath&, const AssemblyPath&) = default;
};

// Nothing when the target is not in the root's tree; of several places of a
// shared node, the one with the smaller index at the first difference.
std::optional<AssemblyPath> computePath(const Assembly& root, const Assembly& target);
// Every index exists along the way.
bool isValidPath(const Assembly& root, const AssemblyPath& path);
// The caller checks the path with isValidPath first.
const Assembly& resolve(const Assembly& root, const AssemblyPath& path);
Assembly& resolve(Assembly& root, const AssemblyPath& path);

// In the coordinates of the node's topmost living ancestor; a null node leaves them unchanged.
Point3d toGlobalPoint(const Point3d& p, const Assembly* node);
Vector3d toGlobalVector(const Vector3d& v, const Assembly* node);
CoordinateSystem3d globalFrame(const Assembly& node);
// The box of the mesh vertices of every body in the subtree, in the coordinates
// of the topmost living ancestor; waits for meshes still being computed.
Box3d worldBoundingBox(const Assembly& node);

} // namespace nkgeo::d3
