/*
 * Paints the faces named by the entities on a clone of the assembly and returns that clone. An
 * entity that fails one of the checks is logged and skipped, and the remaining ones are still
 * painted.
 */
#include <kelo/base/geometryentity/setfacecolors.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>

#include <spdlog/spdlog.h>

namespace kelo {

std::shared_ptr<nkgeo::d3::Assembly> setFaceColors(
    const nkgeo::d3::Assembly& assembly, const nkstd::vector<GeometryEntity>& entities, const nkgeo::Vector3d& color)
{
    auto copy = nkgeo::d3::clone(assembly, nullptr);
    for (const auto& entity : entities) {
        const auto* face = std::get_if<nkgeo::d3::FaceDescriptor>(&entity.descriptor);
        if (!face) {
            SPDLOG_ERROR("setFaceColors():  Cannot set face of edge entity");
            continue;
        }
        if (!nkgeo::d3::isValidPath(*copy, entity.assemblyPath)) {
            SPDLOG_ERROR("setFaceColors():  Ignoring invalid assembly path");
            continue;
        }
        auto& node = nkgeo::d3::resolve(*copy, entity.assemblyPath);
        if (!node.brep()) {
            SPDLOG_ERROR("setFaceColors():  Resolved assembly does not provide Brep");
            continue;
        }
        // The colour goes onto a new Brep that then replaces the node's. Two entities on the same
        // node add up, because the second starts from the Brep that the first one set.
        auto painted = nkgeo::d3::makeSharedBrep(*node.brep());
        if (!painted->isValid(*face)) {
            SPDLOG_ERROR("setFaceColors():  Ignoring invalid face descriptor");
            continue;
        }
        painted->setFaceColor(*face, color);
        node.setBrep(std::move(painted));
    }
    return copy;
}

} // namespace kelo
