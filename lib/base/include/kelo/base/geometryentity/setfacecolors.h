#pragma once
// Painting single faces of the bodies in an assembly tree.

#include <kelo/base/geometryentity/geometryentity.h>
#include <nkcore/nkstd/vector.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/vector.h>

#include <memory>

namespace kelo {

// A copy of the tree in which every face that an entity names carries the
// colour. Entities that name an edge, a path not in the tree, a node without
// body or a face the body does not have are logged and skipped. The given
// tree and its bodies stay unchanged; bodies no valid entity reaches stay shared.
std::shared_ptr<nkgeo::d3::Assembly> setFaceColors(
    const nkgeo::d3::Assembly& assembly, const nkstd::vector<GeometryEntity>& entities, const nkgeo::Vector3d& color);

} // namespace kelo
