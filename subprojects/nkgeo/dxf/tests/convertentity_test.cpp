/*
 * Feeds hand-built DXF group lists to convertEntity and checks the line and arc segments that come
 * back. The result has three outcomes the tests keep apart: no value for malformed input, an empty
 * list for entities that are valid but yield nothing, and otherwise the segments in drawing order.
 * Curves without an exact segment form are checked for sampling density and for distance from the
 * true shape.
 */
#include <nkgeo/d2/dxf/convertentity.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace nkgeo::d2::dxf;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

namespace {

// Puts the type in front as group 0, where convertEntity looks for it. The order of the remaining
// groups is kept, which matters for polylines because their vertices repeat the same codes.
GroupVector entity(const std::string& type, std::initializer_list<Group> groups)
{
    GroupVector e { { 0, type } };
    e.insert(e.end(), groups);
    return e;
}

void expectNear(const Point2d& a, const Point2d& b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-9) << what;
}

TEST(DxfConvertEntity, LinesAndCircles)
{
    // Extrusion -1 in group 230 mirrors x and leaves y: the start (1, 2) becomes (-1, 2).
    const auto mirrored
        = convertEntity(entity("LINE", { { 10, 1.0 }, { 20, 2.0 }, { 11, 3.0 }, { 21, 4.0 }, { 230, -1.0 } }), 0, true);
    ASSERT_TRUE(mirrored && mirrored->size() == 1);
    expectNear(mirrored->at(0).from, { -1.0, 2.0 }, "mirrored start");
    expectNear(mirrored->at(0).to, { -3.0, 4.0 }, "mirrored end");
    // A line of length 0.00005 is too short to keep, yet it is no error: the result has a value
    // and is empty.
    const auto tiny
        = convertEntity(entity("LINE", { { 10, 0.0 }, { 20, 0.0 }, { 11, 0.00005 }, { 21, 0.0 } }), 0, true);
    ASSERT_TRUE(tiny);
    EXPECT_TRUE(tiny->empty());
    // A missing end coordinate, or one holding a string as in the next check, fails the whole
    // entity.
    EXPECT_FALSE(convertEntity(entity("LINE", { { 10, 0.0 }, { 20, 0.0 }, { 11, 1.0 } }), 0, true));
    EXPECT_FALSE(
        convertEntity(entity("LINE", { { 10, 0.0 }, { 20, 0.0 }, { 11, 1.0 }, { 21, std::string("x") } }), 0, true));
    // A full circle is a single arc whose two ends coincide at centre plus radius, here x = 1 + 5
    // = 6. Code that treats equal ends as an empty segment would lose it.
    const auto circle = convertEntity(entity("CIRCLE", { { 10, 1.0 }, { 20, 1.0 }, { 40, 5.0 } }), 0, true);
    ASSERT_TRUE(circle && circle->size() == 1);
    EXPECT_EQ(circle->at(0).type, Segment::Type::arcCcw);
    expectNear(circle->at(0).from, { 6.0, 1.0 }, "circle start");
    expectNear(circle->at(0).to, { 6.0, 1.0 }, "circle end");
    EXPECT_TRUE(convertEntity(entity("CIRCLE", { { 10, 1.0 }, { 20, 1.0 }, { 40, 0.00001 } }), 0, true)->empty());
    // Type names are case-sensitive, and an unknown type is skipped with an empty list instead of
    // failing.
    EXPECT_TRUE(
        convertEntity(entity("line", { { 10, 0.0 }, { 20, 0.0 }, { 11, 1.0 }, { 21, 0.0 } }), 0, true)->empty());
    EXPECT_TRUE(convertEntity(entity("TEXT", {}), 0, true)->empty());
    // An integer where the type name belongs counts as malformed, unlike an unknown name.
    EXPECT_FALSE(convertEntity({ { 0, 5 } }, 0, true));
}

TEST(DxfConvertEntity, ArcsFollowAngleBaseDirectionAndExtrusion)
{
    struct Case {
        double angleBase;
        bool ccw;
        double extrusion;
        Point2d from;
        Point2d to;
        Segment::Type type;
    };
    // The arc always runs from 0 to 90 degrees in the file. Base 90 shifts it to 90 through 180,
    // so it starts at (0, 1). Clockwise angles put the end at -90, which is (0, -1). Extrusion -1
    // mirrors x, moving the start to (-1, 0) and turning the arc clockwise.
    const Case cases[] = {
        { 0, true, 1, { 1, 0 }, { 0, 1 }, Segment::Type::arcCcw },
        { 90, true, 1, { 0, 1 }, { -1, 0 }, Segment::Type::arcCcw },
        { 0, false, 1, { 1, 0 }, { 0, -1 }, Segment::Type::arcCw },
        { 0, true, -1, { -1, 0 }, { 0, 1 }, Segment::Type::arcCw },
    };
    for (const auto& c : cases) {
        const auto arc = convertEntity(
            entity("ARC", { { 10, 0.0 }, { 20, 0.0 }, { 40, 1.0 }, { 50, 0.0 }, { 51, 90.0 }, { 230, c.extrusion } }),
            c.angleBase, c.ccw);
        ASSERT_TRUE(arc && arc->size() == 1);
        expectNear(arc->at(0).from, c.from, "arc start");
        expectNear(arc->at(0).to, c.to, "arc end");
        EXPECT_EQ(arc->at(0).type, c.type);
    }
}

TEST(DxfConvertEntity, PolylinesWithBulges)
{
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 4 * atan(1) = 180
    // degrees. The chord from (0, 0) to (2, 0) is then a diameter with its centre at (1, 0).
    const auto half = convertEntity(
        entity("LWPOLYLINE", { { 70, 0 }, { 10, 0.0 }, { 20, 0.0 }, { 42, 1.0 }, { 10, 2.0 }, { 20, 0.0 } }), 0, true);
    ASSERT_TRUE(half && half->size() == 1);
    EXPECT_EQ(half->at(0).type, Segment::Type::arcCcw);
    expectNear(half->at(0).center, { 1, 0 }, "half circle centre");
    // Bit 1 of group 70 closes the outline. The last vertex has no bulge, so the added segment is
    // straight.
    const auto closed = convertEntity(
        entity("LWPOLYLINE", { { 70, 1 }, { 10, 0.0 }, { 20, 0.0 }, { 42, 1.0 }, { 10, 2.0 }, { 20, 0.0 } }), 0, true);
    ASSERT_TRUE(closed && closed->size() == 2);
    EXPECT_EQ(closed->at(1).type, Segment::Type::line);
    expectNear(closed->at(1).to, { 0, 0 }, "closing line");
    // A repeated vertex: the lightweight form keeps the later bulge, the old form the earlier one.
    const auto lw = convertEntity(
        entity("LWPOLYLINE",
            { { 10, 0.0 }, { 20, 0.0 }, { 10, 0.0 }, { 20, 0.0 }, { 42, 1.0 }, { 10, 2.0 }, { 20, 0.0 } }),
        0, true);
    ASSERT_TRUE(lw && lw->size() == 1);
    EXPECT_EQ(lw->at(0).type, Segment::Type::arcCcw);
    // The old form is passed as one flat list: each VERTEX begins with its own group 0 and SEQEND
    // ends the sequence. Only the second of the two equal vertices has a bulge, so keeping the
    // earlier one gives a line.
    const GroupVector polyline { { 0, std::string("POLYLINE") }, { 70, 0 }, { 0, std::string("VERTEX") }, { 10, 0.0 },
        { 20, 0.0 }, { 0, std::string("VERTEX") }, { 10, 0.0 }, { 20, 0.0 }, { 42, 1.0 }, { 0, std::string("VERTEX") },
        { 10, 2.0 }, { 20, 0.0 }, { 0, std::string("SEQEND") } };
    const auto old = convertEntity(polyline, 0, true);
    ASSERT_TRUE(old && old->size() == 1);
    EXPECT_EQ(old->at(0).type, Segment::Type::line);
    // Closed with its last vertex on its first: no extra segment.
    const auto square = convertEntity(entity("LWPOLYLINE",
                                          { { 70, 1 }, { 10, 0.0 }, { 20, 0.0 }, { 10, 1.0 }, { 20, 0.0 }, { 10, 1.0 },
                                              { 20, 1.0 }, { 10, 0.0 }, { 20, 0.0 } }),
        0, true);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), 3u);
    // The first vertex has group 30 in place of its y in group 20, and one incomplete vertex
    // rejects the polyline.
    EXPECT_FALSE(convertEntity(entity("LWPOLYLINE", { { 10, 0.0 }, { 30, 0.0 }, { 10, 1.0 }, { 20, 0.0 } }), 0, true));
}

TEST(DxfConvertEntity, EllipsesAreSampledAndBounded)
{
    const auto full = convertEntity(
        entity("ELLIPSE",
            { { 10, 0.0 }, { 20, 0.0 }, { 11, 10.0 }, { 21, 0.0 }, { 40, 0.5 }, { 41, 0.0 }, { 42, 2 * M_PI } }),
        0, true);
    ASSERT_TRUE(full);
    // 314 segments over a full turn make a parameter step of about 0.02.
    EXPECT_EQ(full->size(), 314u);
    expectNear(full->back().to, { 10, 0 }, "closes at its start");
    // The start parameter exceeds the end, and the ends must not be swapped. With ratio 0.5 the
    // minor half-axis is 10 * 0.5 = 5, hence the factor on the sine.
    const auto backwards = convertEntity(
        entity(
            "ELLIPSE", { { 10, 0.0 }, { 20, 0.0 }, { 11, 10.0 }, { 21, 0.0 }, { 40, 0.5 }, { 41, 1.0 }, { 42, 0.5 } }),
        0, true);
    ASSERT_TRUE(backwards && !backwards->empty());
    expectNear(backwards->front().from, { 10 * std::cos(1.0), 5 * std::sin(1.0) }, "starts at parameter 1");
    expectNear(backwards->back().to, { 10 * std::cos(0.5), 5 * std::sin(0.5) }, "ends at parameter 0.5");
    // A huge ellipse in small units asks for about 6e7 points: it is sampled more coarsely.
    Limits limits;
    // The limit counts points, and n segments have n + 1 of them, so at most 999 segments may come
    // back. The lower bound of 900 makes sure the allowance is nearly used up and the curve is not
    // coarsened more than necessary.
    limits.maxCurvePoints = 1000;
    const auto huge = convertEntity(
        entity("ELLIPSE",
            { { 10, 0.0 }, { 20, 0.0 }, { 11, 1e6 }, { 21, 0.0 }, { 40, 1.0 }, { 41, 0.0 }, { 42, 2 * M_PI } }),
        0, true, limits);
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->size() + 1, 1000u);
    EXPECT_GT(huge->size(), 900u);
    const auto defaults = convertEntity(
        entity("ELLIPSE",
            { { 10, 0.0 }, { 20, 0.0 }, { 11, 1e6 }, { 21, 0.0 }, { 40, 1.0 }, { 41, 0.0 }, { 42, 2 * M_PI } }),
        0, true);
    ASSERT_TRUE(defaults);
    EXPECT_LE(defaults->size() + 1, Limits {}.maxCurvePoints);
}

TEST(DxfConvertEntity, SplinesNeedTheirCounts)
{
    // Group 72 is absent here and the spline fails. The next one states both counts as 0 and has
    // only a fit point, which is accepted but draws nothing.
    EXPECT_FALSE(convertEntity(entity("SPLINE", { { 71, 3 }, { 73, 0 }, { 40, 0.0 } }), 0, true));
    const auto fitOnly
        = convertEntity(entity("SPLINE", { { 71, 3 }, { 72, 0 }, { 73, 0 }, { 11, 1.0 }, { 21, 1.0 } }), 0, true);
    ASSERT_TRUE(fitOnly);
    EXPECT_TRUE(fitOnly->empty());
}

} // namespace

namespace {

// A 270-degree arc of radius 1000 as a clamped cubic spline of `poles` control points; the poles
// sit slightly outside the circle so that the curve itself keeps within 1e-4 of it (the clamped
// ends within about a twentieth of the chord tolerance).
GroupVector arcSpline(int poles)
{
    const double radius = 1000.0;
    const double sweep = 1.5 * M_PI;
    const double step = sweep / (poles - 1);
    // At an inner knot a uniform cubic spline lies at (previous + 4 * current + next) / 6 of its
    // poles. For poles on a circle that shrinks the radius by (4 + 2 * cos(step)) / 6, and this
    // factor cancels it.
    const double lifted = radius * 6.0 / (4.0 + 2.0 * std::cos(step));
    // A cubic needs four more knots than poles. The loops below supply 4 + (poles - 4) + 4, for
    // 300 poles 304; if the count and the loops disagree, the record contradicts itself.
    GroupVector e { { 0, std::string("SPLINE") }, { 70, 8 }, { 71, 3 }, { 72, poles + 4 }, { 73, poles } };
    // Four equal knots at each end clamp the curve, so it starts and ends exactly on its first and
    // last pole.
    for (int i = 0; i < 4; ++i) {
        e.push_back({ 40, 0.0 });
    }
    for (int i = 1; i < poles - 3; ++i) {
        e.push_back({ 40, static_cast<double>(i) });
    }
    for (int i = 0; i < 4; ++i) {
        e.push_back({ 40, static_cast<double>(poles - 3) });
    }
    for (int i = 0; i < poles; ++i) {
        const double a = i * step;
        e.push_back({ 10, lifted * std::cos(a) });
        e.push_back({ 20, lifted * std::sin(a) });
        e.push_back({ 30, 0.0 });
    }
    return e;
}

} // namespace

// The chord tolerance of 0.1 holds whatever the number of knots; the angle rule alone would leave
// 37 chords 2.2 mm off the arc at 1,000 control points.
TEST(DxfConvertEntity, SplinesKeepTheChordToleranceForEveryKnotCount)
{
    for (const int poles : { 300, 1000, 3000, 20000 }) {
        const auto segments = convertEntity(arcSpline(poles), 0, true);
        ASSERT_TRUE(segments && !segments->empty()) << poles;
        double worst = 0.0;
        for (const auto& s : *segments) {
            // A chord strays furthest from its arc at the middle, so the midpoint measures the
            // deflection, while the end points show whether the samples themselves lie on the
            // curve. The circle is centred on the origin, so the distance from there compares
            // directly with 1000.
            const Point2d mid((s.from.x() + s.to.x()) / 2, (s.from.y() + s.to.y()) / 2);
            for (const auto& p : { s.from, s.to, mid }) {
                worst = std::max(worst, std::fabs(std::hypot(p.x(), p.y()) - 1000.0));
            }
        }
        EXPECT_LT(worst, 0.1) << poles << " control points, " << segments->size() << " segments";
        // Not much finer than needed either: about 170 chords of 0.1 mm deflection cover the arc.
        EXPECT_LT(segments->size(), 5000u) << poles;
    }
}
