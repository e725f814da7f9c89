/*
 * Edits the first part of a drawing in two ways. One lays new attributes along given paths by
 * cutting elements at the path ends and adding coloured copies as contours; the other drops
 * elements and contours that carry attributes of given names and closes the gaps in the numbering.
 * Both work on a copy taken by commonStart and wrapped into a new handle by finish, so the drawing
 * passed in stays as it was. Elements name points and attributes by number only, so a changed
 * table must go back into the part together with the elements that refer to it.
 */
#include "elementkind.h"

#include <nkgeo/d2/geo/attributeediting.h>
#include <nkgeo/d2/geo/geoimport.h>
#include <nkgeo/d2/segmentnear.h>

#include <spdlog/spdlog.h>
#include <tngeo/attribute.h>
#include <tngeo/contour.h>
#include <tngeo/part.h>

#include <algorithm>
#include <set>

namespace nkgeo::d2 {

namespace {

double squaredDistance(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

bool coincide(const Point2d& a, const Point2d& b)
{
    // Squares are compared to avoid a root: points 0.00005 apart give 2.5e-9 and coincide, points
    // 0.0002 apart give 4e-8 and do not.
    return squaredDistance(a.x(), a.y(), b.x(), b.y()) < 1e-8;
}

// The first point (ascending number) within 1e-4 of the position; else a new point after the largest.
std::int32_t findOrAddPoint(const Point2d& p, TnGeo::PointTable& points)
{
    for (const auto& [number, point] : points) {
        if (squaredDistance(point.x, point.y, p.x(), p.y()) < 1e-8) {
            return number;
        }
    }
    // Gaps are not filled: a table holding 1, 2 and 7 gets 8, so no number already in use changes
    // its meaning.
    const std::int32_t number = points.empty() ? 1 : points.rbegin()->first + 1;
    points.emplace(number, TnGeo::TcPoint { p.x(), p.y(), 0.0 });
    return number;
}

// Drops z. The number must be in the table, since at() throws for one that is not.
Point2d position(const TnGeo::PointTable& points, std::int32_t number)
{
    const TnGeo::TcPoint& p = points.at(number);
    return { p.x, p.y };
}

// Tells whether cutting at p gives two real pieces. The point must lie on the segment within 1e-4,
// and an end of an open segment does not count, as one piece would have no length.
bool splitsSegment(const Point2d& p, const Segment& s, bool closedArcElement)
{
    if (!isNear(p, s, 1e-4)) {
        return false;
    }
    const bool atAnEnd = coincide(p, s.from) || coincide(p, s.to);
    if (s.isArc() && coincide(s.from, s.to)) {
        // An arc element that closes on itself, split at its own end, would only give copies of
        // itself again and again; circles (drawn from a point of their own) still split anywhere.
        return !(closedArcElement && atAnEnd);
    }
    return !atAnEnd;
}

// For a chain, a closed one can be cut at any point on it, while an open one cannot be cut at its
// two outer ends. Inner corners of an open chain do count as cuts.
bool splits(const Point2d& p, const ElementGeometry& geometry, bool arcElement)
{
    if (const auto* segment = std::get_if<Segment>(&geometry)) {
        return splitsSegment(p, *segment, arcElement);
    }
    if (const auto* chain = std::get_if<Path>(&geometry)) {
        if (chain->empty() || !isOnPath(p, *chain, 1e-4)) {
            return false;
        }
        return isClosed(*chain, 1e-4) || (!coincide(p, chain->front().from) && !coincide(p, chain->back().to));
    }
    return false;
}

// A list of several paths counts as no geometry here, so such elements are never cut.
bool hasGeometry(const ElementGeometry& geometry)
{
    return std::holds_alternative<Segment>(geometry) || std::holds_alternative<Path>(geometry);
}

// Sets only the ends and the line type; colour and attribute numbers keep the defaults of a new
// line.
std::shared_ptr<const TnGeo::TiElement> sideLine(std::int32_t from, std::int32_t to, std::int32_t lineType)
{
    auto line = std::make_shared<TnGeo::TcLineSegment>();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->setLineType(lineType);
    return line;
}

// Copies a line or arc with one or both ends replaced; an end given as nullopt keeps its old
// point. The element itself is const and may be shared, so it is not changed in place.
std::shared_ptr<const TnGeo::TiElement> withEnds(const std::shared_ptr<const TnGeo::TiElement>& element,
    std::optional<std::int32_t> start, std::optional<std::int32_t> end)
{
    if (const auto* line = dynamic_cast<const TnGeo::TiLineSegment*>(element.get())) {
        auto copy = std::make_shared<TnGeo::TcLineSegment>();
        copy->setColor(line->getColor());
        copy->setLineType(line->getLineType());
        copy->setAttributeNumbers(line->getAttributeNumbers());
        copy->setStartPoint(start.value_or(line->getStartPoint()));
        copy->setEndPoint(end.value_or(line->getEndPoint()));
        copy->setChamfer(line->isChamfer());
        return copy;
    }
    // The reference cast throws for any kind but an arc, so callers must pass only lines and arcs.
    // Centre and direction are kept, which leaves both halves of a cut arc on the same circle.
    const auto& arc = dynamic_cast<const TnGeo::TiArcSegment&>(*element);
    auto copy = std::make_shared<TnGeo::TcArcSegment>();
    copy->setColor(arc.getColor());
    copy->setLineType(arc.getLineType());
    copy->setAttributeNumbers(arc.getAttributeNumbers());
    copy->setCenterPoint(arc.getCenterPoint());
    copy->setStartPoint(start.value_or(arc.getStartPoint()));
    copy->setEndPoint(end.value_or(arc.getEndPoint()));
    copy->setDirection(arc.getDirection());
    copy->setFillet(arc.isFillet());
    return copy;
}

// Working state between commonStart and finish: the new file with its header set, the list of
// source parts, and an editable copy of the first one. Until finish runs, the front of the list is
// still the old part.
struct CommonStart {
    std::shared_ptr<TnGeo::TcGeoFile> file;
    std::vector<std::shared_ptr<const TnGeo::TiPart>> parts;
    TnGeo::TcPart part;
};

// Gives nullopt for a drawing without parts, which callers answer with unchangedCopy. The handle
// and its file must not be null.
std::optional<CommonStart> commonStart(const std::shared_ptr<GeoLocal>& geo)
{
    const auto& source = *geo->geoFile;
    if (source.getParts().empty()) {
        return std::nullopt;
    }
    // The first part is copied by value, so the setters called on it later leave the source part
    // alone. The reference casts throw if the part or header is not of the Tc type.
    CommonStart start { std::make_shared<TnGeo::TcGeoFile>(), source.getParts(),
        dynamic_cast<const TnGeo::TcPart&>(*source.getParts().front()) };
    start.file->setHeader(dynamic_cast<const TnGeo::TcHeader&>(source.getHeader()));
    if (start.parts.size() > 1) {
        SPDLOG_WARN("Only changing the first part.");
    }
    return start;
}

// Puts the edited part back at the front, which commonStart guarantees to exist, and carries the
// other parts over as the same shared objects.
std::shared_ptr<GeoLocal> finish(CommonStart start)
{
    start.parts.front() = std::make_shared<TnGeo::TcPart>(std::move(start.part));
    start.file->setParts(std::move(start.parts));
    return std::make_shared<GeoLocal>(GeoLocal { std::move(start.file) });
}

std::shared_ptr<GeoLocal> unchangedCopy(const std::shared_ptr<GeoLocal>& geo)
{
    // A new handle on the same file is enough, because the file is const and cannot change through
    // either handle.
    return std::make_shared<GeoLocal>(GeoLocal { geo->geoFile });
}

bool carriesAny(const TnGeo::TiElement& element, const std::set<std::int32_t>& numbers)
{
    return std::any_of(element.getAttributeNumbers().begin(), element.getAttributeNumbers().end(),
        [&](std::int32_t n) { return numbers.contains(n); });
}

} // namespace

// Returns the pieces that replace the element, in running order, or an empty list when the kind
// cannot be cut. Empty therefore means "keep the element", not "delete it". The point is expected
// to lie on the element; this is not checked here.
TnGeo::ElementList splitElement(
    const std::shared_ptr<const TnGeo::TiElement>& element, std::int32_t point, TnGeo::PointTable& points)
{
    const TnGeo::TiElement* e = element.get();
    if (e != nullptr) {
        if (const auto* circle = dynamic_cast<const TnGeo::TiCircleElement*>(e)) {
            const Point2d p = position(points, point);
            const Point2d c = position(points, circle->getCenterPoint());
            // The second cut is the first mirrored through the centre: centre (0, 0) and point (5,
            // 0) give (-5, 0). A point already there is reused, otherwise the table grows.
            const std::int32_t opposite = findOrAddPoint(Point2d { 2 * c.x() - p.x(), 2 * c.y() - p.y() }, points);
            TnGeo::ElementList pieces;
            // Both halves run in the same direction, from point to opposite and back, so together
            // they cover the full circle once. Colour and attribute numbers are not carried over.
            for (const auto& [from, to] : { std::pair { point, opposite }, std::pair { opposite, point } }) {
                auto arc = std::make_shared<TnGeo::TcArcSegment>();
                arc->setCenterPoint(circle->getCenterPoint());
                arc->setLineType(circle->getLineType());
                arc->setDirection(1);
                arc->setStartPoint(from);
                arc->setEndPoint(to);
                pieces.push_back(std::move(arc));
            }
            return pieces;
        }
        if (dynamic_cast<const TnGeo::TiArrowElement*>(e) || dynamic_cast<const TnGeo::TiPointElement*>(e)) {
            return {};
        }
        // A quad falls apart into its four sides 1-2, 2-3, 3-4 and 4-1, even when the point cuts
        // none of them. With a cut there are five lines.
        if (const auto* quad = dynamic_cast<const TnGeo::TiQuadElement*>(e)) {
            const std::int32_t corners[]
                = { quad->getPoint1(), quad->getPoint2(), quad->getPoint3(), quad->getPoint4() };
            const Point2d p = position(points, point);
            TnGeo::ElementList pieces;
            bool splitDone = false;
            for (int i = 0; i < 4; ++i) {
                auto side = sideLine(corners[i], corners[(i + 1) % 4], quad->getLineType());
                const Segment s(position(points, corners[i]), position(points, corners[(i + 1) % 4]));
                // Only the first side that the point falls on is cut. A point at a corner is an
                // end of both adjoining sides and cuts neither.
                if (!splitDone && splitsSegment(p, s, false)) {
                    pieces.push_back(withEnds(side, std::nullopt, point));
                    pieces.push_back(withEnds(side, point, std::nullopt));
                    splitDone = true;
                } else {
                    pieces.push_back(std::move(side));
                }
            }
            return pieces;
        }
        if (dynamic_cast<const TnGeo::TiLineSegment*>(e)) {
            // The first piece runs from the old start to the point, the second from the point to
            // the old end, so a chain followed by start and end points still passes through both.
            return { withEnds(element, std::nullopt, point), withEnds(element, point, std::nullopt) };
        }
        if (dynamic_cast<const TnGeo::TiTextElement*>(e)) {
            return {};
        }
        if (dynamic_cast<const TnGeo::TiArcSegment*>(e)) {
            return { withEnds(element, std::nullopt, point), withEnds(element, point, std::nullopt) };
        }
    }
    // Reached by a null element as well as by an unknown kind.
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    return {};
}

// Cuts the elements at every split point lying on them, then replaces each by a copy without
// attribute numbers. The point table may grow, so the caller must keep using the same table
// afterwards.
TnGeo::ElementList removeAttributes(
    TnGeo::ElementList elements, const std::vector<std::int32_t>& splitPoints, TnGeo::PointTable& points)
{
    // The size is read anew on each pass, so pieces inserted behind pos get their own turn. A line
    // from 0 to 10 with splits 3 and 7 becomes 0-3 and 3-10 at the first position, then 3-10
    // becomes 3-7 and 7-10 at the second.
    for (std::size_t pos = 0; pos < elements.size(); ++pos) {
        ElementGeometry geometry = transform(elements[pos], points);
        if (!hasGeometry(geometry)) {
            continue;
        }
        for (const std::int32_t split : splitPoints) {
            const Point2d p = position(points, split);
            // Asked again for each split point, because a cut can turn a circle into arcs at this
            // position, and the rule for closed arcs depends on the kind.
            const bool arcElement = dynamic_cast<const TnGeo::TiArcSegment*>(elements[pos].get()) != nullptr;
            if (!splits(p, geometry, arcElement)) {
                continue;
            }
            TnGeo::ElementList pieces = splitElement(elements[pos], split, points);
            // The geometry can be cut but the kind cannot, so the element stays whole.
            if (pieces.empty()) {
                continue;
            }
            elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(pos));
            elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(pos), pieces.begin(), pieces.end());
            // The remaining split points must be tested against the first piece that now stands
            // here, not against the old whole.
            geometry = transform(elements[pos], points);
            if (!hasGeometry(geometry)) {
                break;
            }
        }
    }
    for (auto& element : elements) {
        if (element) {
            if (auto stripped = detail::copyElement(*element, {})) {
                element = std::move(stripped);
                continue;
            }
        }
        // An element that cannot be copied is logged and stays in the list as it was.
        SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    }
    return elements;
}

// Corners of the box around a line or an arc; the other kinds get default corners. Both end points
// must be in the table.
std::pair<TnGeo::TcPoint, TnGeo::TcPoint> getMinMax(
    const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points)
{
    const TnGeo::TiElement* e = element.get();
    if (e != nullptr) {
        if (dynamic_cast<const TnGeo::TiCircleElement*>(e) || dynamic_cast<const TnGeo::TiArrowElement*>(e)
            || dynamic_cast<const TnGeo::TiPointElement*>(e) || dynamic_cast<const TnGeo::TiQuadElement*>(e)) {
            return {};
        }
        if (const auto* line = dynamic_cast<const TnGeo::TiLineSegment*>(e)) {
            const TnGeo::TcPoint& a = points.at(line->getStartPoint());
            const TnGeo::TcPoint& b = points.at(line->getEndPoint());
            return { { std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z) },
                { std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z) } };
        }
        if (dynamic_cast<const TnGeo::TiTextElement*>(e)) {
            return {};
        }
        if (const auto* arc = dynamic_cast<const TnGeo::TiArcSegment*>(e)) {
            const TnGeo::TcPoint& a = points.at(arc->getStartPoint());
            const TnGeo::TcPoint& b = points.at(arc->getEndPoint());
            // The ends alone would miss the bulge: a half circle from (5, 0) to (-5, 0) has both
            // ends at y = 0 but reaches 5 to one side. Only z is taken from the ends.
            const Box2d box = std::get<Segment>(transform(element, points)).boundingBox();
            return { { box.lower.x(), box.lower.y(), std::min(a.z, b.z) },
                { box.upper.x(), box.upper.y(), std::max(a.z, b.z) } };
        }
    }
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    return {};
}

// Adds to the part and removes nothing: the old elements and contours stay, and the coloured
// copies come on top as new contours.
std::shared_ptr<GeoLocal> addElementAttributes(
    const std::shared_ptr<GeoLocal>& geo, const std::vector<ElementAttributes>& records)
{
    auto start = commonStart(geo);
    if (!start) {
        return unchangedCopy(geo);
    }
    TnGeo::TcPart& part = start->part;
    TnGeo::PointTable points = part.getPoints();
    TnGeo::AttributeTable attributes = part.getAttributes();
    // New numbers follow the largest one in use, so with 4 as the last attribute the next are 5
    // and 6. An empty table starts at 1.
    std::int32_t lastAttribute = attributes.empty() ? 0 : attributes.rbegin()->first;
    std::vector<std::int32_t> splitPoints;
    std::vector<AttributeRange> ranges;
    for (const ElementAttributes& record : records) {
        // The path's front and back are read below, which needs at least one segment.
        if (record.path.empty()) {
            continue;
        }
        AttributeRange range;
        range.color = record.color;
        for (const ElementAttribute& entry : record.attributes) {
            // Entries of another alternative are passed over and get no number.
            if (const auto* pair = std::get_if<NameValue>(&entry)) {
                auto attribute = std::make_shared<TnGeo::TcAttribute>();
                attribute->setNumber(++lastAttribute);
                attribute->setType(18);
                // The order is value first, then name. Both getAttributes and the removal by name
                // below look for the name at index 1 of exactly three values.
                attribute->setValues({ pair->value, pair->name, "0" });
                attributes.emplace(lastAttribute, std::move(attribute));
                range.attributeNumbers.push_back(lastAttribute);
            }
        }
        // The ends become point numbers, because the search for chains compares numbers and not
        // positions. An end within 1e-4 of an existing point takes that point's number.
        range.startPoint = findOrAddPoint(record.path.front().from, points);
        splitPoints.push_back(range.startPoint);
        range.endPoint = findOrAddPoint(record.path.back().to, points);
        splitPoints.push_back(range.endPoint);
        ranges.push_back(std::move(range));
    }
    part.setAttributes(attributes);
    // Paths that meet share a point number, which is needed only once as a split. The sort comes
    // first because unique drops only neighbouring duplicates.
    std::sort(splitPoints.begin(), splitPoints.end());
    splitPoints.erase(std::unique(splitPoints.begin(), splitPoints.end()), splitPoints.end());

    // Stripping comes before the ranges are laid on, so the copies carry just the new numbers and
    // none of the old. Only elements on a complete chain come back.
    TnGeo::ElementList added = setAttributesAndColor(removeAttributes(part.getElements(), splitPoints, points), ranges);
    // Loose elements and each contour are searched on their own, so a path whose elements are
    // spread over two of them finds no chain.
    for (const auto& contour : part.getContours()) {
        TnGeo::ElementList more
            = setAttributesAndColor(removeAttributes(contour->getElements(), splitPoints, points), ranges);
        added.insert(added.end(), more.begin(), more.end());
    }
    std::int32_t contourNumber = 0;
    for (const auto& contour : part.getContours()) {
        contourNumber = std::max(contourNumber, contour->getNumber());
    }
    std::vector<std::shared_ptr<const TnGeo::TiContour>> contours = part.getContours();
    // Each copied element becomes a contour of its own, numbered on from the highest existing
    // contour number.
    for (const auto& element : added) {
        auto contour = std::make_shared<TnGeo::TcContour>();
        contour->setNumber(++contourNumber);
        const auto [low, high] = getMinMax(element, points);
        contour->setMinPoint(low);
        contour->setMaxPoint(high);
        contour->setElements({ element });
        contours.push_back(std::move(contour));
    }
    // The size has to be read before the list is moved away on the next step.
    part.setContourCount(static_cast<std::int32_t>(contours.size()));
    part.setContours(std::move(contours));
    // The new elements may refer to points added while cutting, so the part needs the grown table.
    part.setPoints(std::move(points));
    return finish(std::move(*start));
}

// Decides first what goes, using flags by index, then builds new lists beside the old ones. The
// part's lists must stay unchanged until the setters at the end, or the flags no longer match.
std::shared_ptr<GeoLocal> removeElementsAndContoursWithAttributes(
    const std::shared_ptr<GeoLocal>& geo, const std::vector<std::string>& names)
{
    auto start = commonStart(geo);
    if (!start) {
        return unchangedCopy(geo);
    }
    TnGeo::TcPart& part = start->part;
    const TnGeo::AttributeTable& table = part.getAttributes();
    std::set<std::int32_t> matched;
    for (const auto& [number, attribute] : table) {
        // Only attributes with three values have a name, at index 1; others never match.
        const auto& values = dynamic_cast<const TnGeo::TcAttribute&>(*attribute).getValues();
        if (values.size() == 3 && std::find(names.begin(), names.end(), values[1]) != names.end()) {
            matched.insert(number);
        }
    }
    std::vector<bool> deletedElement;
    for (const auto& element : part.getElements()) {
        deletedElement.push_back(carriesAny(*element, matched));
    }
    std::vector<bool> deletedContour;
    for (const auto& contour : part.getContours()) {
        const auto& elements = contour->getElements();
        // One matching element in the first list takes the whole contour with it.
        deletedContour.push_back(
            std::any_of(elements.begin(), elements.end(), [&](const auto& e) { return carriesAny(*e, matched); }));
    }
    // Numbers that remaining elements carry (second element lists included, which are renumbered too).
    std::set<std::int32_t> stillCarried;
    std::set<std::int32_t> carriedByDeleted;
    const auto note = [](std::set<std::int32_t>& into, const TnGeo::ElementList& elements) {
        for (const auto& e : elements) {
            into.insert(e->getAttributeNumbers().begin(), e->getAttributeNumbers().end());
        }
    };
    for (std::size_t i = 0; i < part.getElements().size(); ++i) {
        note(deletedElement[i] ? carriedByDeleted : stillCarried, { part.getElements()[i] });
    }
    for (std::size_t i = 0; i < part.getContours().size(); ++i) {
        const auto& contour = *part.getContours()[i];
        note(deletedContour[i] ? carriedByDeleted : stillCarried, contour.getElements());
        note(deletedContour[i] ? carriedByDeleted : stillCarried, contour.getSecondElements());
    }
    // Attributes that were carried only by deleted items go too. An attribute that no element
    // carries stays in the table unless its name matched.
    std::set<std::int32_t> deleted = matched;
    for (const auto& [number, attribute] : table) {
        // An attribute shared with an element that stays keeps serving that element.
        if (carriedByDeleted.contains(number) && !stillCarried.contains(number)) {
            deleted.insert(number);
        }
    }
    std::map<std::int32_t, std::int32_t> renumbering;
    TnGeo::AttributeTable newTable;
    for (const auto& [number, attribute] : table) {
        if (deleted.contains(number)) {
            continue;
        }
        // Each number drops by the count of deleted numbers below it. With 1 to 5 in the table and
        // 2 and 4 deleted, 3 becomes 2 and 5 becomes 3. Gaps that were there before remain.
        const auto smaller = static_cast<std::int32_t>(std::distance(deleted.begin(), deleted.lower_bound(number)));
        const std::int32_t renumbered = number - smaller;
        renumbering.emplace(number, renumbered);
        const auto& old = dynamic_cast<const TnGeo::TcAttribute&>(*attribute);
        auto copy = std::make_shared<TnGeo::TcAttribute>();
        copy->setNumber(renumbered);
        copy->setType(old.getType());
        copy->setValues(old.getValues());
        newTable.emplace(renumbered, std::move(copy));
    }
    // For lists without deleted numbers only: the renumbering throws for a number it does not
    // hold. Elements that stay meet this, since a matched number would have removed them and a
    // shared one is kept.
    const auto renumbered = [&](const TnGeo::ElementList& elements) {
        TnGeo::ElementList result;
        result.reserve(elements.size());
        for (const auto& e : elements) {
            result.push_back(setAttributes(e, renumbering));
        }
        return result;
    };
    TnGeo::ElementList loose;
    for (std::size_t i = 0; i < part.getElements().size(); ++i) {
        if (!deletedElement[i]) {
            loose.push_back(setAttributes(part.getElements()[i], renumbering));
        }
    }
    std::vector<std::shared_ptr<const TnGeo::TiContour>> contours;
    for (std::size_t i = 0; i < part.getContours().size(); ++i) {
        if (deletedContour[i]) {
            continue;
        }
        // Starting from a full copy keeps the contour's other fields; only the two element lists
        // are replaced.
        auto copy = std::make_shared<TnGeo::TcContour>(dynamic_cast<const TnGeo::TcContour&>(*part.getContours()[i]));
        copy->setElements(renumbered(copy->getElements()));
        // The second list does not decide deletion, so it may name a deleted attribute: that
        // reference goes, the others follow the renumbering.
        TnGeo::ElementList second;
        for (const auto& e : copy->getSecondElements()) {
            std::vector<std::int32_t> numbers;
            for (const std::int32_t n : e->getAttributeNumbers()) {
                if (const auto found = renumbering.find(n); found != renumbering.end()) {
                    numbers.push_back(found->second);
                }
            }
            second.push_back(setAttributes(e, numbers));
        }
        copy->setSecondElements(std::move(second));
        contours.push_back(std::move(copy));
    }
    part.setElements(std::move(loose));
    part.setContourCount(static_cast<std::int32_t>(contours.size()));
    part.setContours(std::move(contours));
    part.setAttributes(std::move(newTable));
    return finish(std::move(*start));
}

} // namespace nkgeo::d2
