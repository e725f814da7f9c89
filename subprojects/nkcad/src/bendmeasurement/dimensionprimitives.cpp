/*
 * Builds arrow heads, arcs, lines and labels for angle and linear dimensions, and reduces them to
 * outlines for collision tests. An angle dimension is first created around the origin with its arc
 * starting on the x axis, and transformAngleDimension then has to carry it into the drawing. A
 * linear dimension receives its frame at creation and comes out already placed. Both turn the
 * label by half a turn where the frame would leave it upside down.
 */
#include <nkcad/bendmeasurement/dimensionprimitives.h>
#include <nkgeo/d2/chordframe.h>
#include <nkgeo/d2/convexhull.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygontransform.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/elementary.h>

#include <cmath>

namespace nkcad {

using nkgeo::CoordinateSystem2d;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using nkgeo::d2::Text;

namespace {

// Height of one character per pixel of font size, and its width relative to the height.
constexpr double characterHeight = 0.11;
// At font size 20 a character is 2.2 high and 1.65 wide. Label widths are estimated from these
// factors, not from real font metrics.
constexpr double characterWidth = 0.75;

CoordinateSystem2d frameOf(const Point2d& origin, const Vector2d& x, const Vector2d& y)
{
    return nkgeo::coordinateSystem(origin, x, y);
}

// The columns of the rotation matrix are the images of the local axes, so the first column is x
// and the second is y.
Vector2d xAxis(const CoordinateSystem2d& frame)
{
    return Vector2d(frame.rotationMatrix(0, 0), frame.rotationMatrix(1, 0));
}

Vector2d yAxis(const CoordinateSystem2d& frame)
{
    return Vector2d(frame.rotationMatrix(0, 1), frame.rotationMatrix(1, 1));
}

Point2d origin(const CoordinateSystem2d& frame)
{
    return Point2d::fromVector(frame.origin);
}

Polygon moved(const Polygon& polygon, const Vector2d& v)
{
    return nkgeo::d2::transform(polygon, frameOf(Point2d::fromVector(v), Vector2d(1, 0), Vector2d(0, 1)));
}

} // namespace

// The tip is at (2,1) and the base lies on x = 0. The axis runs at y = 1, which is why callers
// shift the shape sideways by 1 to centre it.
Polygon createArrowHead()
{
    return Polygon(Path { Segment(Point2d(0, 0), Point2d(2, 1)), Segment(Point2d(2, 1), Point2d(0, 2)),
        Segment(Point2d(0, 2), Point2d(0, 0)) });
}

// The half turn maps (x, y) to (2 - x, 2 - y), so the tip lands at (0,1) and the shape keeps its 2
// by 2 box.
Polygon createReversedArrowHead()
{
    return nkgeo::d2::transform(createArrowHead(), frameOf(Point2d(2, 2), Vector2d(-1, 0), Vector2d(0, -1)));
}

// Unit direction of travel along the arc at p, found by turning the radius by 90 degrees to suit
// the arc's sense. A counter-clockwise arc gives (0,1) at its rightmost point. p must differ from
// the centre.
Vector2d tangentAt(const Segment& arc, const Point2d& p)
{
    const Vector2d r = (p - arc.center) / nkgeo::norm(p - arc.center);
    return arc.type == Segment::Type::arcCw ? Vector2d(r.y(), -r.x()) : Vector2d(-r.y(), r.x());
}

// Holds for an arc centred on the origin that starts on the x axis, since the middle comes from
// radius and half sweep alone. The text runs outwards along the radius, beginning 2 beyond the
// arc, and is shifted sideways by a sixth of the font size. With radius 16 it starts 18 out.
Text labelAtArcMiddle(const Segment& arc, std::string text, double fontSize)
{
    const double beta = 0.5 * arc.sweepAngle();
    const Point2d m(arc.radius * std::cos(beta), arc.radius * std::sin(beta));
    const Vector2d e = m.toVector() / nkgeo::norm(m.toVector());
    const Vector2d n(-e.y(), e.x());
    return Text { std::move(text), m + e * 2.0 - n * (fontSize / 6.0), e, n };
}

Text labelInside(const Point2d& from, const Point2d& to, std::string text)
{
    const CoordinateSystem2d frame = nkgeo::d2::chordCoordinateSystem(from, to);
    const Vector2d e = xAxis(frame);
    const Vector2d n = yAxis(frame);
    return Text { std::move(text), from + e * 2.0 + n * 1.5, e, n };
}

Text labelOutside(const Point2d& from, const Point2d& to, std::string text, double fontSize)
{
    const CoordinateSystem2d frame = nkgeo::d2::chordCoordinateSystem(from, to);
    const Vector2d e = xAxis(frame);
    const Vector2d n = yAxis(frame);
    // On the opposite side of the chord from labelInside, at a distance of 2 plus one character
    // height: 4.2 at font size 20.
    return Text { std::move(text), from + e * 2.0 + n * (-2.0 - characterHeight * fontSize), e, n };
}

AngleDimension createAngleDimension(
    double angleDegrees, double size, const std::string& text, double fontSize, AngleLabelPlacement placement)
{
    const double a = angleDegrees * 0.017453292519943295;
    // A size of 20 gives an arc radius of 16.
    const double r = 0.8 * size;
    AngleDimension d;
    d.arc = Segment(Point2d(r, 0), Point2d(r * std::cos(a), r * std::sin(a)), Point2d(0, 0), Segment::Type::arcCcw);
    const Vector2d ts = tangentAt(d.arc, d.arc.from);
    const Vector2d te = tangentAt(d.arc, d.arc.to);
    // The frame is set back by the arrow's length of 2 and sideways by 1, so that the local tip
    // (2,1) lands exactly on the arc's end and points along the direction of travel.
    d.endArrow = nkgeo::d2::transform(
        createArrowHead(), frameOf(d.arc.to - te * 2.0 + Vector2d(te.y(), -te.x()), te, Vector2d(-te.y(), te.x())));
    // The reversed head has its tip at (0,1), so a sideways shift of 1 alone puts it on the arc's
    // start, pointing backwards.
    d.startArrow = nkgeo::d2::transform(
        createReversedArrowHead(), frameOf(d.arc.from + Vector2d(ts.y(), -ts.x()), ts, Vector2d(-ts.y(), ts.x())));
    switch (placement) {
    case AngleLabelPlacement::arcMiddle:
        d.label = labelAtArcMiddle(d.arc, text, fontSize);
        break;
    case AngleLabelPlacement::inside:
        d.label = labelInside(d.arc.from, d.arc.to, text);
        break;
    case AngleLabelPlacement::outside:
        d.label = labelOutside(d.arc.from, d.arc.to, text, fontSize);
        break;
    }
    return d;
}

// The position takes rotation and origin, while direction and up are rotated only, because they
// are vectors.
Text transformText(const Text& text, const CoordinateSystem2d& frame)
{
    const Vector2d x = xAxis(frame);
    const Vector2d y = yAxis(frame);
    return Text { text.text, origin(frame) + x * text.position.x() + y * text.position.y(),
        x * text.direction.x() + y * text.direction.y(), x * text.up.x() + y * text.up.y() };
}

void translateText(Text& text, const Vector2d& v)
{
    text.position = text.position + v;
}

AngleDimension transformAngleDimension(AngleDimension d, const CoordinateSystem2d& frame, double fontSize)
{
    // A frame whose x axis points left would turn the label upside down. The anchor therefore
    // moves to the far end of the text and both axes are negated, still in local coordinates. Four
    // characters at font size 20 shift it by 6.6 along the text and 1.1 down.
    if (xAxis(frame).x() < 0.0) {
        const double h = characterHeight * fontSize;
        const double w = characterWidth * h * static_cast<double>(d.label.text.size());
        d.label.position = d.label.position - d.label.up * (0.5 * h) + d.label.direction * w;
        d.label.direction = -d.label.direction;
        d.label.up = -d.label.up;
    }
    AngleDimension mapped;
    mapped.label = transformText(d.label, frame);
    mapped.startArrow = nkgeo::d2::transform(d.startArrow, frame);
    mapped.arc = nkgeo::d2::transform(d.arc, frame);
    mapped.endArrow = nkgeo::d2::transform(d.endArrow, frame);
    return mapped;
}

LinearDimension createLinearDimension(
    double length, std::string text, double fontSize, const CoordinateSystem2d& frame, std::int32_t centred)
{
    LinearDimension d;
    d.line = nkgeo::d2::transform(Path { Segment(Point2d(0, -2), Point2d(length, -2)) }, frame);
    // The first shift brings the tip to the origin, the second to the end of the line at (length,
    // -2). The start arrow needs one shift, since its tip begins at (0,1).
    d.endArrow = nkgeo::d2::transform(moved(moved(createArrowHead(), Vector2d(-2, -1)), Vector2d(length, -2)), frame);
    d.startArrow = nkgeo::d2::transform(moved(createReversedArrowHead(), Vector2d(0, -3)), frame);
    const Vector2d x = xAxis(frame);
    const Vector2d y = yAxis(frame);
    const Point2d o = origin(frame);
    // Starting at the far end with both axes negated keeps the label upright. The small negative
    // limit stops rounding noise in a vertical frame from flipping it.
    if (x.x() < -0.0001) {
        d.label = Text { {}, o + x * length + y * (characterHeight * fontSize), -x, -y };
    } else {
        d.label = Text { {}, o, x, y };
    }
    // Needs the text's size, so it must run before the text is moved into the label. For length 30
    // and four characters at font size 20 the shift is (30 - 6.6) / 2 = 11.7. A text wider than
    // the line gives a negative shift and sticks out equally at both ends.
    if (centred == 1) {
        const double width = characterHeight * characterWidth * fontSize * static_cast<double>(text.size());
        d.label.position = d.label.position + d.label.direction * ((length - width) / 2.0);
    }
    d.label.text = std::move(text);
    return d;
}

// Encloses label, arrow heads and line in one rectangle, so placeDimension can test the whole
// dimension as a single shape.
std::array<Point2d, 4> linearDimensionRectangle(const LinearDimension& d, double fontSize, double scale)
{
    std::vector<Point2d> points;
    for (const Point2d& p : d.label.outline(fontSize, scale)) {
        points.push_back(p);
    }
    for (const Path* chain : { &d.startArrow.segments, &d.endArrow.segments, &d.line }) {
        for (const Segment& s : *chain) {
            points.push_back(s.from);
            points.push_back(s.to);
        }
    }
    return nkgeo::minimalAreaRectangle(nkgeo::convexHull(std::move(points)));
}

// Keeps the order of first appearance and drops only exactly equal points. Near duplicates remain
// for convexOutline to remove.
std::vector<Point2d> distinctEndPoints(const std::vector<Segment>& segments)
{
    std::vector<Point2d> points;
    const auto add = [&](const Point2d& p) {
        if (std::find(points.begin(), points.end(), p) == points.end()) {
            points.push_back(p);
        }
    };
    for (const Segment& s : segments) {
        add(s.from);
        add(s.to);
    }
    return points;
}

std::vector<Point2d> textBoxCorners(const Text& text, double fontSize, double scale)
{
    const auto c = text.outline(fontSize, scale);
    return distinctEndPoints({ Segment(c[0], c[1]), Segment(c[1], c[2]), Segment(c[2], c[3]), Segment(c[3], c[0]) });
}

// Hull points closer than 1e-4 to the last kept one are dropped, which avoids edges without a
// usable direction. The final hull point is kept regardless, and points at the front that coincide
// with it go instead. Fewer than three remaining points give an empty path.
Path convexOutline(std::vector<Point2d> points)
{
    const std::vector<Point2d> hull = nkgeo::convexHull(std::move(points));
    std::vector<Point2d> kept;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const bool last = i + 1 == hull.size();
        if (!last && !kept.empty() && nkgeo::squaredDistance(hull[i], kept.back()) < 1e-8) {
            continue;
        }
        kept.push_back(hull[i]);
    }
    std::size_t front = 0;
    while (front + 1 < kept.size() && nkgeo::squaredDistance(kept[front], kept.back()) < 1e-8) {
        ++front;
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(front));
    Path outline;
    if (kept.size() > 2) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The modulo joins the last point to the first and closes the outline.
            outline.emplace_back(kept[i], kept[(i + 1) % kept.size()]);
        }
    }
    return outline;
}

Path convexOutline(const Text& text, double fontSize, double scale)
{
    return convexOutline(textBoxCorners(text, fontSize, scale));
}

Path convexOutline(const Polygon& polygon)
{
    const auto& samples = polygon.sparseSamples().points;
    return convexOutline(std::vector<Point2d>(samples.begin(), samples.end()));
}

} // namespace nkcad
