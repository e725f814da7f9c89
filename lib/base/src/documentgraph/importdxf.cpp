/*
 * Turns the text of a DXF drawing into layered paths: it parses the text, converts the entities
 * within limits and reports the outcome. An unreadable or empty drawing returns early without
 * valid being set; a readable one that cannot be converted has valid set and carries the refusal
 * as its error. Exceptions from the conversion pass through to the caller.
 */
#include <kelo/base/documentgraph/importdxf.h>
#include <nkcore/longwork.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkqtbase/numericsetting.h>

#include <fmt/format.h>
#include <malloc.h>

#include <limits>

namespace kelo {

namespace {

std::size_t limitSetting(const char* key, std::size_t defaultValue)
{
    return static_cast<std::size_t>(nkqtbase::wholeNumberSetting(
        key, static_cast<std::int64_t>(defaultValue), 1, std::numeric_limits<std::int64_t>::max()));
}

// A drawing refused or stopped part way may have taken gigabytes in blocks too small to go back
// to the system on their own; the server would keep them.
void releaseFreedMemory()
{
    ::malloc_trim(0);
}

} // namespace

nkgeo::d2::dxf::Limits configuredDxfLimits()
{
    nkgeo::d2::dxf::Limits limits;
    limits.maxDrawingSegments = limitSetting(dxfMaxSegmentsSettingKey, limits.maxDrawingSegments);
    limits.maxDrawingPaths = limitSetting(dxfMaxPathsSettingKey, limits.maxDrawingPaths);
    return limits;
}

DxfImportResult importDxf(const std::string& content)
{
    return importDxf(content, configuredDxfLimits());
}

DxfImportResult importDxf(const std::string& content, const nkgeo::d2::dxf::Limits& limits)
{
    DxfImportResult result;
    const nkcore::LongWork work("DXF drawing read", fmt::format("{} bytes", content.size()));
    const auto document = nkgeo::d2::readDxf(content);
    if (!document || document->entities.empty()) {
        return result;
    }
    result.valid = true;
    nkgeo::d2::Layered layered;
    std::string refusal;
    bool converted = false;
    try {
        converted = nkgeo::d2::dxfToLayered(*document, layered, limits, &refusal);
    } catch (...) {
        // Cleared first, since malloc_trim can only give back memory that is already freed.
        layered = {};
        releaseFreedMemory();
        throw;
    }
    // A conversion that yields no paths counts as a failure too: valid stays true, but status is
    // not set to 0.
    if (converted && !layered.layeredPaths.empty()) {
        result.layered = std::move(layered);
        result.status = 0;
        return result;
    }
    releaseFreedMemory();
    // The kind of refusal is known only by its wording: a text without this phrase is passed on
    // without the names of the settings.
    if (refusal.find(" makes more than ") != std::string::npos) {
        result.error = refusal + " (program settings " + dxfMaxSegmentsSettingKey + ", " + dxfMaxPathsSettingKey + ")";
    } else {
        result.error = std::move(refusal);
    }
    return result;
}

} // namespace kelo
