/*
 * Writes a scene as an SVG document. createSvg settles the bounds, the canvas and the scale,
 * optionally shifts the scene to the centre, and then visits the objects, passing each one's
 * geometry and style to an ElementWriter. The element functions append to the string in one shared
 * Context, which also maps scene coordinates to the canvas and turns the y axis over. Positions
 * and arc radii are scaled, whereas stroke widths, font sizes and point radii are written as
 * given, in canvas units. The bounds must be widened before the scale is computed, and the shift
 * depends on that scale.
 */
#include <nkgeo/d2/scenetransform.h>
#include <nkgeo/d2/svg/svgrenderer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <variant>

namespace nkgeo::d2::svg {

namespace {

// A drawing whose bounds are flat in one direction still needs a scale in
// that direction; this is the least extent it is given.
constexpr double minimalExtent = 1e-3;

// Fixed point with two decimals, written straight into the document.
void appendNumber(std::string& out, double value)
{
    // The largest double has 309 integer digits.
    char buf[320];
    // A sign, 309 digits, the point and two decimals make 313 characters, so the buffer suffices.
    // to_chars ignores the locale, which keeps the decimal separator a point as SVG needs.
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    out.append(buf, result.ptr);
}

// Maps by scale alone, with no offset in x; any shift has to be in the scene coordinates already.
struct Context {
    Box2d canvas;
    double scale = 1.0;
    std::string out;

    double mapX(double x) const { return scale * x; }
    // SVG's y axis points down, so y is mirrored within the canvas: for a canvas from 0 to 100 and
    // scale 2, y = 10 becomes 100 - 20 = 80.
    double mapY(double y) const { return (canvas.lower.y() + canvas.upper.y()) - scale * y; }
    void point(const Point2d& p)
    {
        appendNumber(out, mapX(p.x()));
        out += ',';
        appendNumber(out, mapY(p.y()));
    }
};

// Serves both element text and quoted attribute values, hence the quotes are replaced too.
void escaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}

// Draws from the current pen position, so the caller must have moved to arc.from first.
void arcCommand(Context& ctx, const Segment& arc)
{
    const double r = ctx.scale * arc.radius;
    ctx.out += "A ";
    appendNumber(ctx.out, r);
    ctx.out += ' ';
    appendNumber(ctx.out, r);
    ctx.out += " 0 ";
    // The large-arc flag: two ends and a radius fit both a short and a long arc, and this picks
    // the long one above half a turn.
    ctx.out += std::abs(arc.sweepAngle()) <= std::numbers::pi ? '0' : '1';
    ctx.out += ' ';
    // The sweep flag: mapY mirrors the drawing along with the axis, so a counter-clockwise arc
    // still looks counter-clockwise on screen, which SVG calls 0.
    ctx.out += arc.type == Segment::Type::arcCcw ? '0' : '1';
    ctx.out += ' ';
    ctx.point(arc.to);
    ctx.out += ' ';
}

void segmentCommand(Context& ctx, const Segment& s)
{
    if (!s.isArc()) {
        ctx.out += "L ";
        ctx.point(s.to);
        ctx.out += ' ';
        return;
    }
    // Ends closer than 1e-4 count as the same point. From (2, 0) round (1, 0), the opposite point
    // is (0, 0).
    if (squaredDistance(s.from, s.to) < 1e-8) {
        // One arc command cannot draw a full circle: two halves through the opposite point.
        const Point2d opposite = s.center + (s.center - s.from);
        arcCommand(ctx, Segment(s.from, opposite, s.center, s.type));
        arcCommand(ctx, Segment(opposite, s.to, s.center, s.type));
        return;
    }
    arcCommand(ctx, s);
}

// Writes the start of the first segment and after that just the end points, so the segments have
// to join end to end. An empty chain adds nothing.
void pathData(Context& ctx, std::span<const Segment> chain)
{
    if (chain.empty()) {
        return;
    }
    ctx.out += "M ";
    ctx.point(chain.front().from);
    ctx.out += ' ';
    for (const auto& s : chain) {
        segmentCommand(ctx, s);
    }
}

void stroke(Context& ctx, const scene::Style& style)
{
    ctx.out += "stroke=\"";
    ctx.out += colorName(style.strokeColor);
    ctx.out += "\" stroke-width=\"";
    appendNumber(ctx.out, style.strokeWidth);
    ctx.out += '"';
    if (style.strokeStyle == scene::StrokeStyle::dashed) {
        ctx.out += " stroke-dasharray=\"10,3\"";
    }
}

// Gives none for a transparent or NaN alpha, a hex colour for full alpha and rgba with percentages
// for the rest.
std::string fill(const Vector4d& c)
{
    const double a = c.entries[3];
    if (a == 0.0 || std::isnan(a)) {
        return "none";
    }
    if (a == 1.0) {
        std::string hex = "#";
        for (int i = 0; i < 3; ++i) {
            // Components run from 0 to 1: 0.5 gives 128 and \"80\", while 1.0 gives 256 and is
            // clamped to 255. Clamping and the NaN test come before the cast, because converting
            // such a double to int is undefined.
            const double scaled = std::trunc(c.entries[static_cast<std::size_t>(i)] * 256.0);
            const int v = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0, 255.0));
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02x", v);
            hex += buf;
        }
        return hex;
    }
    return "rgba(" + number(100.0 * c.entries[0]) + "%," + number(100.0 * c.entries[1]) + "%,"
        + number(100.0 * c.entries[2]) + "%," + number(a) + ")";
}

void pathElement(Context& ctx, std::span<const Segment> chain, const scene::Style& style)
{
    ctx.out += "<path d=\"";
    pathData(ctx, chain);
    ctx.out += "\" ";
    stroke(ctx, style);
    ctx.out += " fill=\"none\" />\n";
}

void polygonElement(Context& ctx, const Polygon& polygon, const scene::Style& style)
{
    ctx.out += "<path d=\"";
    pathData(ctx, polygon.segments);
    ctx.out += " Z\" ";
    stroke(ctx, style);
    ctx.out += " fill=\"" + fill(style.fillColor) + "\" fill-rule=\"evenodd\" />\n";
}

// The outer and inner rings share one path element so that the even-odd rule leaves the inner ones
// unfilled, whichever way they run.
void regionElement(Context& ctx, const InnerOuterPolygon& region, const scene::Style& style)
{
    ctx.out += "<path d=\"";
    pathData(ctx, region.outerPolygon.segments);
    ctx.out += " Z ";
    for (const auto& inner : region.innerPolygons) {
        pathData(ctx, inner.segments);
        ctx.out += " Z ";
    }
    ctx.out += "\" ";
    stroke(ctx, style);
    ctx.out += " fill=\"" + fill(style.fillColor) + "\" fill-rule=\"evenodd\" />\n";
}

// A dot of twice the stroke width in radius, filled with the stroke colour and without an outline;
// width 1.5 gives a radius of 3.
void pointElement(Context& ctx, const Point2d& p, const scene::Style& style)
{
    const std::string name = colorName(style.strokeColor);
    ctx.out += "<circle cx=\"" + number(ctx.mapX(p.x())) + "\" cy=\"" + number(ctx.mapY(p.y())) + "\" r=\""
        + number(2.0 * style.strokeWidth) + "\" stroke-width=\"0\" fill=\"" + name + "\" />\n";
}

void textElement(Context& ctx, const Text& t, const scene::Style& style)
{
    const std::string name = colorName(style.strokeColor);
    const double x = ctx.mapX(t.position.x());
    const double yb = ctx.mapY(t.position.y());
    // Whole degrees, rounded down: 30.7 becomes 30 and -30.7 becomes -31.
    const double degrees = std::floor(57.29577951308232 * std::atan2(t.direction.y(), t.direction.x()));
    // SVG places text by its baseline, so one font size is added to let the text hang below the
    // mapped position.
    ctx.out += "<text x=\"" + number(x) + "\" y=\"" + number(yb + style.fontSize) + "\"";
    if (std::abs(degrees) > 1e-4) {
        // The angle is negated because y points down here. The turn is about the mapped position,
        // not the baseline, so the offset by the font size turns with the text.
        ctx.out += " transform=\"rotate(" + number(-degrees) + "," + number(x) + "," + number(yb) + ")\"";
    }
    ctx.out += " stroke=\"" + name + "\" stroke-width=\"" + number(style.strokeWidth) + "\" fill=\"" + name
        + "\" font-size=\"" + number(style.fontSize) + "px\" font-family=\"";
    escaped(ctx.out, style.fontFamily);
    ctx.out += "\">";
    escaped(ctx.out, t.text);
    ctx.out += "</text>\n";
}

// Visitor for the geometry variants: std::visit needs a matching call for every type a group
// element can hold, so a new geometry type needs an overload here.
struct ElementWriter {
    Context& ctx;
    const scene::Style& style;

    void operator()(const Text& t) const { textElement(ctx, t, style); }
    void operator()(const Point2d& p) const { pointElement(ctx, p, style); }
    void operator()(const Segment& s) const { pathElement(ctx, std::span<const Segment>(&s, 1), style); }
    void operator()(const Path& p) const { pathElement(ctx, p, style); }
    void operator()(const Polygon& p) const { polygonElement(ctx, p, style); }
    void operator()(const InnerOuterPolygon& p) const { regionElement(ctx, p, style); }
    // Recurses into nested groups; all members are drawn with the style of the object that holds
    // the group.
    void operator()(const Group& g) const
    {
        for (const auto& element : g.elements) {
            std::visit(*this, element);
        }
    }
};

// Writes just the opening tag; the caller adds the closing one. The viewBox starts at the canvas's
// lower corner, matching the coordinates that Context produces.
void header(std::string& out, const Box2d& canvas)
{
    const double w = canvas.upper.x() - canvas.lower.x();
    const double h = canvas.upper.y() - canvas.lower.y();
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + number(w)
        + "\" height=\"" + number(h) + "\" viewBox=\"" + number(canvas.lower.x()) + " " + number(canvas.lower.y()) + " "
        + number(w) + " " + number(h) + "\">\n";
}

double largestStrokeWidth(const Scene& scene)
{
    double m = 0.0;
    scene.visitObjects([&](const auto& object) { m = std::max(m, object.style.strokeWidth); });
    return m;
}

// A flat extent gets the least extent and half the widest stroke on either side,
// so that scaling stays finite and the one line it holds stays visible.
void widenFlat(Box2d& box, double margin)
{
    for (std::size_t i = 0; i < 2; ++i) {
        if (box.upper.entries[i] - box.lower.entries[i] < minimalExtent) {
            // For a horizontal line at y = 5 and a widest stroke of 2, the y range becomes 4 to 6.
            // With a stroke width of 0 it grows by 0.0005 on either side.
            const double grow = std::max(minimalExtent, margin) / 2.0;
            box.lower.entries[i] -= grow;
            box.upper.entries[i] += grow;
        }
    }
}

} // namespace

std::string number(double value)
{
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string colorName(scene::Color color)
{
    using scene::Color;
    const auto v = static_cast<std::int32_t>(color);
    // Values from 0 to sienna carry their own names. What is left is a drawing role with a fixed
    // colour, or an unknown value, which gives an empty string.
    if (v >= 0 && v <= static_cast<std::int32_t>(Color::sienna)) {
        return std::string(toString(color));
    }
    switch (color) {
    case Color::closedContour:
    case Color::closedInnerContour:
    case Color::closedOuterContour:
    case Color::openContour:
        return "black";
    case Color::engraving:
        return "yellow";
    case Color::bendLine:
    case Color::bendLineUp:
    case Color::bendLineDown:
        return "green";
    default:
        return {};
    }
}

// Returns false both for an empty scene, where text still holds a complete document without
// elements, and for a canvas too small for the strokes, where text stays empty. The call also
// changes r: an empty canvas is filled in, and centring replaces the scene with the shifted one.
bool createSvg(SvgRenderer& r)
{
    r.text.clear();
    Box2d bounds = isEmpty(r.viewPort) ? r.scene.boundingBox() : r.viewPort;
    if (r.scene.objectCount() == 0) {
        if (isEmpty(r.canvas)) {
            r.canvas = Box2d { Point2d { 0.0, 0.0 }, Point2d { 1.0, 1.0 } };
        }
        header(r.text, r.canvas);
        r.text += "</svg>\n";
        return false;
    }
    const double margin = largestStrokeWidth(r.scene);
    // Has to come before the canvas takes over the bounds and before the extents are used as
    // divisors below.
    widenFlat(bounds, margin);
    if (isEmpty(r.canvas)) {
        r.canvas = bounds;
    }
    double scale = 1.0;
    if (r.fitToCanvas) {
        const double w = r.canvas.upper.x() - r.canvas.lower.x();
        const double h = r.canvas.upper.y() - r.canvas.lower.y();
        if (2.0 * margin > w || 2.0 * margin > h) {
            return false;
        }
        // One widest stroke width is kept free at each edge. A 100 x 50 canvas with margin 1 and
        // bounds of 49 x 12 gives 98 / 49 = 2 and 48 / 12 = 4; the smaller factor fits both
        // directions.
        const double sx = (w - 2.0 * margin) / (bounds.upper.x() - bounds.lower.x());
        const double sy = (h - 2.0 * margin) / (bounds.upper.y() - bounds.lower.y());
        scale = sy < sx ? sy : sx;
    }
    if (r.centre) {
        // The shift is in scene units, so the canvas centre is divided by the scale that Context
        // applies later. With a canvas from 0 to 100, scale 2 and bounds centred on 10, the shift
        // is 25 - 10 = 15, and 10 lands on 2 * 25 = 50.
        const Vector2d t {
            (r.canvas.lower.x() + r.canvas.upper.x()) / 2.0 / scale - (bounds.lower.x() + bounds.upper.x()) / 2.0,
            (r.canvas.lower.y() + r.canvas.upper.y()) / 2.0 / scale - (bounds.lower.y() + bounds.upper.y()) / 2.0,
        };
        r.scene = translate(t, r.scene);
    }
    Context ctx { r.canvas, scale, {} };
    header(ctx.out, r.canvas);
    r.scene.visitObjects([&](const auto& object) { ElementWriter { ctx, object.style }(object.geometry); });
    ctx.out += "</svg>\n";
    r.text = std::move(ctx.out);
    return true;
}

} // namespace nkgeo::d2::svg
