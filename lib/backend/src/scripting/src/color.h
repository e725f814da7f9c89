#pragma once
// Stroke colours of scene drawing: plain colours and the colours of contour and bend-line kinds.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::backend {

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
    bendLineDown,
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
constexpr std::string_view toString(Color value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::backend
