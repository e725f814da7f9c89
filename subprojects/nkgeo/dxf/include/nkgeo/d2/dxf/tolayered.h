#pragma once
// A parsed DXF drawing as layered paths in millimetres: layers, layouts, blocks and inserts.

#include <nkgeo/d2/dxf/limits.h>
#include <nkgeo/d2/dxf/parseddxf.h>
#include <nkgeo/d2/layered.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2::dxf {

using BlockRecordLayouts = std::vector<std::pair<std::string, std::string>>; // (block record handle, layout name)
using ColourLayers = std::map<std::pair<std::uint32_t, std::int32_t>, std::uint32_t>;
using LayerPaths = std::vector<std::pair<std::uint32_t, Path>>;
using BlockCache = std::map<std::string, LayerPaths>;

// Replaces all of `out`; false (and `out` untouched) when an INSERT of the drawing cannot be
// expanded, when expansion would exceed `limits.maxInsertPaths`, or when the drawing is refused:
// it would exceed the drawing limits, or one of its drawn entities holds or gives a number that
// is not finite. A refusal's reason goes to `refusal` when given. Polls the run's deadline
// (nkcore::checkDeadline), so it may throw nkcore::DeadlineExceeded.
bool toLayered(const ParsedDxf& dxf, Layered& out, const Limits& limits = {}, std::string* refusal = nullptr);

std::uint32_t layerIndex(const GroupVector& entity, const BlockRecordLayouts& blockRecordLayouts,
    std::vector<Layer>& usedLayers, std::vector<Layer>& availableLayers, ColourLayers& colourLayers);

std::uint32_t resolveLayer(std::string& layerName, const std::string& layoutName, std::vector<Layer>& usedLayers,
    std::vector<Layer>& availableLayers);

// The stored name of the block an INSERT names: exact, else equal up to ASCII letter case.
std::optional<std::string> findBlock(const std::string& name, const std::map<std::string, Block>& blocks);

} // namespace nkgeo::d2::dxf

namespace nkgeo::d2 {

// The conversion's entry under the name the drawing importers use.
inline bool dxfToLayered(
    const dxf::ParsedDxf& dxf, Layered& out, const dxf::Limits& limits = {}, std::string* refusal = nullptr)
{
    return dxf::toLayered(dxf, out, limits, refusal);
}

} // namespace nkgeo::d2
