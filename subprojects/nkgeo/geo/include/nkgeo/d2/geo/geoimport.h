#pragma once
// GEO text to and from drawing handles, GEO drawings to layered 2D drawings,
// and single GEO elements to 2D geometry through a part's point table.

#include <nkgeo/d2/geo/geolocal.h>
#include <nkgeo/d2/layered.h>

#include <tngeo/elements.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nkgeo::d2 {

// Nothing, one segment, one chain, or a list of chains (a text's strokes).
using ElementGeometry = std::variant<std::monostate, Segment, Path, std::vector<Path>>;
using LayeredPaths = std::vector<std::pair<std::uint32_t, Path>>;

// Layer 0 is "Default", 1 to 32 the colour and line type layers, 33 to 36 the bend layers.
inline constexpr std::int32_t geoLayerCount = 37;

// Empty when the text is not a valid GEO file; the reader's message is not passed on.
std::optional<std::shared_ptr<GeoLocal>> readGeo(std::string text);
// Empty when the handle or its file is unset. Throws TnGeo::TcWriteException
// for a file that readGeo would refuse.
std::string writeGeo(const std::shared_ptr<GeoLocal>& geo);

// Empty when a part's matrix is not exactly the identity or an element cannot be drawn.
std::optional<Layered> geoToLayered(const std::shared_ptr<GeoLocal>& geo);

// Appends the element's geometry on `layer` (-1: the element's own layer); false when it cannot be drawn.
bool handleElement(const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points,
    std::int32_t layer, LayeredPaths& out);

// Throws std::out_of_range for a point missing from the table (texts excepted).
ElementGeometry transform(const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points);

// One single-segment path per stroke; empty when the insertion point is missing. A line that the
// stroke font cannot draw at all is skipped with a warning.
std::vector<Path> textPaths(const TnGeo::TiTextElement& text, const TnGeo::PointTable& points);

// Colour name, one space, line type name ("Yellow Dashed").
std::string layerName(int color, int lineType);

// The layer of an element's colour and line type: 0 for codes above 7 or 3, negative codes count as 0.
std::int32_t elementLayer(std::int32_t color, std::int32_t lineType);

} // namespace nkgeo::d2
