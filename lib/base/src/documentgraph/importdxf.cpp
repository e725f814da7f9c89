#include <kelo/base/documentgraph/importdxf.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>

namespace kelo {

DxfImportResult importDxf(const std::string& content)
{
    DxfImportResult result;
    const auto document = nkgeo::d2::dxf::parse(content);
    if (!document || document->entities.empty()) {
        return result;
    }
    result.valid = true;
    nkgeo::d2::Layered layered;
    if (nkgeo::d2::dxf::toLayered(*document, layered) && !layered.layeredPaths.empty()) {
        result.layered = std::move(layered);
        result.status = 0;
    }
    return result;
}

} // namespace kelo
