#include "drawnregions.h"
#include "samearea.h"

#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/areapolygons.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/planarfaces.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d2;
using namespace nkgeo::testing;

namespace {

// An unrolled bend's end as it comes from a slanted cut through the bend's
// cylinder: a spline of degree 4 that runs from `from` to `to` and bulges
// sideways by `bulge` in the middle.
kit::Curve bendEnd(const Point2d& from, const Point2d& to, double bulge)
{
    const Vector2d d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const Vector2d n(-d.y() / length, d.x() / length);
    std::vector<Point3d> poles;
    const std::vector<double> lift { 0, 0.6, 1, 1, 0.6, 0 };
    for (std::size_t i = 0; i < lift.size(); ++i) {
        const double f = static_cast<double>(i) / (lift.size() - 1);
        poles.emplace_back(
            from.x() + f * d.x() + bulge * lift[i] * n.x(), from.y() + f * d.y() + bulge * lift[i] * n.y(), 0.0);
    }
    return kit::makeBsplineCurve(4, poles, { 0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1, 1 });
}

kit::Curve line(const Point2d& a, const Point2d& b)
{
    return kit::lineCurve(Point3d(a.x(), a.y(), 0), Point3d(b.x(), b.y(), 0));
}

// A bend zone x in [0, width] whose two ends are such splines, the lower one
// slanted by `slant` over the zone's width.
Area zone(double width, double y0, double y1, double slant, double bulge)
{
    return createAreaFromCurves(
        { line({ 0, y0 }, { width, y0 + slant }), line({ width, y0 + slant }, { width, y1 + slant }),
            bendEnd({ width, y1 + slant }, { 0, y1 }, bulge), line({ 0, y1 }, { 0, y0 }) },
        1e-7);
}

Area zoneWithCurvedEnds(double width, double y0, double y1, double slant, double bulge)
{
    return createAreaFromCurves(
        { bendEnd({ 0, y0 }, { width, y0 + slant }, bulge), line({ width, y0 + slant }, { width, y1 + slant }),
            bendEnd({ width, y1 + slant }, { 0, y1 }, bulge), line({ 0, y1 }, { 0, y0 }) },
        1e-7);
}

// The curve from its start to its end as the sine over [0, 10].
Area wavy()
{
    std::vector<Point3d> points;
    for (int i = 0; i <= 20; ++i) {
        points.emplace_back(0.5 * i, std::sin(0.5 * i), 0.0);
    }
    std::reverse(points.begin(), points.end());
    return createAreaFromCurves(
        { line({ 0, 0 }, { 0, -5 }), line({ 0, -5 }, { 10, -5 }), line({ 10, -5 }, { 10, std::sin(10.0) }),
            kit::interpolatedCurve(points, {}, 1e-6) },
        1e-7);
}

// A quarter of an ellipse with half axes 6 and 2 as a rational spline, with
// the axes' parts that close it.
Area quarterEllipse()
{
    const double w = std::sqrt(0.5);
    const kit::Curve arc = kit::makeBsplineCurve(
        2, { Point3d(6, 0, 0), Point3d(6, 2, 0), Point3d(0, 2, 0) }, { 0, 0, 0, 1, 1, 1 }, { 1, w, 1 });
    return createAreaFromCurves({ line({ 0, 0 }, { 6, 0 }), arc, line({ 0, 2 }, { 0, 0 }) }, 1e-7);
}

Area shifted(Area area, double dx, double dy)
{
    CoordinateSystem2d cs;
    cs.origin = Vector2d { dx, dy };
    area.transform(cs);
    return area;
}

double distanceToChords(const Point2d& p, const std::vector<Segment>& chords)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& s : chords) {
        best = std::min(best, distanceTo(p, s));
    }
    return best;
}

std::vector<Box2d> pieceBoxes(const Area& area)
{
    std::vector<Box2d> boxes;
    for (const auto& piece : innerOuterPolygons(area, 1e-4, 1e-4, 1e-4)) {
        boxes.push_back(piece.outerPolygon.boundingBox());
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box2d& a, const Box2d& b) { return a.lower.y() < b.lower.y(); });
    return boxes;
}

} // namespace

// A reading that follows curves takes a spline, plain or rational, as chords
// whose every point keeps within the deviation of the curve: the whole curve,
// sampled finely, lies within it of the chords. A curve that would take more
// chords than an edge may have (4096) is left to the plain reading, as the
// plain reading leaves every such curve.
TEST(EdgeChords, ACurveIsFollowedWithinTheDeviationAllAlong)
{
    struct Case {
        std::string name;
        std::function<Area()> area;
        kit::Curve curve;
        double deviation;
        bool followed;
    };
    std::vector<Point3d> sine;
    for (int i = 0; i <= 20; ++i) {
        sine.emplace_back(0.5 * i, std::sin(0.5 * i), 0.0);
    }
    std::reverse(sine.begin(), sine.end());
    const kit::Curve sineCurve = kit::interpolatedCurve(sine, {}, 1e-6);
    const double w = std::sqrt(0.5);
    const kit::Curve ellipse = kit::makeBsplineCurve(
        2, { Point3d(6, 0, 0), Point3d(6, 2, 0), Point3d(0, 2, 0) }, { 0, 0, 0, 1, 1, 1 }, { 1, w, 1 });
    const kit::Curve end = bendEnd({ 1.9, 40.5 }, { 0, 40 }, 3e-6);
    const auto bent = [] { return zone(1.9, 0, 40, 0.5, 3e-6); };
    const std::vector<Case> cases {
        { "bend end", bent, end, 1e-6, true },
        { "bend end", bent, end, overlapChordDeviation, true },
        { "bend end", bent, end, 1e-9, true },
        { "sine", wavy, sineCurve, 1e-5, true },
        { "sine", wavy, sineCurve, overlapChordDeviation, false },
        { "quarter ellipse", quarterEllipse, ellipse, 1e-6, true },
        { "quarter ellipse", quarterEllipse, ellipse, 1e-9, false },
    };
    for (const auto& c : cases) {
        const Area area = c.area();
        ASSERT_FALSE(area.isEmptyOperand()) << c.name;
        const PlanarFaces read(area, c.deviation);
        ASSERT_EQ(read.faces().size(), 1u) << c.name;
        ASSERT_EQ(read.faces()[0].loops.size(), 1u) << c.name;
        const auto& loop = read.faces()[0].loops[0];
        EXPECT_EQ(loop.exact, c.followed) << c.name << " at " << c.deviation;
        // The plain reading follows the curve within 1e-5 and says so.
        EXPECT_FALSE(PlanarFaces(area).faces()[0].loops[0].exact) << c.name;
        if (!c.followed) {
            continue;
        }
        std::vector<Segment> chords;
        std::copy_if(loop.segments.begin(), loop.segments.end(), std::back_inserter(chords),
            [](const Segment& s) { return !s.isArc(); });
        const auto [t0, t1] = kit::curveParameterRange(c.curve);
        double farthest = 0.0;
        for (int i = 0; i <= 4000; ++i) {
            const auto p = kit::curveValue(c.curve, t0 + (t1 - t0) * i / 4000.0);
            ASSERT_TRUE(p.has_value());
            farthest = std::max(farthest, distanceToChords(Point2d(p->x(), p->y()), chords));
        }
        EXPECT_LE(farthest, c.deviation * (1 + 1e-6) + 1e-13) << c.name << " at " << c.deviation;
        // Not one chord across the whole curve.
        EXPECT_GT(loop.segments.size(), 4u) << c.name << " at " << c.deviation;
    }
}

// Where a flange meets a bend zone whose ends are curves, the overlap is cut
// on chords of the curves: no Boolean, so every edge of it is a line, and it
// is the Booleans' overlap within 1e-6, its pieces in the same boxes within
// 2e-7 (chords within 1e-7 of the curves, which cross the box's sides
// steeply). A curve too curved for chords, and two regions neither of which
// is a convex polygon where the other reaches, are left to the Booleans.
TEST(EdgeChords, AFlangeMeetsABendZoneWithCurvedEndsOnChords)
{
    struct Case {
        std::string name;
        std::function<Area()> a;
        std::function<Area()> b;
        Point2d p0;
        Point2d p1;
        bool onChords;
    };
    const auto flange = [] { return region(loop({ { -30, 0.3 }, { 0, 0.3 }, { 0, 40.2 }, { -30, 40.2 } })); };
    const auto notched = [] {
        return region(
            loop({ { -30, -1 }, { 0, -1 }, { 0, 10 }, { -0.1, 10 }, { -0.1, 12 }, { 0, 12 }, { 0, 41 }, { -30, 41 } }));
    };
    const auto otherFlange = [] { return region(loop({ { 1.9, 0.4 }, { 30, 0.4 }, { 30, 41 }, { 1.9, 41 } })); };
    const auto strip = [] { return region(loop({ { -3, -6 }, { 4, -6 }, { 4, 3 }, { -3, 3 } })); };
    const std::vector<Case> cases {
        { "flange against the zone's slanted curved end", flange, [] { return zone(1.9, 0, 40, 0.5, 3e-6); },
            Point2d(0, 0), Point2d(0, 1), true },
        { "zone against the other flange", [] { return zone(1.9, 0, 40, 0.5, 3e-6); }, otherFlange, Point2d(1.9, 0),
            Point2d(1.9, 1), true },
        { "curved ends at both sides, bulging", flange, [] { return zoneWithCurvedEnds(1.9, 0.2, 40, 0.6, 3e-4); },
            Point2d(0, 0), Point2d(0, 1), true },
        { "a strip across a sine, too curved for chords: the Booleans", strip, wavy, Point2d(0, 0), Point2d(0, 1),
            false },
        { "a notched flange: two pieces", notched, [] { return zone(1.9, 0, 40, 0.5, 3e-6); }, Point2d(0, 0),
            Point2d(0, 1), true },
        { "a sine against a sine: the Booleans", wavy, [] { return shifted(wavy(), 5, 0); }, Point2d(5, 0),
            Point2d(5, 1), false },
    };
    for (const auto& c : cases) {
        const Area byChords = overlapAcrossLineByChords(c.a(), c.b(), c.p0, c.p1, 0.2, 0.1);
        const Area whole = overlapAcrossLineByBooleans(c.a(), c.b(), c.p0, c.p1, 0.2, 0.1);
        ASSERT_FALSE(whole.isEmptyOperand()) << c.name;
        EXPECT_EQ(areaDifference(byChords, whole, 1e-6), "") << c.name;
        const PlanarFaces read(byChords);
        const bool allLines = std::all_of(read.faces().begin(), read.faces().end(), [](const auto& face) {
            return std::all_of(face.loops.begin(), face.loops.end(), [](const auto& loop) { return loop.exact; });
        });
        EXPECT_EQ(allLines, c.onChords) << c.name;
        const auto boxes = pieceBoxes(byChords);
        const auto expected = pieceBoxes(whole);
        ASSERT_EQ(boxes.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(boxes[i].lower[k], expected[i].lower[k], 2e-7) << c.name << " piece " << i;
                EXPECT_NEAR(boxes[i].upper[k], expected[i].upper[k], 2e-7) << c.name << " piece " << i;
            }
        }
    }
}
