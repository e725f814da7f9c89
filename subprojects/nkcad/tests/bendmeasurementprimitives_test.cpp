// The 2D building blocks of bend drawings, on the worked examples of their
// geometry and the edge cases that decide what a drawing shows.
#include <nkcad/bendmeasurement/dimensionplacement.h>
#include <nkcad/bendmeasurement/dimensionprimitives.h>
#include <nkcad/bendmeasurement/measurementgeometry.h>
#include <nkcad/bendmeasurement/measurementstyles.h>
#include <nkgeo/elementary.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <locale>

namespace {

using nkcad::AngleLabelPlacement;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

// The default tolerance of 1e-4 fits expected coordinates that are written out to four decimals,
// such as 14.1421.
void expectNear(const Point2d& actual, const Point2d& expected, double tol = 1e-4)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
}

// Looks only at where each segment starts. In a closed polygon every corner starts one side, so
// that is enough. The squared limit 1e-8 means a distance of 1e-4, the same as in expectNear.
bool hasCorner(const nkgeo::d2::Polygon& polygon, const Point2d& p)
{
    for (const Segment& s : polygon.segments) {
        if (nkgeo::squaredDistance(s.from, p) < 1e-8) {
            return true;
        }
    }
    return false;
}

TEST(DimensionPrimitives, RightAngleDimensionInItsThreeLabelPlacements)
{
    // The angle's vertex is at the origin and its first leg runs along +x. A leg length of 20 puts
    // the arc at radius 16.
    const auto d = nkcad::createAngleDimension(90, 20, "90.00\xC2\xB0", 12, AngleLabelPlacement::arcMiddle);
    expectNear(d.arc.from, Point2d(16, 0));
    expectNear(d.arc.to, Point2d(0, 16));
    EXPECT_NEAR(d.arc.radius, 16, 1e-9);
    EXPECT_EQ(d.arc.type, Segment::Type::arcCcw);
    // The tip sits on the arc's start at (16, 0) and the base is 2 further along +y, from x = 15
    // to 17. The arrow is therefore 2 long and 2 wide and points back at the first leg.
    for (const Point2d& p : { Point2d(16, 0), Point2d(15, 2), Point2d(17, 2) }) {
        EXPECT_TRUE(hasCorner(d.startArrow, p)) << p.x() << ", " << p.y();
    }
    for (const Point2d& p : { Point2d(0, 16), Point2d(2, 15), Point2d(2, 17) }) {
        EXPECT_TRUE(hasCorner(d.endArrow, p)) << p.x() << ", " << p.y();
    }
    // The text runs outwards along the bisector at 45 degrees. Its position combines both lengths:
    // 20 * cos 45 = 14.1421 and 16 * sin 45 = 11.3137.
    expectNear(d.label.position, Point2d(14.1421, 11.3137));
    expectNear(Point2d::fromVector(d.label.direction), Point2d(0.7071, 0.7071));
    expectNear(Point2d::fromVector(d.label.up), Point2d(-0.7071, 0.7071));

    const auto inside = nkcad::createAngleDimension(90, 20, "x", 12, AngleLabelPlacement::inside);
    // Here the text runs across the bisector instead of along it, and its up vector points towards
    // the vertex.
    expectNear(inside.label.position, Point2d(13.5251, 0.3536));
    expectNear(Point2d::fromVector(inside.label.direction), Point2d(-0.7071, 0.7071));
    expectNear(Point2d::fromVector(inside.label.up), Point2d(-0.7071, -0.7071));

    const auto outside = nkcad::createAngleDimension(90, 20, "x", 12, AngleLabelPlacement::outside);
    expectNear(outside.label.position, Point2d(16.9334, 3.7618));
}

TEST(DimensionPrimitives, FullCircleArcForStraightAngles)
{
    // Angles 0 and 360 have the same start and end point, so the arc must not collapse to nothing:
    // it sweeps 2 pi, and both arrow tips meet at (16, 0).
    for (const double angle : { 0.0, 360.0 }) {
        const auto d = nkcad::createAngleDimension(angle, 20, "x", 12, AngleLabelPlacement::arcMiddle);
        EXPECT_NEAR(std::abs(d.arc.sweepAngle()), 2 * std::acos(-1.0), 1e-9);
        EXPECT_TRUE(hasCorner(d.startArrow, Point2d(16, 0)));
        EXPECT_TRUE(hasCorner(d.endArrow, Point2d(16, 0)));
    }
}

TEST(DimensionPrimitives, LabelTurnsOnlyForFramesPointingLeft)
{
    const auto d = nkcad::createAngleDimension(45, 20, "45.00\xC2\xB0", 12, AngleLabelPlacement::arcMiddle);
    struct Case {
        Vector2d x;
        bool turned;
    };
    // The x axis of the frame decides. Straight up and straight down do not turn the label, while
    // an x component of only -0.00005 already does, so the limit is exactly 0 without a tolerance.
    for (const Case& c : { Case { Vector2d(-1, 0), true }, Case { Vector2d(0, 1), false },
             Case { Vector2d(0, -1), false }, Case { Vector2d(-0.00005, 1), true } }) {
        // The axes are brought to unit length, and y is x turned by 90 degrees counter-clockwise,
        // so the frame neither scales nor mirrors the dimension.
        const Vector2d x = c.x / nkgeo::norm(c.x);
        const auto frame = nkgeo::coordinateSystem(Point2d(0, 0), x, Vector2d(-x.y(), x.x()));
        const auto mapped = nkcad::transformAngleDimension(d, frame, 12);
        // The label direction carried over by the frame's axes alone. A negative dot product with
        // the mapped direction then means that the label was flipped to stay readable.
        const Vector2d unturned = x * d.label.direction.x() + Vector2d(-x.y(), x.x()) * d.label.direction.y();
        EXPECT_EQ(nkgeo::dot(mapped.label.direction, unturned) < 0, c.turned) << c.x.x() << ", " << c.x.y();
        EXPECT_EQ(mapped.label.text, d.label.text);
    }
}

TEST(DimensionPrimitives, LinearDimensionCentredAndTurned)
{
    const auto identity = nkgeo::coordinateSystem(Point2d(0, 0), Vector2d(1, 0), Vector2d(0, 1));
    // The dimension line lies 2 below the measured length. The text starts at 1.7 and is centred
    // on 5, so it ends at 8.3.
    const auto d = nkcad::createLinearDimension(10, "10.00", 16, identity, 1);
    ASSERT_EQ(d.line.size(), 1u);
    expectNear(d.line.front().from, Point2d(0, -2));
    expectNear(d.line.front().to, Point2d(10, -2));
    expectNear(d.label.position, Point2d(1.7, 0));
    EXPECT_TRUE(hasCorner(d.endArrow, Point2d(10, -2)));
    EXPECT_TRUE(hasCorner(d.startArrow, Point2d(0, -2)));

    const auto turned = nkcad::createLinearDimension(
        10, "10.00", 16, nkgeo::coordinateSystem(Point2d(0, 0), Vector2d(-1, 0), Vector2d(0, -1)), 1);
    // In this frame local x points left. The flipped text starts at local 8.3, which is -8.3 in
    // the drawing, and runs right to -1.7, so it is still centred on the line but upright.
    expectNear(turned.label.position, Point2d(-8.3, -1.76));
    expectNear(Point2d::fromVector(turned.label.direction), Point2d(1, 0));
    expectNear(Point2d::fromVector(turned.label.up), Point2d(0, 1));

    // The linear threshold is -0.0001, unlike the angle dimension's 0.
    const Vector2d x = Vector2d(-0.00005, 1) / nkgeo::norm(Vector2d(-0.00005, 1));
    const auto steep = nkcad::createLinearDimension(
        10, "10.00", 16, nkgeo::coordinateSystem(Point2d(0, 0), x, Vector2d(-x.y(), x.x())), 1);
    EXPECT_GT(nkgeo::dot(steep.label.direction, x), 0);
}

TEST(DimensionPrimitives, OutlinesOfTextsAndEndPoints)
{
    // An empty text has no outline at all, not a box of zero width, so callers must be ready for
    // an empty path.
    EXPECT_TRUE(
        nkcad::convexOutline(nkgeo::d2::Text { "", Point2d(1, 1), Vector2d(1, 0), Vector2d(0, 1) }, 10, 1).empty());
    const Path box
        = nkcad::convexOutline(nkgeo::d2::Text { "ab", Point2d(0, 0), Vector2d(1, 0), Vector2d(0, 1) }, 10, 1);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(nkgeo::d2::length(box), 2 * (15 + 10), 1e-9);

    const std::vector<Segment> square { Segment(Point2d(0, 0), Point2d(1, 0)), Segment(Point2d(1, 0), Point2d(1, 1)),
        Segment(Point2d(1, 1), Point2d(0, 1)), Segment(Point2d(0, 1), Point2d(0, 0)) };
    // The square has eight segment ends, but neighbours share their corners exactly, which leaves
    // four points.
    EXPECT_EQ(nkcad::distinctEndPoints(square).size(), 4u);
    // The ends at x = 1 and x = 1 + 1e-12 both stay in the result: points are merged only when
    // equal, with no tolerance.
    const std::vector<Segment> nearly { Segment(Point2d(0, 0), Point2d(1, 0)),
        Segment(Point2d(1 + 1e-12, 0), Point2d(1, 1)) };
    EXPECT_EQ(nkcad::distinctEndPoints(nearly).size(), 4u);
}

TEST(MeasurementStyles, LabelsKeepTwoDecimalsWithAPointInAnyLocale)
{
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet, so it is not deleted here. Streams created from now
    // on pick up the global locale and would write 1234.5 as 1.234,50 unless the function sets its
    // own.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    struct Case {
        double value;
        const char* text;
    };
    // 12.004999 and 12.005001 lie on either side of the rounding limit. The tie 12.005 itself has
    // no exact double value, so it is not tested.
    for (const Case& c : { Case { 120, "120.00" }, Case { 7.456, "7.46" }, Case { 12.004999, "12.00" },
             Case { 12.005001, "12.01" }, Case { 135.456, "135.46" }, Case { 1234.5, "1234.50" } }) {
        EXPECT_EQ(nkcad::measurementNumber(c.value), c.text);
    }
    // The global locale is shared by the whole process, so it has to be put back for the tests
    // that run later. The checks above are EXPECT, which do not leave the test early.
    std::locale::global(previous);

    const nkcad::MeasurementStyles styles(30);
    // The constructor argument sets the font size of the label only; the dimension line keeps 1.0.
    EXPECT_EQ(styles.label.fontSize, 30);
    EXPECT_EQ(styles.label.fontFamily, "Arial");
    EXPECT_EQ(styles.label.strokeWidth, 0.1);
    EXPECT_EQ(styles.dimensionLine.fillColor, nkgeo::Vector4d(0, 0, 0, 0));
    EXPECT_EQ(styles.dimensionLine.fontSize, 1.0);
    EXPECT_EQ(styles.arrowHead, nkgeo::d2::scene::Style());
}

TEST(MeasurementGeometry, BoxEdgeIntersections)
{
    const nkgeo::Box2d box { Point2d(0, 0), Point2d(10, 10) };
    struct Case {
        Point2d a;
        Point2d b;
        std::size_t count;
    };
    for (const Case& c : {
             Case { Point2d(-5, 5), Point2d(15, 5), 2 }, // across
             Case { Point2d(5, 5), Point2d(15, 5), 1 }, // out of the box
             Case { Point2d(2, 2), Point2d(8, 8), 0 }, // inside
             Case { Point2d(0, -5), Point2d(0, 15), 2 }, // on the left side: only the horizontal sides cross it
             Case { Point2d(-5, -5), Point2d(15, 15), 4 }, // through two corners, each met twice
             Case { Point2d(20, 20), Point2d(30, 25), 0 }, // far away
         }) {
        // Hits are counted per side and not merged, so the count is not the number of different
        // points. The end of a segment inside the box adds nothing.
        EXPECT_EQ(nkcad::boxEdgeIntersections(box, c.a, c.b).size(), c.count) << c.a.x() << "," << c.a.y();
    }
}

TEST(MeasurementGeometry, OutlineShapesAndOrder)
{
    // Builds a closed counter-clockwise rectangle whose path begins at corner number start, so
    // that the same shape can be given with different first segments.
    const auto rectangle = [](Point2d o, double w, double h, int start) {
        std::vector<Point2d> p { o, o + Vector2d(w, 0), o + Vector2d(w, h), o + Vector2d(0, h) };
        Path path;
        for (int i = 0; i < 4; ++i) {
            path.emplace_back(p[(start + i) % 4], p[(start + i + 1) % 4]);
        }
        return path;
    };
    const Path a = rectangle(Point2d(0, 0), 4, 2, 0);
    // Neither the shift by (7, 3) nor starting at the opposite corner matters.
    EXPECT_TRUE(nkcad::sameOutlineShape(a, rectangle(Point2d(7, 3), 4, 2, 2)));
    // Reversing keeps the same four directions but swaps their cyclic order, so the outlines
    // differ: the order counts as well.
    EXPECT_FALSE(nkcad::sameOutlineShape(a, nkgeo::d2::reversed(a)));
    // Only directions and the total length count: a 3 x 3 square matches a 4 x 2 rectangle.
    EXPECT_TRUE(nkcad::sameOutlineShape(a, rectangle(Point2d(0, 0), 3, 3, 0)));
    // The perimeters are 10 and 12, so the total length tells them apart although the directions
    // agree.
    EXPECT_FALSE(nkcad::sameOutlineShape(a, rectangle(Point2d(0, 0), 3, 2, 0)));
    EXPECT_FALSE(nkcad::sameOutlineShape(Path(), a));

    // Lengths within 1e-6 are ordered by area.
    const nkcad::OutlineRecord longThin { 0, rectangle(Point2d(0, 0), 4.5, 0.5, 0), 1 };
    // The perimeters are 10 and 10.000001, the areas 2.25 and 6.25.
    const nkcad::OutlineRecord square { 0, rectangle(Point2d(0, 0), 2.5, 2.5000005, 0), 1 };
    EXPECT_TRUE(nkcad::outlineRecordLess(longThin, square));
    // This perimeter is 10.00002, beyond the 1e-6 band, so the length alone decides.
    const nkcad::OutlineRecord longer { 0, rectangle(Point2d(0, 0), 2.5, 2.50001, 0), 1 };
    EXPECT_TRUE(nkcad::outlineRecordLess(longThin, longer));
    EXPECT_FALSE(nkcad::outlineRecordLess(longer, longThin));
}

TEST(DimensionPlacement, PushesUntilClearOfTheScene)
{
    nkgeo::d2::Scene empty;
    // The two points are only 0.00001 apart, which is too short to dimension, so the result is
    // empty. Callers have to check it before use.
    EXPECT_FALSE(nkcad::placeDimension(empty, Point2d(0, 0), Point2d(0.00001, 0), "x", 10, 0.1, 4, Vector2d(0, 1)));

    // Nothing near: moved once by the offset from where it is built.
    const auto free = nkcad::placeDimension(empty, Point2d(0, 0), Point2d(10, 0), "10.00", 10, 0.1, 4, Vector2d(0, 1));
    ASSERT_TRUE(free);
    // The line is built 2 below a-b, at y = -2, and one step of (0, 1) brings it to -1. That step
    // is taken even in an empty scene.
    expectNear(free->line.front().from, Point2d(0, -1));

    // A zero offset pushes to the right of a-b by multiples of |b - a|.
    const auto sideways
        = nkcad::placeDimension(empty, Point2d(0, 0), Point2d(10, 0), "10.00", 10, 0.1, 4, Vector2d(0, 0));
    ASSERT_TRUE(sideways);
    // The right of a-b is -y here and |b - a| is 10, so one push leads from -2 to -12.
    expectNear(sideways->line.front().from, Point2d(0, -12));

    // A line just above the unmoved dimension pushes it further.
    nkgeo::d2::Scene scene;
    scene.add(Segment(Point2d(-5, 2), Point2d(15, 2)), {}, {});
    const auto pushed
        = nkcad::placeDimension(scene, Point2d(0, 0), Point2d(10, 0), "10.00", 10, 0.1, 4, Vector2d(0, 1));
    ASSERT_TRUE(pushed);
    // The rectangle is taken from the dimension after it was pushed, so the multiplier is 0: the
    // check is made where the dimension stands now. The candidate holds a pointer to the scene,
    // which must outlive it.
    const nkcad::CandidatePlacement check { &scene, nkcad::linearDimensionRectangle(*pushed, 10, 0.1), 4,
        Vector2d(0, 1), 0.0, 10, 0.1 };
    EXPECT_FALSE(nkcad::collidesWithScene(check));
    // Starting from y = -2, the dimension has to pass the line at y = 2 and end up beyond it, not
    // stop below it.
    EXPECT_GT(pushed->line.front().from.y(), 2);
}

TEST(MeasurementGeometry, ATextCoveredByTheCandidateCollides)
{
    nkgeo::d2::Scene scene;
    scene.add(nkgeo::d2::Text { "a", Point2d(50, 50), Vector2d(1, 0), Vector2d(0, 1) }, {}, {});
    nkcad::CandidatePlacement candidate { &scene,
        { Point2d(0, 0), Point2d(100, 0), Point2d(100, 100), Point2d(0, 100) }, 4, Vector2d(0, 1), 0.0, 10, 0.1 };
    // Inside, and farther than the clearance from every side.
    EXPECT_TRUE(nkcad::collidesWithScene(candidate));
    // A long text crossing the candidate with all its corners far outside.
    nkgeo::d2::Scene crossing;
    crossing.add(
        nkgeo::d2::Text { "a long label crossing", Point2d(-100, 50), Vector2d(1, 0), Vector2d(0, 1) }, {}, {});
    candidate.scene = &crossing;
    // The text starts at x = -100 and the candidate's left side is at x = 0. Text size grows with
    // the scale, and at 1 the label is long enough to reach across.
    candidate.scale = 1;
    EXPECT_TRUE(nkcad::collidesWithScene(candidate));
    // Moved away by the multiplier.
    candidate.multiplier = 100;
    EXPECT_FALSE(nkcad::collidesWithScene(candidate));
}

TEST(MeasurementGeometry, QuadEdgesNearAPathWithinTheClearanceOnly)
{
    const std::array<Segment, 4> edges { Segment(Point2d(0, 0), Point2d(10, 0)),
        Segment(Point2d(10, 0), Point2d(10, 10)), Segment(Point2d(10, 10), Point2d(0, 10)),
        Segment(Point2d(0, 10), Point2d(0, 0)) };
    // A line 3 above the top edge, and one inside, 4 away from every edge.
    const Path above { Segment(Point2d(2, 13), Point2d(8, 13)) };
    const Path inside { Segment(Point2d(4, 5), Point2d(6, 5)) };
    // The clearances 3.5 and 2.5 bracket the distance of 3 between the path at y = 13 and the top
    // edge at y = 10.
    EXPECT_TRUE(nkcad::quadEdgesNearPath(edges, above, 3.5));
    EXPECT_FALSE(nkcad::quadEdgesNearPath(edges, above, 2.5));
    // Only the edges count, not the area they enclose: a path in the middle is not near. Covered
    // objects therefore need the separate test that collidesWithScene makes.
    EXPECT_FALSE(nkcad::quadEdgesNearPath(edges, inside, 3.5));
    EXPECT_TRUE(nkcad::quadEdgesNearPath(edges, inside, 4.5));
    // With no segments there is nothing to be near, however large the clearance.
    EXPECT_FALSE(nkcad::quadEdgesNearPath(edges, Path {}, 100));
}

} // namespace
