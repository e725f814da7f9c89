#include "scenerendering.h"

#include <kelo/base/documentgraph/importdxf.h>
#include <kelo/base/documentgraph/importgeo.h>
#include <nkgeo/d2/dxf/generate.h>
#include <nkgeo/d2/dxf/scenewriter.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/svg/svgrenderer.h>

#include <QString>

namespace kelo::backend {

std::string renderSvg(const nkgeo::d2::Scene& scene, const std::optional<nkgeo::Box2d>& viewPort)
{
    nkgeo::d2::svg::SvgRenderer renderer(scene);
    renderer.canvas = nkgeo::Box2d { nkgeo::Point2d { 0.0, 0.0 }, nkgeo::Point2d { 1600.0, 1200.0 } };
    renderer.centre = true;
    renderer.fitToCanvas = true;
    if (viewPort) {
        renderer.viewPort = *viewPort;
    }
    nkgeo::d2::svg::createSvg(renderer);
    return renderer.text;
}

std::string writeDxf(const nkgeo::d2::Scene& scene)
{
    nkgeo::d2::dxf::SceneWriter writer(scene);
    writer.build();
    // Scenes are drawn in millimetres; a reader that is not told so takes the
    // drawing's unit from its own settings, often inches.
    writer.document.headerVariables.push_back({ "$INSUNITS", { { 70, 4 } } });
    return nkgeo::d2::dxf::generate(writer.document);
}

std::string renderGeo(const nkgeo::d2::Scene& scene)
{
    return nkgeo::d2::createGeoText(scene);
}

std::optional<nkgeo::d2::Layered> layeredFromBytes(const std::string& bytes, std::string* error)
{
    // A reader succeeds only with a drawing: the content was its format and yielded one.
    auto dxf = kelo::importDxf(bytes);
    if (dxf.valid && dxf.status == 0) {
        return std::move(dxf.layered);
    }
    // A refused drawing is no GEO file either.
    if (dxf.valid && !dxf.error.empty()) {
        if (error) {
            *error = std::move(dxf.error);
        }
        return std::nullopt;
    }
    auto geo = kelo::importGeo(bytes);
    if (geo.valid && geo.status == 0) {
        return std::move(geo.layered);
    }
    return std::nullopt;
}

LayeredExtraData layeredExtraDataFromBytes(const std::string& bytes)
{
    const auto geo = kelo::importGeo(bytes);
    if (!geo.valid || geo.status != 0) {
        return {};
    }
    return { geo.thickness, QString::fromStdString(geo.name), QString::fromStdString(geo.material) };
}

} // namespace kelo::backend
