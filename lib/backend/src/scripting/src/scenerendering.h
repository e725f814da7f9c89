#pragma once
// Scenes into file content and drawing file content into layered drawings,
// for geo.util: the DXF writer and reader, the SVG writer and the GEO side.

#include "geometryarguments.h"

#include <nkgeo/box.h>
#include <nkgeo/d2/layered.h>
#include <nkgeo/d2/scene.h>

#include <optional>
#include <string>

namespace kelo::backend {

// The SVG document on a canvas of 1600 x 1200, the drawing (or the view port) fitted and centred.
std::string renderSvg(const nkgeo::d2::Scene& scene, const std::optional<nkgeo::Box2d>& viewPort);
std::string writeDxf(const nkgeo::d2::Scene& scene);
// Empty when the scene holds no part; throws when GEO output is unavailable, and
// TnGeo::TcWriteException for scene data that no GEO file holds.
std::string renderGeo(const nkgeo::d2::Scene& scene);

// DXF first, then GEO; none when neither reader accepts the bytes.
// A refused DXF drawing gives no drawing and its reason in `error`.
std::optional<nkgeo::d2::Layered> layeredFromBytes(const std::string& bytes, std::string* error = nullptr);
// Thickness, name and material of a GEO drawing; zero and empty for anything else.
LayeredExtraData layeredExtraDataFromBytes(const std::string& bytes);

} // namespace kelo::backend
