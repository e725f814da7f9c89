#include "scenerendering.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/dxf/generate.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/scenewriter.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/d2/svg/svgrenderer.h>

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

std::string renderDxf(const nkgeo::d2::Scene& scene)
{
    nkgeo::d2::dxf::SceneWriter writer(scene);
    writer.build();
    return nkgeo::d2::dxf::generate(writer.document);
}

std::string renderGeo(const nkgeo::d2::Scene& /*scene*/)
{
    throw NKexception("GEO output of scenes is not available in this version");
}

std::optional<nkgeo::d2::Layered> layeredFromBytes(const std::string& bytes)
{
    if (const auto parsed = nkgeo::d2::dxf::parse(bytes)) {
        nkgeo::d2::Layered layered;
        if (nkgeo::d2::dxf::toLayered(*parsed, layered)) {
            return layered;
        }
    }
    return std::nullopt;
}

LayeredExtraData layeredExtraDataFromBytes(const std::string& /*bytes*/)
{
    return {};
}

} // namespace kelo::backend
