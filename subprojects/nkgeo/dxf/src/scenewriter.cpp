/*
 * Translates a scene into the groups of a DXF document. build resets the document, adds the fixed
 * tables and visits the scene's objects; each geometry is broken down until it reaches
 * writeSegments, which alone appends entities. Bend lines also carry extended data built by
 * bendDataLines, whose application name is registered once per document. Texts and points are not
 * written and turn the result false, but the remaining objects are still written.
 */
#include <nkgeo/d2/dxf/scenewriter.h>

#include <fmt/format.h>

#include <cmath>
#include <type_traits>

namespace nkgeo::d2::dxf {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double radiansToDegrees = 180.0 / pi;
const std::string bendApplication = "TC_BEND_DATA";

// Each name returned here needs an entry in the layer table that standardTables builds. Bend lines
// share GREEN with plain green.
std::string layerNameByColor(scene::Color color)
{
    using scene::Color;
    switch (color) {
    case Color::green:
    case Color::bendLine:
    case Color::bendLineUp:
    case Color::bendLineDown:
        return "GREEN";
    case Color::yellow:
    case Color::engraving:
        return "YELLOW";
    case Color::cyan:
        return "CYAN";
    case Color::blue:
        return "BLUE";
    case Color::magenta:
        return "MAGENTA";
    default:
        return "WHITE";
    }
}

// Both names are defined in the LTYPE table of standardTables.
std::string lineTypeByStrokeStyle(scene::StrokeStyle style)
{
    return style == scene::StrokeStyle::dashed ? "HIDDEN" : "CONTINUOUS";
}

std::string fixed(double value)
{
    return fmt::format("{:.6f}", value);
}

// Six significant digits in general notation, as printf's %g writes them.
std::string general(double value)
{
    return fmt::format("{:g}", value);
}

// In degrees from -180 to 180, as atan2 gives it; negative angles are written unchanged.
double angleOf(const Point2d& p, const Point2d& centre)
{
    return std::atan2(p.y() - centre.y(), p.x() - centre.x()) * radiansToDegrees;
}

} // namespace

std::map<TableName, std::vector<GroupVector>> standardTables()
{
    std::map<TableName, std::vector<GroupVector>> tables;
    // For HIDDEN the groups depend on each other: 73 counts the 49 groups that follow, and 40 is
    // their total length, 0.25 + 0.125 = 0.375. A negative 49 is a gap.
    tables[TableName::LTYPE] = {
        { { 2, std::string("CONTINUOUS") }, { 70, 0 }, { 3, std::string("Solid line") }, { 72, 65 }, { 73, 0 },
            { 40, 0.0 } },
        { { 2, std::string("HIDDEN") }, { 70, 0 }, { 3, std::string(" _ _ _ _ _ _ _ _ _ _ _") }, { 72, 65 }, { 73, 2 },
            { 40, 0.375 }, { 49, 0.25 }, { 49, -0.125 } },
    };
    const std::pair<const char*, std::int32_t> layers[] = { { "BLACK", 1 }, { "YELLOW", 2 }, { "GREEN", 3 },
        { "CYAN", 4 }, { "BLUE", 5 }, { "MAGENTA", 6 }, { "WHITE", 7 } };
    auto& layerEntries = tables[TableName::LAYER];
    for (const auto& [name, colour] : layers) {
        layerEntries.push_back(
            { { 2, std::string(name) }, { 70, 0 }, { 62, colour }, { 6, std::string("CONTINUOUS") } });
    }
    return tables;
}

// Angles are in radians, and the sign of the bend angle carries through to the angle and preangle
// lines. writeSegments calls this only for a bend angle that is neither zero nor NaN.
std::vector<std::string> bendDataLines(const scene::ObjectData& data, const scene::SceneData& sceneData)
{
    const double a = data.bendAngle;
    const double t = sceneData.thickness;
    const std::string material = sceneData.material == "1.0038" ? "St37" : sceneData.material;
    const double h = a * (1 / pi);
    // Converts the bend angle to the opening left between the flanges: pi/2 gives 90, pi/4 gives
    // 135, and -pi/2 gives -90.
    const double opening = a >= 0 ? (1 - h) * 180 : (h + 1) * -180;
    // A bend within pi/6 (30 degrees) of a full fold in either direction is a hem: 3.0 differs
    // from pi by about 0.14 and counts, 2.0 does not.
    const bool hem = std::fabs(a + pi) < 0.5235987755982988 || std::fabs(a - pi) < 0.5235987755982988;
    // Ten times the thickness, with at least two characters: 1.5 gives "15", 0.5 gives "05", 1.25
    // gives "12.5". With material "1.0038" and thickness 1.5 the first line ends in "St37-15".
    std::string thicknessCode = general(10 * t);
    if (thicknessCode.size() < 2) {
        thicknessCode.insert(0, 2 - thicknessCode.size(), '0');
    }
    std::string angle = fixed(opening);
    // For a zero opening the sign of the text is taken from the bend direction rather than from
    // the sign of a floating-point zero.
    if (opening == 0.0) {
        angle = a >= 0 ? "0.000000" : "-0.000000";
    }
    std::string preangle = "0.000000";
    if (hem) {
        preangle = a >= 0 ? "30.000000" : "-30.000000";
    }
    return {
        "TC_MATERIAL: " + material + "-" + thicknessCode,
        "TC_THICKNESS: " + fixed(t),
        std::string("TC_BEND_PROCESS: ") + (hem ? "HEM" : "NORMAL"),
        std::string("TC_BEND_METHOD: ") + (hem ? "0" : "2"),
        "TC_BEND_ANGLE: " + angle,
        "TC_BEND_PREANGLE: " + preangle,
        "TC_BEND_RADIUS: " + fixed(data.innerRadius),
        "TC_BEND_FACTOR: " + fixed(data.sharpDeduction),
        "TC_BEND_PISTON_ID: " + data.upperDieGroup,
        "TC_BEND_DIE_ID: " + data.lowerDieGroup,
    };
}

bool SceneWriter::build()
{
    document.headerVariables.clear();
    document.tables.clear();
    document.entities.clear();
    // Has to be cleared together with the tables: a name left over from an earlier build would
    // keep the new APPID table without its entry.
    registeredApplications.clear();
    document.tables = standardTables();
    bool result = true;
    writeObjects(result);
    return result;
}

void SceneWriter::writeObjects(bool& result)
{
    // The scene's object order: ascending zValue, then id, then kind.
    scene.visitObjects([this, &result](const auto& object) {
        using T = std::decay_t<decltype(object.geometry)>;
        if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, Point2d>) {
            // Noted without stopping the visit, so one text does not cost the objects after it.
            result = false;
        } else if constexpr (std::is_same_v<T, Segment>) {
            writeSegment(object.geometry, object.style, object.objectData);
        } else if constexpr (std::is_same_v<T, Path>) {
            writeSegments(object.geometry, object.style, object.objectData);
        } else if constexpr (std::is_same_v<T, Polygon>) {
            writePolygon(object.geometry, object.style, object.objectData);
        } else if constexpr (std::is_same_v<T, InnerOuterPolygon>) {
            writeInnerOuterPolygon(object.geometry, object.style, object.objectData);
        } else {
            if (!writeGroup(object.geometry, object.style, object.objectData)) {
                result = false;
            }
        }
    });
}

// Writes one entity per segment. Style and bend data are worked out once and repeated on each of
// them.
bool SceneWriter::writeSegments(
    const std::vector<Segment>& segments, const scene::Style& style, const scene::ObjectData& data)
{
    GroupVector extended;
    if (data.bendAngle != 0.0 && !std::isnan(data.bendAngle)) {
        extended.push_back({ 1001, bendApplication });
        for (auto& text : bendDataLines(data, scene.sceneData)) {
            extended.push_back({ 1000, std::move(text) });
        }
    }
    const std::string lineType = lineTypeByStrokeStyle(style.strokeStyle);
    const std::string layer = layerNameByColor(style.strokeColor);
    for (const auto& s : segments) {
        GroupVector e;
        const double dx = s.to.x() - s.from.x();
        const double dy = s.to.y() - s.from.y();
        const bool arc = s.type == Segment::Type::arcCcw || s.type == Segment::Type::arcCw;
        if (!arc) {
            // Every entity starts with its code 0 group, as the DXF format requires.
            e = { { 0, std::string("LINE") }, { 6, lineType }, { 8, layer }, { 10, s.from.x() }, { 20, s.from.y() },
                { 30, 0.0 }, { 11, s.to.x() }, { 21, s.to.y() }, { 31, 0.0 } };
        } else if (dx * dx + dy * dy < 1e-8) {
            // An arc whose ends lie less than 1e-4 apart is a full circle: a gap of 0.00005
            // squares to 2.5e-9, below 1e-8. As an ARC its two angles would nearly coincide and
            // lose the full turn.
            e = { { 0, std::string("CIRCLE") }, { 6, lineType }, { 8, layer }, { 10, s.center.x() },
                { 20, s.center.y() }, { 30, 0.0 }, { 40, s.radius } };
        } else {
            const double fromAngle = angleOf(s.from, s.center);
            const double toAngle = angleOf(s.to, s.center);
            // A DXF ARC runs counter-clockwise from 50 to 51, so a clockwise arc is written with
            // its ends swapped: from 90 to 0 degrees becomes 50 = 0, 51 = 90.
            const bool ccw = s.type == Segment::Type::arcCcw;
            e = { { 0, std::string("ARC") }, { 6, lineType }, { 8, layer }, { 10, s.center.x() }, { 20, s.center.y() },
                { 30, 0.0 }, { 40, s.radius }, { 50, ccw ? fromAngle : toAngle }, { 51, ccw ? toAngle : fromAngle } };
        }
        // Extended data (codes 1000 and up) belongs at the end of an entity, after its ordinary
        // groups.
        e.insert(e.end(), extended.begin(), extended.end());
        document.entities.push_back(std::move(e));
    }
    // DXF expects an application named by a 1001 group to be listed in the APPID table; the set
    // keeps it to one entry however many bend lines follow.
    if (!extended.empty() && !registeredApplications.count(bendApplication)) {
        document.tables[TableName::APPID].push_back({ { 2, bendApplication }, { 70, 0 } });
        registeredApplications.insert(bendApplication);
    }
    return true;
}

bool SceneWriter::writeSegment(const Segment& segment, const scene::Style& style, const scene::ObjectData& data)
{
    return writeSegments({ segment }, style, data);
}

bool SceneWriter::writePolygon(const Polygon& polygon, const scene::Style& style, const scene::ObjectData& data)
{
    return writeSegments(polygon.segments, style, data);
}

bool SceneWriter::writeInnerOuterPolygon(
    const InnerOuterPolygon& polygon, const scene::Style& style, const scene::ObjectData& data)
{
    writeSegments(polygon.outerPolygon.segments, style, data);
    // Inner contours are never bend lines.
    const scene::ObjectData plain { 0.0, 0.0, 0.0, {}, {}, 0.0 };
    for (const auto& inner : polygon.innerPolygons) {
        // The zero bend angle in `plain` is what makes writeSegments leave out the extended data.
        writeSegments(inner.segments, style, plain);
    }
    return true;
}

// The group's style and data apply to all its elements. The first text or point ends the group
// with false; elements written before it stay in the document.
bool SceneWriter::writeGroup(const d2::Group& group, const scene::Style& style, const scene::ObjectData& data)
{
    for (const auto& element : group.elements) {
        const bool written = std::visit(
            [&](const auto& geometry) {
                using T = std::decay_t<decltype(geometry)>;
                if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, Point2d>) {
                    return false;
                } else if constexpr (std::is_same_v<T, Segment>) {
                    return writeSegment(geometry, style, data);
                } else if constexpr (std::is_same_v<T, Path>) {
                    return writeSegments(geometry, style, data);
                } else if constexpr (std::is_same_v<T, Polygon>) {
                    return writePolygon(geometry, style, data);
                } else {
                    return writeInnerOuterPolygon(geometry, style, data);
                }
            },
            element);
        if (!written) {
            return false;
        }
    }
    return true;
}

} // namespace nkgeo::d2::dxf
