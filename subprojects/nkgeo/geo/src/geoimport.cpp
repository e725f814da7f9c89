/*
 * Reads and writes GEO text and converts a GEO file into paths sorted by layer. geoToLayered walks
 * the elements, contours and bendings of each part and hands every element to handleElement, which
 * looks up its points and appends the paths. The conversion is all or nothing: one element that
 * cannot be used makes the whole import return no value. Layer 0 is the default, 1 to 32 combine
 * eight colours with four line types, and 33 to 36 hold bend lines.
 */
#include "elementkind.h"

#include <nkcore/deadline.h>
#include <nkgeo/d2/geo/geoimport.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/strokefont.h>

#include <spdlog/spdlog.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/geofileio.h>
#include <tngeo/part.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

namespace nkgeo::d2 {

namespace {

constexpr std::array<const char*, 8> colorNames { "Black", "White", "Red", "Yellow", "Green", "Cyan", "Blue",
    "Magenta" };
// Indexed by colour code and giving the layer of the solid line. The values are a permutation of 1
// to 8, which keeps the sums in elementLayer free of collisions.
constexpr std::array<std::int32_t, 8> colorBases { 1, 7, 8, 2, 3, 4, 5, 6 };
constexpr std::array<const char*, 4> lineTypeNames { "Solid", "Dashed", "Dotted", "Dash-Dot" };
// Equals elementLayer(7, 0), because the base of magenta is 6. It must follow any change to
// colorBases.
constexpr std::int32_t magentaSolidLayer = 6;

// Throws std::out_of_range for an unknown number, so handleElement checks that the points exist
// before it gets here.
Point2d at(const TnGeo::PointTable& points, std::int32_t number)
{
    const TnGeo::TcPoint& p = points.at(number);
    return { p.x, p.y };
}

// The centre is tested for curved segments only, since a line does not use one. An empty path
// passes.
bool finitePath(const Path& path)
{
    auto ok = [](const Point2d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    return std::all_of(path.begin(), path.end(),
        [&ok](const Segment& s) { return ok(s.from) && ok(s.to) && (s.isLine() || ok(s.center)); });
}

bool hasAll(const TnGeo::PointTable& points, std::initializer_list<std::int32_t> numbers)
{
    for (const std::int32_t number : numbers) {
        if (!points.contains(number)) {
            return false;
        }
    }
    return true;
}

// Directions from 1 upwards mean counter-clockwise and all others clockwise. On the way through
// handleElement only 1 and -1 arrive.
Segment arcSegment(const TnGeo::TiArcSegment& arc, const TnGeo::PointTable& points)
{
    return Segment(at(points, arc.getStartPoint()), at(points, arc.getEndPoint()), at(points, arc.getCenterPoint()),
        arc.getDirection() >= 1 ? Segment::Type::arcCcw : Segment::Type::arcCw);
}

Segment lineSegment(const TnGeo::TiLineSegment& line, const TnGeo::PointTable& points)
{
    return Segment(at(points, line.getStartPoint()), at(points, line.getEndPoint()));
}

// The fourth segment returns to the first point, so the path is closed.
Path quadPath(const TnGeo::TiQuadElement& quad, const TnGeo::PointTable& points)
{
    const Point2d p1 = at(points, quad.getPoint1());
    const Point2d p2 = at(points, quad.getPoint2());
    const Point2d p3 = at(points, quad.getPoint3());
    const Point2d p4 = at(points, quad.getPoint4());
    return Path { Segment(p1, p2), Segment(p2, p3), Segment(p3, p4), Segment(p4, p1) };
}

// The comparison is exact, without a tolerance. In a 4 by 4 matrix stored as 16 values the
// diagonal sits at 0, 5, 10 and 15, the multiples of 5.
bool isIdentity(const TnGeo::TcMatrix& m)
{
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) {
            return false;
        }
    }
    return true;
}

// Bend layers depend on the line type alone. Unknown types, negative ones included, are put on the
// solid layer 33.
std::int32_t bendLayer(std::int32_t lineType)
{
    switch (lineType) {
    case 1:
        return 34;
    case 2:
        return 35;
    case 3:
        return 36;
    default:
        return 33;
    }
}

// Changes only a to z, independently of the locale, and leaves every other byte as it is.
char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Both arguments must be valid indexes: at() throws std::out_of_range, also for negative values,
// which become huge when converted. Colour 2 with line type 1 gives "Red Dashed".
std::string layerName(int color, int lineType)
{
    return std::string(colorNames.at(static_cast<std::size_t>(color))) + ' '
        + lineTypeNames.at(static_cast<std::size_t>(lineType));
}

// Each line type takes a block of eight layers. Red dashed, colour 2 and type 1, is 8 + 8 = 16.
// Values above the range go to the default layer 0, while negative ones count as black or solid.
std::int32_t elementLayer(std::int32_t color, std::int32_t lineType)
{
    if (color > 7 || lineType > 3) {
        return 0;
    }
    const std::size_t c = color < 0 ? 0 : static_cast<std::size_t>(color);
    const std::int32_t t = lineType < 0 ? 0 : lineType;
    return colorBases[c] + 8 * t;
}

std::optional<std::shared_ptr<GeoLocal>> readGeo(std::string text)
{
    std::istringstream in(std::move(text));
    try {
        std::shared_ptr<const TnGeo::TiGeoFile> file = TnGeo::readGeoFile(in);
        return std::make_shared<GeoLocal>(GeoLocal { std::move(file) });
    } catch (const TnGeo::TcReadException&) {
        // Only a read error of the GEO parser is turned into an empty result; other exceptions
        // reach the caller.
        return std::nullopt;
    }
}

std::string writeGeo(const std::shared_ptr<GeoLocal>& geo)
{
    if (!geo || !geo->geoFile) {
        return {};
    }
    std::ostringstream out;
    TnGeo::writeGeoFile(*geo->geoFile, out, false);
    return std::move(out).str();
}

// Draws a text element as strokes, line by line, each stroke segment becoming a path of its own.
// An unknown anchor point gives an empty result, the same as a text without drawable signs.
std::vector<Path> textPaths(const TnGeo::TiTextElement& text, const TnGeo::PointTable& points)
{
    std::vector<Path> result;
    const auto origin = points.find(text.getPoint());
    if (origin == points.end()) {
        return result;
    }
    const double x = origin->second.x;
    const double y = origin->second.y;
    const double h = text.getHeight();
    const double s = text.getLineSpacing();
    const double a = text.getAngle() * 0.017453292519943295;
    const double c = std::cos(a);
    const double n = std::sin(a);
    const auto& lines = text.getLines();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Distance of line k from the first one. With height 5 and spacing 2 the second line lies
        // 7 further on. A skipped line still counts in k, so those after it keep their place.
        const double shift = static_cast<double>(k) * (h + s);
        std::string drawable = lines[k];
        for (char& ch : drawable) {
            ch = asciiUpper(ch);
            // Signs without a glyph are replaced one for one by blanks, so the string keeps its
            // length and the remaining signs can still be drawn.
            if (toGlyph(ch) == Glyph::none) {
                ch = ' ';
            }
        }
        const Path strokes = textContours(drawable, h);
        if (strokes.empty()) {
            // One line the font cannot draw (empty, or only signs such as "%") must not cost the drawing.
            SPDLOG_WARN("Skipping GEO text line {} that the stroke font cannot draw", k + 1);
            continue;
        }
        CoordinateSystem2d frame;
        // Moves the origin at right angles to the writing direction. At angle 0 the shift of 7
        // goes straight down to y - 7; at 90 degrees it goes to x + 7.
        frame.origin = Vector2d { x + shift * n, y - shift * c };
        frame.rotationMatrix(0, 0) = c;
        frame.rotationMatrix(1, 0) = n;
        frame.rotationMatrix(0, 1) = -n;
        frame.rotationMatrix(1, 1) = c;
        for (const Segment& segment : strokes) {
            result.push_back(Path { nkgeo::d2::transform(segment, frame) });
        }
    }
    return result;
}

// Appends the paths of one element to `out`. A layer of -1 means that colour and line type decide.
// True with nothing appended is normal for kinds that are not drawn; false means a missing point,
// an unusable value or an unknown kind and ends the import.
bool handleElement(const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points,
    std::int32_t layer, LayeredPaths& out)
{
    const TnGeo::TiElement& e = *element;
    const auto target = static_cast<std::uint32_t>(layer == -1 ? elementLayer(e.getColor(), e.getLineType()) : layer);
    if (const auto* circle = dynamic_cast<const TnGeo::TiCircleElement*>(&e)) {
        if (!points.contains(circle->getCenterPoint()) || circle->getRadius() < 1e-4) {
            return false;
        }
        const Point2d centre = at(points, circle->getCenterPoint());
        // A full circle is an arc whose start and end are the same point, here the lowest one. A
        // circle around (10, 10) with radius 4 starts at (10, 6).
        const Point2d start { centre.x(), centre.y() - circle->getRadius() };
        out.emplace_back(target, Path { Segment(start, start, centre, Segment::Type::arcCcw) });
        return true;
    }
    if (dynamic_cast<const TnGeo::TiArrowElement*>(&e) || dynamic_cast<const TnGeo::TiPointElement*>(&e)) {
        return true;
    }
    if (const auto* quad = dynamic_cast<const TnGeo::TiQuadElement*>(&e)) {
        if (!hasAll(points, { quad->getPoint1(), quad->getPoint2(), quad->getPoint3(), quad->getPoint4() })) {
            return false;
        }
        out.emplace_back(target, quadPath(*quad, points));
        return true;
    }
    if (const auto* line = dynamic_cast<const TnGeo::TiLineSegment*>(&e)) {
        if (!hasAll(points, { line->getStartPoint(), line->getEndPoint() })) {
            return false;
        }
        out.emplace_back(target, Path { lineSegment(*line, points) });
        return true;
    }
    if (const auto* text = dynamic_cast<const TnGeo::TiTextElement*>(&e)) {
        // textPaths would return an empty list for a missing anchor, which looks like a text with
        // nothing to draw. The test here turns that case into a failure.
        if (!points.contains(text->getPoint())) {
            return false;
        }
        for (Path& path : textPaths(*text, points)) {
            out.emplace_back(target, std::move(path));
        }
        return true;
    }
    if (const auto* arc = dynamic_cast<const TnGeo::TiArcSegment*>(&e)) {
        if (!hasAll(points, { arc->getStartPoint(), arc->getEndPoint(), arc->getCenterPoint() })) {
            return false;
        }
        if (arc->getDirection() != 1 && arc->getDirection() != -1) {
            return false;
        }
        out.emplace_back(target, Path { arcSegment(*arc, points) });
        return true;
    }
    if (dynamic_cast<const TnGeo::TiConstructionLineElement*>(&e)) {
        return true;
    }
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::concreteTypeName(e));
    return false;
}

// Converts a single element without choosing a layer. Unlike handleElement it does not test the
// point numbers first: for circles, quads, lines and arcs a number missing from the table throws
// std::out_of_range.
ElementGeometry transform(const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points)
{
    const TnGeo::TiElement& e = *element;
    if (const auto* circle = dynamic_cast<const TnGeo::TiCircleElement*>(&e)) {
        const Point2d centre = at(points, circle->getCenterPoint());
        const Point2d start { centre.x() + circle->getRadius(), centre.y() };
        return Segment(start, start, centre, Segment::Type::arcCcw);
    }
    if (dynamic_cast<const TnGeo::TiArrowElement*>(&e) || dynamic_cast<const TnGeo::TiPointElement*>(&e)) {
        return std::monostate {};
    }
    if (const auto* quad = dynamic_cast<const TnGeo::TiQuadElement*>(&e)) {
        return quadPath(*quad, points);
    }
    if (const auto* line = dynamic_cast<const TnGeo::TiLineSegment*>(&e)) {
        return lineSegment(*line, points);
    }
    if (const auto* text = dynamic_cast<const TnGeo::TiTextElement*>(&e)) {
        return textPaths(*text, points);
    }
    if (const auto* arc = dynamic_cast<const TnGeo::TiArcSegment*>(&e)) {
        return arcSegment(*arc, points);
    }
    SPDLOG_ERROR("Unhandled type \"{}\"", detail::elementInterfaceName());
    return std::monostate {};
}

// Needs a set handle with a set file, since neither is tested. No partly filled result is
// returned: paths are collected first, and the layers are built only after every element has been
// accepted.
std::optional<Layered> geoToLayered(const std::shared_ptr<GeoLocal>& geo)
{
    nkcore::DeadlineCheck deadline { 256 };
    LayeredPaths paths;
    for (const auto& part : geo->geoFile->getParts()) {
        // The points are used just as they stand in the table, so a part that would have to be
        // moved or turned is refused.
        if (!isIdentity(part->getMatrix())) {
            return std::nullopt;
        }
        const TnGeo::PointTable& points = part->getPoints();
        for (const auto& element : part->getElements()) {
            deadline();
            if (!handleElement(element, points, -1, paths)) {
                return std::nullopt;
            }
        }
        for (const auto& contour : part->getContours()) {
            // Elements of open contours, type 25, are put on the Magenta Solid layer whatever
            // their own colour. Those of other contours keep the layer of their colour and line
            // type.
            const std::int32_t layer = contour->getType() == 25 ? magentaSolidLayer : -1;
            for (const auto& element : contour->getElements()) {
                deadline();
                if (!handleElement(element, points, layer, paths)) {
                    return std::nullopt;
                }
            }
        }
        for (const auto& bending : part->getBendings()) {
            for (const auto& element : bending->getElements()) {
                deadline();
                if (!handleElement(element, points, bendLayer(element->getLineType()), paths)) {
                    return std::nullopt;
                }
            }
        }
    }
    // The file's numbers are finite, but arcs and texts computed from huge ones need not be.
    if (!std::all_of(paths.begin(), paths.end(), [](const auto& entry) { return finitePath(entry.second); })) {
        spdlog::error("GEO import refused: the drawing gives coordinates that are not finite");
        return std::nullopt;
    }
    Layered layered;
    // The direct index writes below need at least 37 entries, up to layer 36.
    layered.layers.resize(geoLayerCount);
    layered.layers[0] = Layer { "Default", 0 };
    layered.layers[33] = Layer { "Bend Solid", 33 };
    layered.layers[34] = Layer { "Bend Dashed", 34 };
    layered.layers[35] = Layer { "Bend Dotted", 35 };
    layered.layers[36] = Layer { "Bend Dash-Dot", 36 };
    for (int t = 0; t < 4; ++t) {
        for (int c = 0; c < 8; ++c) {
            // The loops cover layers 1 to 32 exactly once, from black solid at 1 to red dash-dot
            // at 8 + 24 = 32.
            const std::int32_t number = elementLayer(c, t);
            layered.layers[static_cast<std::size_t>(number)] = Layer { layerName(c, t), number };
        }
    }
    layered.layeredPaths = std::move(paths);
    layered.rebuildDescriptors();
    return layered;
}

} // namespace nkgeo::d2
