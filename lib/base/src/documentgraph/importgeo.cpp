/*
 * Reads a GEO drawing and converts it to layers, then adds its thickness, name and material;
 * status 0 is set only when the conversion succeeded.
 */
#include <kelo/base/documentgraph/importgeo.h>
#include <nkcore/longwork.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <fmt/format.h>

namespace kelo {

GeoImportResult importGeo(const std::string& content)
{
    GeoImportResult result;
    const nkcore::LongWork work("GEO drawing read", fmt::format("{} bytes", content.size()));
    auto geo = nkgeo::d2::readGeo(content);
    if (!geo) {
        return result;
    }
    result.valid = true;
    auto layered = nkgeo::d2::geoToLayered(*geo);
    // On this return valid stays true: the file was read, but gave no layers.
    if (!layered) {
        return result;
    }
    result.layered = std::move(*layered);
    result.status = 0;
    result.thickness = nkgeo::d2::getThickness(*geo);
    result.name = nkgeo::d2::getIdentifier(*geo);
    result.material = nkgeo::d2::getMaterial(*geo);
    return result;
}

} // namespace kelo
