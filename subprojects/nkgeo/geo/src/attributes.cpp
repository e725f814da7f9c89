/*
 * Reads the named attributes of a drawing as coloured paths, and makes copies of elements with
 * other attribute numbers or another colour. Elements are const, so each change goes through
 * detail::copyElement, on which both setAttributes overloads and setAttributesAndColor rest.
 * Elements hold only numbers into the attribute and point tables, so the tables passed along must
 * belong to the same part as the elements.
 */
#include "elementkind.h"

#include <nkgeo/d2/geo/attributes.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <spdlog/spdlog.h>
#include <tngeo/attribute.h>
#include <tngeo/contour.h>
#include <tngeo/part.h>

#include <set>

namespace nkgeo::d2 {

namespace detail {

namespace {

// Sets what all element kinds share. The given numbers replace the element's own, and the colour
// stays unless one is given.
template <class Tc>
void copyCommon(
    Tc& copy, const TnGeo::TiElement& element, std::vector<std::int32_t> numbers, std::optional<std::int32_t> color)
{
    copy.setColor(color.value_or(element.getColor()));
    copy.setLineType(element.getLineType());
    copy.setAttributeNumbers(std::move(numbers));
}

} // namespace

// Tries one interface after the other and copies that kind's fields by hand, so a field added to a
// kind must be added here too or it is lost on every edit. An unknown kind gives null, which
// callers have to check. The numbers can be moved in each branch because a branch that is entered
// also returns.
std::shared_ptr<const TnGeo::TiElement> copyElement(
    const TnGeo::TiElement& element, std::vector<std::int32_t> attributeNumbers, std::optional<std::int32_t> color)
{
    if (const auto* e = dynamic_cast<const TnGeo::TiCircleElement*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcCircleElement>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setCenterPoint(e->getCenterPoint());
        copy->setRadius(e->getRadius());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiArrowElement*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcArrowElement>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setStartPoint(e->getStartPoint());
        copy->setEndPoint(e->getEndPoint());
        copy->setReal1(e->getReal1());
        copy->setReal2(e->getReal2());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiPointElement*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcPointElement>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setPoint(e->getPoint());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiQuadElement*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcQuadElement>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setPoint1(e->getPoint1());
        copy->setPoint2(e->getPoint2());
        copy->setPoint3(e->getPoint3());
        copy->setPoint4(e->getPoint4());
        copy->setInteger5(e->getInteger5());
        copy->setInteger6(e->getInteger6());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiLineSegment*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcLineSegment>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setStartPoint(e->getStartPoint());
        copy->setEndPoint(e->getEndPoint());
        copy->setChamfer(e->isChamfer());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiTextElement*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcTextElement>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setPoint(e->getPoint());
        copy->setHeight(e->getHeight());
        copy->setReal2(e->getReal2());
        copy->setReal3(e->getReal3());
        copy->setLineSpacing(e->getLineSpacing());
        copy->setAngle(e->getAngle());
        copy->setInteger2(e->getInteger2());
        copy->setInteger3(e->getInteger3());
        copy->setLines(e->getLines());
        return copy;
    }
    if (const auto* e = dynamic_cast<const TnGeo::TiArcSegment*>(&element)) {
        auto copy = std::make_shared<TnGeo::TcArcSegment>();
        copyCommon(*copy, element, std::move(attributeNumbers), color);
        copy->setCenterPoint(e->getCenterPoint());
        copy->setStartPoint(e->getStartPoint());
        copy->setEndPoint(e->getEndPoint());
        copy->setDirection(e->getDirection());
        copy->setFillet(e->isFillet());
        return copy;
    }
    return nullptr;
}

} // namespace detail

namespace {

// Accepts only type 18 with exactly three values, stored value first: { "7", "K", "0" } gives name
// K and value 7. This mirrors the order in which addElementAttributes writes them.
std::optional<NameValue> namedAttribute(const TnGeo::TiAttribute& attribute)
{
    const auto& values = attribute.getValues();
    if (attribute.getType() != 18 || values.size() != 3) {
        return std::nullopt;
    }
    return NameValue { values[1], values[0] };
}

// Brings the alternatives to one form, a list of paths; a single segment becomes a path of one.
// Taking the geometry by value allows its paths to be moved out. An empty result means there is
// nothing to draw.
std::vector<Path> geometryPaths(ElementGeometry geometry)
{
    if (auto* segment = std::get_if<Segment>(&geometry)) {
        return { Path { *segment } };
    }
    if (auto* path = std::get_if<Path>(&geometry)) {
        return { std::move(*path) };
    }
    if (auto* paths = std::get_if<std::vector<Path>>(&geometry)) {
        return std::move(*paths);
    }
    return {};
}

} // namespace

std::vector<ElementAttributes> getAttributes(
    const TnGeo::ElementList& elements, const TnGeo::AttributeTable& attributes, const TnGeo::PointTable& points)
{
    std::vector<ElementAttributes> result;
    for (const auto& element : elements) {
        // Colours outside 1 to 7 are reported as 0, so 7 stays 7 and 9 becomes 0.
        const std::int32_t colour = element->getColor() >= 1 && element->getColor() <= 7 ? element->getColor() : 0;
        std::vector<ElementAttribute> entries;
        for (const std::int32_t number : element->getAttributeNumbers()) {
            // A number missing from the table throws here; an attribute of another form is
            // skipped.
            if (auto named = namedAttribute(*attributes.at(number))) {
                entries.emplace_back(std::move(*named));
            }
        }
        // Elements without a named attribute leave before their geometry is worked out and do not
        // appear in the result.
        if (entries.empty()) {
            continue;
        }
        std::vector<Path> paths = geometryPaths(transform(element, points));
        if (paths.empty()) {
            SPDLOG_WARN("Ignoring attributes of elements without geometry");
            continue;
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // An element drawn as several paths gives one record per path, but only the first
            // holds the entries. Otherwise the same attributes would be counted once per path. The
            // entries are copied rather than moved, as the list is still in scope for the loop.
            result.push_back(
                ElementAttributes { std::move(paths[i]), colour, i == 0 ? entries : std::vector<ElementAttribute> {} });
        }
    }
    return result;
}

// Lists the loose elements first, then each contour's first element list in contour order. Second
// element lists are not read, and a drawing without parts gives an empty result.
std::vector<ElementAttributes> extractElementAttributes(const std::shared_ptr<GeoLocal>& geo)
{
    const auto& parts = geo->geoFile->getParts();
    if (parts.empty()) {
        return {};
    }
    if (parts.size() > 1) {
        SPDLOG_WARN("Only changing the first part.");
    }
    const TnGeo::TiPart& part = *parts.front();
    std::vector<ElementAttributes> result = getAttributes(part.getElements(), part.getAttributes(), part.getPoints());
    for (const auto& contour : part.getContours()) {
        auto more = getAttributes(contour->getElements(), part.getAttributes(), part.getPoints());
        result.insert(result.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return result;
}

// Gives the point numbers that let an element be a link in a chain. Only lines and arcs have them;
// arrows count as having none although they store two points, so no chain runs through an arrow.
std::optional<std::pair<std::int32_t, std::int32_t>> getStartAndEndIndex(
    const std::shared_ptr<const TnGeo::TiElement>& element)
{
    const TnGeo::TiElement* e = element.get();
    if (e != nullptr) {
        if (dynamic_cast<const TnGeo::TiCircleElement*>(e) || dynamic_cast<const TnGeo::TiArrowElement*>(e)
            || dynamic_cast<const TnGeo::TiPointElement*>(e) || dynamic_cast<const TnGeo::TiQuadElement*>(e)) {
            return std::nullopt;
        }
        if (const auto* line = dynamic_cast<const TnGeo::TiLineSegment*>(e)) {
            return std::pair { line->getStartPoint(), line->getEndPoint() };
        }
        if (dynamic_cast<const TnGeo::TiTextElement*>(e)) {
            return std::nullopt;
        }
        if (const auto* arc = dynamic_cast<const TnGeo::TiArcSegment*>(e)) {
            return std::pair { arc->getStartPoint(), arc->getEndPoint() };
        }
    }
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    return std::nullopt;
}

// For each range, walks from its start point to its end point by point numbers and returns copies
// of the elements passed, with the range's numbers and colour. The result holds only these copies,
// and an element lying on two ranges appears twice, once for each.
TnGeo::ElementList setAttributesAndColor(const TnGeo::ElementList& elements, const std::vector<AttributeRange>& ranges)
{
    TnGeo::ElementList result;
    if (elements.empty() || ranges.empty()) {
        return result;
    }
    // Where several elements start at the same point, the first in list order wins and the others
    // are not tried. Elements are followed from start to end only, never backwards.
    const auto firstStartingAt = [&](std::int32_t point) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const auto ends = getStartAndEndIndex(elements[i]);
            if (ends && ends->first == point) {
                return i;
            }
        }
        return std::nullopt;
    };
    for (const AttributeRange& range : ranges) {
        std::vector<std::size_t> chain;
        // Without it a chain that closes elsewhere than at the range's end would be walked forever.
        std::set<std::size_t> visited;
        std::int32_t current = range.startPoint;
        bool complete = false;
        while (true) {
            const auto next = firstStartingAt(current);
            if (!next || !visited.insert(*next).second) {
                break;
            }
            chain.push_back(*next);
            current = getStartAndEndIndex(elements[*next])->second;
            // The end is compared only after a step, so a range may start and end at the same
            // point. With elements 1-2, 2-3 and 3-1, the range 1 to 3 takes the first two and the
            // range 1 to 1 takes all three.
            if (current == range.endPoint) {
                complete = true;
                break;
            }
        }
        // A chain that breaks off or runs in a circle before the end point adds nothing, not even
        // the elements already passed.
        if (!complete) {
            continue;
        }
        for (const std::size_t i : chain) {
            // The element's own numbers stay in front and the range's are appended.
            std::vector<std::int32_t> numbers = elements[i]->getAttributeNumbers();
            numbers.insert(numbers.end(), range.attributeNumbers.begin(), range.attributeNumbers.end());
            result.push_back(detail::copyElement(*elements[i], std::move(numbers), range.color));
        }
    }
    return result;
}

// Replaces the whole list of numbers. A null element or an unknown kind is logged and handed back
// as it came, so the result can be null only if the input was.
std::shared_ptr<const TnGeo::TiElement> setAttributes(
    const std::shared_ptr<const TnGeo::TiElement>& element, const std::vector<std::int32_t>& attributeNumbers)
{
    if (element) {
        if (auto copy = detail::copyElement(*element, attributeNumbers)) {
            return copy;
        }
    }
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    return element;
}

// Maps each number through the table, keeping the order: with 3 to 2 and 5 to 3, the list 5, 3
// becomes 3, 2. Every number must have an entry, as at() throws otherwise, and the element must
// not be null, unlike in the overload above.
std::shared_ptr<const TnGeo::TiElement> setAttributes(
    const std::shared_ptr<const TnGeo::TiElement>& element, const std::map<std::int32_t, std::int32_t>& renumbering)
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(element->getAttributeNumbers().size());
    for (const std::int32_t number : element->getAttributeNumbers()) {
        numbers.push_back(renumbering.at(number));
    }
    return setAttributes(element, numbers);
}

std::int32_t layerNumber(std::int32_t color, std::int32_t lineType)
{
    return elementLayer(color, lineType);
}

std::int32_t bendLayerNumber(std::int32_t lineType)
{
    // Line type 0 gives 33 and line type 2 gives 35; the colour plays no part, unlike in
    // layerNumber.
    return 33 + lineType;
}

} // namespace nkgeo::d2
