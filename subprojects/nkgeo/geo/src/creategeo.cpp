/*
 * Turns a drawing scene into a GEO file held in memory, or into its text. createGeo shifts the
 * scene so that its bounding box starts at the origin, splits it into parts and fills header,
 * contours, bendings and point table. Elements hold point numbers instead of coordinates, so one
 * GeoPointNumbers object per part goes by reference through the helpers and grows as they ask for
 * points. Two counters travel through the contour helpers in the same way, which makes the order
 * in which contours are built part of the result.
 */
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>
#include <nkgeo/d2/scenetransform.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/elements.h>
#include <tngeo/part.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <stdexcept>

namespace nkgeo::d2 {

namespace {

using scene::Color;

// The codes are indexes into the import side's lineTypeNames: 1 is "Dashed", and a style other
// than dashed falls back to 0, "Solid".
std::int32_t lineTypeCode(scene::StrokeStyle style)
{
    return style == scene::StrokeStyle::dashed ? 1 : 0;
}

TnGeo::TcPoint point3(const Point2d& p)
{
    return { p.x(), p.y(), 0.0 };
}

std::string localDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // localtime_r fills the caller's own struct, so concurrent calls do not overwrite each other
    // as they could with the shared buffer of std::localtime.
    if (localtime_r(&now, &local) == nullptr) {
        throw std::runtime_error("could not convert calendar time to local time");
    }
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections: month 4 is printed as
    // 05.
    return fmt::format("{:02d}.{:02d}.{}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

// Joins the material name and the thickness in rounded tenths. Material "1.0038" with thickness
// 1.5 gives 15.5, cut to 15, and so "St37-15"; thickness 0.5 is padded to "05". Without a material
// the result is empty, whatever the thickness.
std::string headerMaterial(const scene::SceneData& data)
{
    if (data.material.empty()) {
        return {};
    }
    const std::string name = data.material == "1.0038" ? "St37" : data.material;
    // Truncated as a double: a thickness from a script may lie beyond every
    // integer type. Adding 0 turns a negative zero into 0.
    const double code = std::trunc(data.thickness * 10.0 + 0.5) + 0.0;
    // A thickness of -0.1 shows why the zero is added above: -1.0 + 0.5 is -0.5, truncated to
    // -0.0, which would be printed with a minus sign.
    return fmt::format("{}-{:02.0f}", name, code);
}

// Gives the bounding box of a marking or element entry. An entry that is not a segment must hold a
// path, since std::get throws std::bad_variant_access otherwise.
Box2d entryBox(const ScenePartElement& entry)
{
    if (const auto* segment = std::get_if<Scene::Object<Segment>>(&entry)) {
        return segment->geometry.boundingBox();
    }
    Box2d box;
    for (const Segment& s : std::get<Scene::Object<Path>>(entry).geometry) {
        extend(box, s.boundingBox());
    }
    return box;
}

// Shared by holes and by markings or elements that turn out to be closed. The outer contour does
// not come through here, because it needs other values in integers 3, 4 and 5.
TnGeo::TcContour closedContour(const Polygon& polygon, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber)
{
    TnGeo::TcContour contour;
    contour.setInteger3(1);
    // The counter moves on although this contour stores 0 in integer 4. After two holes it stands
    // at 3, and that is what the first open contour then receives.
    ++openContourCounter;
    contour.setInteger5(1);
    contour.setInteger4(0);
    fillClosedContour(polygon, style, points, attributeNumbers, contour, contourNumber);
    return contour;
}

// The value "MARK" is what createContours searches for when it collects the attribute numbers for
// markings, so the two places must change together.
std::shared_ptr<const TnGeo::TiAttribute> markingAttribute()
{
    auto attribute = std::make_shared<TnGeo::TcAttribute>();
    attribute->setNumber(1);
    attribute->setType(18);
    attribute->setValues({ "MARK", "PROCESS_TYPE", "0" });
    return attribute;
}

} // namespace

// Takes over an existing table and builds the reverse index from coordinates to number. emplace
// keeps the first entry, so if two numbers share the same coordinates, later look-ups give the one
// met first; both stay in the table.
GeoPointNumbers::GeoPointNumbers(TnGeo::PointTable table)
    : m_table(std::move(table))
{
    for (const auto& [number, point] : m_table) {
        m_index.emplace(std::pair { point.x, point.y }, number);
    }
}

// Returns the number of a point and adds the point if it is new. Coordinates are matched exactly,
// without a tolerance, so points that differ only by rounding get separate numbers.
std::int32_t GeoPointNumbers::number(const Point2d& p)
{
    const auto key = std::pair { p.x(), p.y() };
    if (const auto found = m_index.find(key); found != m_index.end()) {
        return found->second;
    }
    // One above the highest number in use, so gaps are not filled: a table with 1, 2 and 5
    // continues with 6. An empty table starts at 1.
    const std::int32_t number = m_table.empty() ? 1 : m_table.rbegin()->first + 1;
    m_table.emplace(number, point3(p));
    m_index.emplace(key, number);
    return number;
}

// Reduces the scene colours to the eight codes 0 to 7, which are the positions in the import
// side's colorNames, from "Black" to "Magenta". The switch has no default, so a compiler that
// checks enumerations can report a colour that was added but not mapped.
std::int32_t geoColorCode(Color color)
{
    switch (color) {
    case Color::black:
    case Color::saddlebrown:
        return 0;
    case Color::white:
    case Color::none:
    case Color::lightgrey:
    case Color::closedContour:
    case Color::closedInnerContour:
    case Color::closedOuterContour:
    case Color::openContour:
        return 1;
    case Color::red:
    case Color::darkorange:
    case Color::sienna:
        return 2;
    case Color::yellow:
    case Color::engraving:
        return 3;
    case Color::green:
    case Color::lime:
    case Color::bendLine:
    case Color::bendLineUp:
    case Color::bendLineDown:
        return 4;
    case Color::cyan:
    case Color::turquoise:
        return 5;
    case Color::blue:
    case Color::violet:
        return 6;
    case Color::magenta:
        return 7;
    }
    // Reached only by a value that matches none of the cases; it is treated as black.
    return 0;
}

// Converts one segment to a line, circle or arc element. Points are looked up through `points`, so
// a call may add entries to the part's table, numbered in the order of the calls below.
std::shared_ptr<const TnGeo::TiElement> createElement(const Segment& segment, const scene::Style& style,
    GeoPointNumbers& points, const std::vector<std::int32_t>& attributeNumbers)
{
    const std::int32_t colour = geoColorCode(style.strokeColor);
    const std::int32_t lineType = lineTypeCode(style.strokeStyle);
    // Lines must be handled before the test for coinciding ends: a line from a point to itself
    // would otherwise be taken for a circle.
    if (segment.isLine()) {
        auto line = std::make_shared<TnGeo::TcLineSegment>();
        line->setStartPoint(points.number(segment.from));
        line->setEndPoint(points.number(segment.to));
        line->setColor(colour);
        line->setLineType(lineType);
        line->setAttributeNumbers(attributeNumbers);
        return line;
    }
    // A curved segment that ends where it starts is a full circle. It stores centre and radius
    // only, so its start point is not entered in the table from here.
    if (endsCoincide(segment)) {
        auto circle = std::make_shared<TnGeo::TcCircleElement>();
        circle->setCenterPoint(points.number(segment.center));
        circle->setRadius(segment.radius);
        circle->setColor(colour);
        circle->setLineType(lineType);
        circle->setAttributeNumbers(attributeNumbers);
        return circle;
    }
    auto arc = std::make_shared<TnGeo::TcArcSegment>();
    arc->setCenterPoint(points.number(segment.center));
    arc->setStartPoint(points.number(segment.from));
    arc->setEndPoint(points.number(segment.to));
    // The import in handleElement accepts exactly these two values, 1 for counter-clockwise and -1
    // for clockwise, and refuses an arc with another direction.
    arc->setDirection(segment.type == Segment::Type::arcCcw ? 1 : -1);
    arc->setColor(colour);
    arc->setLineType(lineType);
    arc->setAttributeNumbers(attributeNumbers);
    return arc;
}

TnGeo::ElementList createElements(const Path& chain, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers)
{
    TnGeo::ElementList elements;
    elements.reserve(chain.size());
    for (const Segment& segment : chain) {
        elements.push_back(createElement(segment, style, points, attributeNumbers));
    }
    return elements;
}

// Fills the fields that outer and inner contours have in common and uses up one contour number.
// Integers 3, 4 and 5 are left to the caller.
void fillClosedContour(const Polygon& outline, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, TnGeo::TcContour& contour, std::int32_t& contourNumber)
{
    contour.setNumber(contourNumber++);
    contour.setType(24);
    // The normal carries the sense of rotation: an orientation of -1 points it down, anything else
    // up. The area below can therefore be stored without its sign.
    contour.setNormal(outline.orientation() == -1 ? TnGeo::TcPoint { 0, 0, -1 } : TnGeo::TcPoint { 0, 0, 1 });
    const Box2d& box = outline.boundingBox();
    contour.setMinPoint(point3(box.lower));
    contour.setMaxPoint(point3(box.upper));
    contour.setCentroid(point3(outline.centroid()));
    contour.setArea(std::abs(outline.signedArea()));
    contour.setElements(createElements(outline.segments, style, points, attributeNumbers));
}

// Makes a contour of a single segment. A circle becomes a closed contour of type 24, everything
// else an open one of type 25.
TnGeo::TcContour createSegmentContour(const Segment& segment, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber)
{
    // A line from a point to itself leaves no outline: it stays an open contour.
    if (endsCoincide(segment)) {
        if (Polygon polygon(Path { segment }); !polygon.segments.empty()) {
            return closedContour(polygon, style, points, attributeNumbers, openContourCounter, contourNumber);
        }
    }
    TnGeo::TcContour contour;
    contour.setNumber(contourNumber++);
    contour.setInteger5(1);
    contour.setType(25);
    // Open contours store their running number here, while closedContour stores 0. Both advance
    // the same counter.
    contour.setInteger4(openContourCounter++);
    const Box2d box = segment.boundingBox();
    contour.setMinPoint(point3(box.lower));
    contour.setMaxPoint(point3(box.upper));
    contour.setElements({ createElement(segment, style, points, attributeNumbers) });
    return contour;
}

// Does for a chain of segments what createSegmentContour does for one: closed chains get an
// outline with area and centroid, others only a box and their elements.
TnGeo::TcContour createPathContour(const Path& path, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber)
{
    if (isClosed(path, 1e-4)) {
        // A path can pass the closed test, which allows a gap of 1e-4, and still leave no segments
        // in the polygon. It then falls through and is written as an open contour instead of being
        // lost.
        if (Polygon polygon(path); !polygon.segments.empty()) {
            return closedContour(polygon, style, points, attributeNumbers, openContourCounter, contourNumber);
        }
    }
    TnGeo::TcContour contour;
    contour.setNumber(contourNumber++);
    contour.setInteger5(1);
    contour.setType(25);
    contour.setInteger4(openContourCounter++);
    Box2d box;
    for (const Segment& s : path) {
        extend(box, s.boundingBox());
    }
    contour.setMinPoint(point3(box.lower));
    contour.setMaxPoint(point3(box.upper));
    contour.setElements(createElements(path, style, points, attributeNumbers));
    return contour;
}

// Returns the contours of a part in a fixed order: outer, holes, markings, elements. With two
// holes they are numbered 1, then 2 and 3, and the first marking gets 4. `points` may grow during
// the call.
std::vector<std::shared_ptr<const TnGeo::TiContour>> createContours(
    const ScenePart& part, GeoPointNumbers& points, const TnGeo::AttributeTable& attributes)
{
    std::vector<std::shared_ptr<const TnGeo::TiContour>> contours;
    contours.reserve(1 + part.contour.innerPolygons.size() + part.markings.size() + part.elements.size());
    std::int32_t contourNumber = 1;
    std::int32_t openContourCounter = 1;
    {
        TnGeo::TcContour outer;
        outer.setInteger3(0);
        outer.setInteger5(0);
        // For the outer contour integer 4 holds the number of holes, not a running number.
        outer.setInteger4(static_cast<std::int32_t>(part.contour.innerPolygons.size()));
        fillClosedContour(part.contour.outerPolygon, part.style, points, {}, outer, contourNumber);
        contours.push_back(std::make_shared<const TnGeo::TcContour>(std::move(outer)));
    }
    for (const Polygon& inner : part.contour.innerPolygons) {
        contours.push_back(std::make_shared<const TnGeo::TcContour>(
            closedContour(inner, part.style, points, {}, openContourCounter, contourNumber)));
    }
    // Looked up by value rather than assumed to be number 1, so markings refer to whatever numbers
    // the table gives to attributes containing "MARK". Without such an attribute the list stays
    // empty.
    std::vector<std::int32_t> markNumbers;
    for (const auto& [number, attribute] : attributes) {
        const auto& values = attribute->getValues();
        if (std::find(values.begin(), values.end(), "MARK") != values.end()) {
            markNumbers.push_back(number);
        }
    }
    // Captures by reference on purpose: both calls below must continue the same counters, point
    // table and result list.
    const auto addOpen = [&](const std::vector<ScenePartElement>& list, const std::vector<std::int32_t>& numbers) {
        for (const ScenePartElement& entry : list) {
            if (const auto* segment = std::get_if<Scene::Object<Segment>>(&entry)) {
                contours.push_back(std::make_shared<const TnGeo::TcContour>(createSegmentContour(
                    segment->geometry, segment->style, points, numbers, openContourCounter, contourNumber)));
            } else {
                const auto& path = std::get<Scene::Object<Path>>(entry);
                contours.push_back(std::make_shared<const TnGeo::TcContour>(
                    createPathContour(path.geometry, path.style, points, numbers, openContourCounter, contourNumber)));
            }
        }
    };
    // Only markings carry the attribute numbers. Swapping these two calls would renumber the
    // contours.
    addOpen(part.markings, markNumbers);
    addOpen(part.elements, {});
    return contours;
}

// Creates one bending per group of bend lines. The angle is turned from a bend angle in radians
// into a signed opening angle in degrees, and the lines are added as elements that share the
// part's point table.
std::vector<std::shared_ptr<const TnGeo::TiBending>> createBendings(
    const std::vector<Scene::Object<Group>>& bendLineGroups, GeoPointNumbers& points)
{
    constexpr double pi = std::numbers::pi;
    std::vector<std::shared_ptr<const TnGeo::TiBending>> bendings;
    bendings.reserve(bendLineGroups.size());
    for (const auto& group : bendLineGroups) {
        const double b = group.objectData.bendAngle;
        // A bend of pi/2 opens to 180 * (1 - 0.5) = 90 and one of -pi/2 to -90. A flat sheet with
        // b = 0 gives 180, and a full fold of pi gives 0.
        double opening = b >= 0.0 ? 180.0 * (1.0 - b / pi) : -180.0 * (1.0 + b / pi);
        // A bend within 30 degrees of a full fold, in either direction, counts as a fold. 160
        // degrees qualifies with an opening of 20, while 120 degrees does not.
        const bool fold = std::abs(b + pi) < pi / 6.0 || std::abs(b - pi) < pi / 6.0;
        auto bending = std::make_shared<TnGeo::TcBending>();
        if (fold) {
            bending->setInteger1(1);
            bending->setInteger2(3);
            bending->setInteger3(1);
            // Zero has to keep the direction of the bend, so a fold by -pi is stored as -0.0.
            if (opening == 0.0) {
                opening = std::copysign(0.0, b);
            }
            bending->setReal2(b < 0.0 ? -30.0 : 30.0);
        }
        bending->setAngle(opening);
        bending->setReal3(group.objectData.innerRadius);
        bending->setReal5(group.objectData.sharpDeduction);
        bending->setText1(group.objectData.upperDieGroup);
        bending->setText2(group.objectData.lowerDieGroup);
        TnGeo::ElementList elements;
        elements.reserve(group.geometry.elements.size());
        for (const GroupElement& member : group.geometry.elements) {
            // Bend line groups may contain plain segments only; std::get throws
            // std::bad_variant_access for another kind of member.
            elements.push_back(createElement(std::get<Segment>(member), group.style, points, {}));
        }
        bending->setElements(std::move(elements));
        bendings.push_back(std::move(bending));
    }
    return bendings;
}

// Expects the scene already moved to the origin, because the box is taken from it as it stands.
// Part count and total area come from the caller, which has split the scene.
TnGeo::TcHeader createGeoHeader(const Scene& scene, std::int32_t partCount, double totalArea)
{
    TnGeo::TcHeader header;
    header.setVersion(1.03);
    header.setInteger1(0);
    header.setDate(localDate());
    const Box2d box = scene.boundingBox();
    header.setMinPoint(point3(box.lower));
    header.setMaxPoint(point3(box.upper));
    header.setArea(totalArea);
    header.setInteger2(1);
    header.setReal3(0.001);
    header.setPartCount(partCount);
    header.setIdentifier(scene.sceneData.identifier);
    header.setComment(scene.sceneData.comment);
    header.setMaterial(headerMaterial(scene.sceneData));
    // A negative thickness is stored as 0 here, whereas the material text above is formed from the
    // unchanged value.
    header.setThickness(scene.sceneData.thickness < 0.0 ? 0.0 : scene.sceneData.thickness);
    header.setInteger5(1);
    return header;
}

// Returns no value when the scene yields no part; otherwise the result holds a complete file with
// one GEO part for each scene part.
std::optional<std::shared_ptr<GeoLocal>> createGeo(const Scene& scene)
{
    const Box2d box = scene.boundingBox();
    // Everything below works on the moved copy. A scene whose box starts at (10, -5) is shifted by
    // (-10, 5), and the caller's scene stays unchanged.
    const Scene moved = translate(Vector2d { -box.lower.x(), -box.lower.y() }, scene);
    std::vector<ScenePart> sceneParts = createSceneParts(moved);
    if (sceneParts.empty()) {
        SPDLOG_ERROR("No part found in scene.");
        return std::nullopt;
    }
    double totalArea = 0.0;
    for (const ScenePart& part : sceneParts) {
        totalArea += part.contour.area();
    }
    TnGeo::TcGeoFile file;
    file.setHeader(createGeoHeader(moved, static_cast<std::int32_t>(sceneParts.size()), totalArea));
    std::vector<std::shared_ptr<const TnGeo::TiPart>> parts;
    parts.reserve(sceneParts.size());
    for (const ScenePart& sp : sceneParts) {
        TnGeo::TcPart part;
        part.setTechnology("LASER");
        part.setNormal({ 0, 0, 1 });
        // The coordinates are already final, so each part gets the identity matrix. geoToLayered
        // relies on this and refuses a part with any other matrix.
        part.setMatrix({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 });
        // Starts from the outer outline and grows, since bend lines, markings and elements may
        // reach beyond it.
        Box2d partBox = sp.contour.outerPolygon.boundingBox();
        for (const auto& group : sp.bendLineGroups) {
            extend(partBox, boundingBox(group));
        }
        for (const auto& entry : sp.markings) {
            extend(partBox, entryBox(entry));
        }
        for (const auto& entry : sp.elements) {
            extend(partBox, entryBox(entry));
        }
        part.setMinPoint(point3(partBox.lower));
        part.setMaxPoint(point3(partBox.upper));
        part.setCentroid(point3(sp.contour.centroid()));
        part.setArea(sp.contour.area());
        part.setTechnologyInfo({ { "WERKSTOFF", scene.sceneData.material } });
        // Starts with the points the part already has, so that contours and bendings reuse their
        // numbers. The object belongs to this part alone, as numbering is per part.
        GeoPointNumbers points(partPoints(sp));
        TnGeo::AttributeTable attributes;
        if (!sp.markings.empty()) {
            // The key must agree with the number set inside markingAttribute, which is 1.
            attributes.emplace(1, markingAttribute());
        }
        part.setAttributes(attributes);
        auto contours = createContours(sp, points, attributes);
        // The count has to be read before the next line moves the vector away.
        part.setContourCount(static_cast<std::int32_t>(contours.size()));
        part.setContours(std::move(contours));
        part.setBendings(createBendings(sp.bendLineGroups, points));
        // Set last: building the contours may have added points that the table lacked.
        part.setPoints(points.release());
        parts.push_back(std::make_shared<TnGeo::TcPart>(std::move(part)));
    }
    file.setParts(std::move(parts));
    return std::make_shared<GeoLocal>(GeoLocal { std::make_shared<const TnGeo::TcGeoFile>(std::move(file)) });
}

// An empty string means that no part was found; createGeo has logged the reason by then.
std::string createGeoText(const Scene& scene)
{
    auto geo = createGeo(scene);
    if (!geo) {
        return {};
    }
    return writeGeo(*geo);
}

} // namespace nkgeo::d2
