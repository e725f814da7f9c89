#pragma once
// Named attributes of GEO elements with their geometry, element copies with
// other attribute numbers or colours, and the chains that lines and arcs form.

#include <nkgeo/d2/geo/geolocal.h>
#include <nkgeo/d2/path.h>

#include <tngeo/elements.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nkgeo::d2 {

struct NameValue {
    std::string name;
    std::string value;

    friend bool operator==(const NameValue&, const NameValue&) = default;
};

using ElementAttribute = std::variant<NameValue>;

// One piece of an element's geometry with the element's colour (0 to 7) and named attributes.
struct ElementAttributes {
    Path path;
    std::int32_t color = 0;
    std::vector<ElementAttribute> attributes;

    friend bool operator==(const ElementAttributes&, const ElementAttributes&) = default;
};

// A chain of lines and arcs from one point number to another that gets a colour and attribute numbers.
struct AttributeRange {
    std::int32_t startPoint = 0;
    std::int32_t endPoint = 0;
    std::int32_t color = 0;
    std::vector<std::int32_t> attributeNumbers;
};

// Throws std::out_of_range for an attribute or point number missing from its table.
std::vector<ElementAttributes> getAttributes(
    const TnGeo::ElementList& elements, const TnGeo::AttributeTable& attributes, const TnGeo::PointTable& points);
// The first part's loose elements, then its contours in order; nothing for a drawing without parts.
std::vector<ElementAttributes> extractElementAttributes(const std::shared_ptr<GeoLocal>& geo);

// (start, end) point numbers of a line or an arc; empty for every other kind.
std::optional<std::pair<std::int32_t, std::int32_t>> getStartAndEndIndex(
    const std::shared_ptr<const TnGeo::TiElement>& element);

// New copies of the elements on each range's chain, range after range. A walk that finds no next
// element, or comes back to an element it has already taken, ends and the range contributes nothing.
TnGeo::ElementList setAttributesAndColor(const TnGeo::ElementList& elements, const std::vector<AttributeRange>& ranges);

std::shared_ptr<const TnGeo::TiElement> setAttributes(
    const std::shared_ptr<const TnGeo::TiElement>& element, const std::vector<std::int32_t>& attributeNumbers);
// Throws std::out_of_range for a number the map lacks.
std::shared_ptr<const TnGeo::TiElement> setAttributes(
    const std::shared_ptr<const TnGeo::TiElement>& element, const std::map<std::int32_t, std::int32_t>& renumbering);

// Layer numbers of the layered conversion: 1 to 32, and 33 to 36 for bend lines.
std::int32_t layerNumber(std::int32_t color, std::int32_t lineType);
std::int32_t bendLayerNumber(std::int32_t lineType);

namespace detail {
// A copy of a circle, arrow, point, quad, line, text or arc element with other attribute numbers
// and, when given, another colour; null for other kinds.
std::shared_ptr<const TnGeo::TiElement> copyElement(const TnGeo::TiElement& element,
    std::vector<std::int32_t> attributeNumbers, std::optional<std::int32_t> color = std::nullopt);
} // namespace detail

} // namespace nkgeo::d2
