#pragma once
// The records of a scene: header, style, manufacturing data, texts and groups.

#include <nkcore/nkenum/nkenum.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d2/path.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nkgeo::d2 {

namespace scene {

// 0 to 15 are colours (7 draws no outline), 16 to 23 name the role of a line in a flat part.
enum class Color : std::int32_t {
    black,
    white,
    green,
    yellow,
    cyan,
    blue,
    magenta,
    none,
    red,
    lightgrey,
    lime,
    turquoise,
    violet,
    saddlebrown,
    darkorange,
    sienna,
    closedContour,
    closedInnerContour,
    closedOuterContour,
    openContour,
    engraving,
    bendLine,
    bendLineUp,
    bendLineDown
};

inline constexpr nkenum::Entry<Color> colorNames[] = {
    { Color::black, "black" },
    { Color::white, "white" },
    { Color::green, "green" },
    { Color::yellow, "yellow" },
    { Color::cyan, "cyan" },
    { Color::blue, "blue" },
    { Color::magenta, "magenta" },
    { Color::none, "none" },
    { Color::red, "red" },
    { Color::lightgrey, "lightgrey" },
    { Color::lime, "lime" },
    { Color::turquoise, "turquoise" },
    { Color::violet, "violet" },
    { Color::saddlebrown, "saddlebrown" },
    { Color::darkorange, "darkorange" },
    { Color::sienna, "sienna" },
    { Color::closedContour, "closedContour" },
    { Color::closedInnerContour, "closedInnerContour" },
    { Color::closedOuterContour, "closedOuterContour" },
    { Color::openContour, "openContour" },
    { Color::engraving, "engraving" },
    { Color::bendLine, "bendLine" },
    { Color::bendLineUp, "bendLineUp" },
    { Color::bendLineDown, "bendLineDown" },
};
constexpr std::span<const nkenum::Entry<Color>> enumEntries(Color)
{
    return colorNames;
}
constexpr std::string_view toString(Color v)
{
    return nkenum::nameIn(enumEntries(v), v);
}

enum class StrokeStyle : std::int32_t { continuous, dashed };
inline constexpr nkenum::Entry<StrokeStyle> strokeStyleNames[]
    = { { StrokeStyle::continuous, "continuous" }, { StrokeStyle::dashed, "dashed" } };
constexpr std::span<const nkenum::Entry<StrokeStyle>> enumEntries(StrokeStyle)
{
    return strokeStyleNames;
}
constexpr std::string_view toString(StrokeStyle v)
{
    return nkenum::nameIn(enumEntries(v), v);
}

struct SceneData {
    std::string material;
    double thickness = 0.0;
    std::string identifier;
    std::string comment;
    std::string globalMaterial;

    friend bool operator==(const SceneData&, const SceneData&) = default;
};

struct Style {
    Color strokeColor = Color::black;
    StrokeStyle strokeStyle = StrokeStyle::continuous;
    double strokeWidth = 1.0;
    Vector4d fillColor { 0.75, 0.75, 0.75, 1.0 };
    double fontSize = 16.0;
    std::string fontFamily = "sans-serif";

    friend bool operator==(const Style&, const Style&) = default;
};

struct ObjectData {
    double zValue = 0.0;
    double bendAngle = 0.0;
    double innerRadius = 0.0;
    std::string upperDieGroup;
    std::string lowerDieGroup;
    double sharpDeduction = 0.0;

    friend bool operator==(const ObjectData&, const ObjectData&) = default;
};

} // namespace scene

// A line of text placed in the plane: its frame has origin `position` and maps x to `direction`, y to `up`.
struct Text {
    std::string text;
    Point2d position;
    Vector2d direction { 1.0, 0.0 };
    Vector2d up { 0.0, 1.0 };

    // The corners p, p + w d, p + w d + h u, p + h u with h = size * factor and w = 0.75 * bytes * h.
    std::array<Point2d, 4> outline(double size, double factor) const;
    Path outlinePath(double size, double factor) const;
    Box2d boundingBox(double size, double factor) const;

    friend bool operator==(const Text&, const Text&) = default;
};

// The height factor of texts in scenes: height = fontSize * 0.11.
inline constexpr double sceneTextHeightFactor = 0.11;

using GroupElement = std::variant<Text, Point2d, Segment, Path, Polygon, InnerOuterPolygon>;

// Elements drawn as one object: they share the group object's style, data and id. Groups do not nest.
struct Group {
    std::vector<GroupElement> elements;

    friend bool operator==(const Group&, const Group&) = default;
};

} // namespace nkgeo::d2
