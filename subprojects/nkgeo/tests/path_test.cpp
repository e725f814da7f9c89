/*
 * Checks paths of lines and arcs, first the queries (closedness, vertices, distances, order along
 * a segment) and then the transforms that return changed paths. Most cases start from a small
 * counter-clockwise square or a circle, so lengths and positions can be worked out by hand. Two
 * conventions recur: a single arc whose ends coincide is a full circle, and tolerances are passed
 * in by the caller, commonly 1e-4.
 */
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/pathtransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;
constexpr double pi = std::numbers::pi;

// Runs counter-clockwise from the origin, and its last segment ends exactly where the first
// starts. Cases below open it by replacing that last segment.
Path square(double side = 1)
{
    return Path { Segment({ 0, 0 }, { side, 0 }), Segment({ side, 0 }, { side, side }),
        Segment({ side, side }, { 0, side }), Segment({ 0, side }, { 0, 0 }) };
}

void expectNear(const Point2d& a, const Point2d& b, double tol = 1e-9)
{
    // The message shows both coordinates of the actual point, whichever of the two is off.
    EXPECT_NEAR(a.x(), b.x(), tol) << a.x() << ", " << a.y();
    EXPECT_NEAR(a.y(), b.y(), tol) << a.x() << ", " << a.y();
}

TEST(Path, ClosedAndConnected)
{
    EXPECT_FALSE(d2::isClosed(Path(), 1e-4));
    // One arc that ends at its own start is closed, whereas an empty path is not.
    EXPECT_TRUE(d2::isClosed(Path { Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw) }, 1e-4));
    EXPECT_FALSE(d2::isClosed(Path { Segment({ 0, 0 }, { 1, 0 }) }, 1e-4));
    Path gap = square();
    // The end stops 2e-4 short of the start, more than the tolerance. The path is then not closed
    // but still connected, because connectedness looks at the joints between successive segments
    // and not at the seam.
    gap.back() = Segment({ 0, 1 }, { 0, 2e-4 });
    EXPECT_FALSE(d2::isClosed(gap, 1e-4));
    EXPECT_TRUE(d2::isConnected(gap, 1e-4));
    EXPECT_EQ(d2::length(Path()), 0);
    EXPECT_EQ(d2::length(square(2)), 8);
}

TEST(Path, Vertices)
{
    using Points = std::vector<Point2d>;
    // The end point is added as a vertex only if it is apart from the start. The limit applies to
    // the squared distance: 5e-5 squared is 2.5e-9, below 1e-8, so that end is dropped.
    Path nearlyClosed = square();
    nearlyClosed.back() = Segment({ 0, 1 }, { 0, 5e-5 }); // squared gap 2.5e-9
    Path gapped = square();
    gapped.back() = Segment({ 0, 1 }, { 0, 2e-4 }); // squared gap 4e-8
    Path apart { Segment({ 0, 0 }, { 1, 0 }), Segment({ 5, 5 }, { 6, 5 }) };
    const struct {
        const char* name;
        Path path;
        Points vertices;
    } cases[] = {
        { "empty", Path(), {} },
        { "closed square", square(), { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } },
        { "end within 1e-8 squared of the start", nearlyClosed, { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } },
        { "end just outside", gapped, { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 2e-4 } } },
        { "one line", Path { Segment({ 0, 0 }, { 3, 4 }) }, { { 0, 0 }, { 3, 4 } } },
        { "full circle", Path { Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw) }, { { 1, 0 } } },
        // Only the starts of inner segments count, not where the one before ended.
        { "disjoint pieces", apart, { { 0, 0 }, { 5, 5 }, { 6, 5 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = d2::pathVertices(c.path);
        ASSERT_EQ(got.size(), c.vertices.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Tolerance 0 demands the exact coordinates, also for the nearly closed path, whose
            // start is kept unaveraged.
            expectNear(got[i], c.vertices[i], 0);
        }
    }
}

TEST(Path, ReversedConcatenatedAndLongest)
{
    const Segment arc({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw);
    const Path p { Segment({ 2, 0 }, { 1, 0 }), arc };
    // Reversing turns round both the order of the segments and each segment itself, so the arc
    // comes first and changes from counter-clockwise to clockwise. Its length must not change.
    const Path r = d2::reversed(p);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].type, Type::arcCw);
    EXPECT_EQ(r[0].from, arc.to);
    EXPECT_EQ(r[0].to, arc.from);
    EXPECT_EQ(r[0].length, arc.length);
    EXPECT_EQ(r[1], Segment({ 1, 0 }, { 2, 0 }));
    EXPECT_EQ(d2::concatenated(p, r).size(), 4u);
    EXPECT_EQ(
        d2::longestLineSegmentIndex(Path { arc, Segment({ 0, 0 }, { 0.5, 0 }), Segment({ 0, 0 }, { 3, 0 }) }), 2u);
    // Without any line the result is 0, the same as for a line at index 0, so a caller must check
    // the segment type if arcs may be alone.
    EXPECT_EQ(d2::longestLineSegmentIndex(Path { arc, arc }), 0u);
}

TEST(Path, MovePointAlongPath)
{
    const Path sq = square();
    struct Case {
        Point2d p;
        double s;
        bool closed;
        Point2d expected;
    };
    // Positive distances follow the path, negative ones run back. From (0.5, 0) a move of 3 uses
    // 0.5 + 1 + 1 up to (0, 1) and the last 0.5 down to (0, 0.5); a move of -1 passes the start
    // and reaches the same point. A distance below the tolerance, such as 5e-5, leaves the point
    // where it is.
    const Case cases[] = {
        { { 0.3, 0 }, 5e-5, true, { 0.3, 0 } }, { { 1, 0 }, 1.5, true, { 0.5, 1 } },
        { { 0.5, 0 }, -0.5, true, { 0, 0 } }, { { 0.5, 0 }, 3.0, true, { 0, 0.5 } },
        { { 0.5, 0 }, -1.0, true, { 0, 0.5 } },
        { { 0.5, 0 }, 10.0, false, { 0, 0 } }, // open: clamped at the chain's end
        { { 0.5, 0 }, -10.0, false, { 0, 0 } }, // open: clamped at the chain's start
    };
    for (const auto& c : cases) {
        expectNear(d2::movePointAlongPath(c.p, sq, c.s, c.closed, 1e-4), c.expected);
    }
    // On the unit circle a distance equals an angle, so pi / 2 is a quarter turn.
    const Path circle { Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw) };
    expectNear(d2::movePointAlongPath({ 1, 0 }, circle, pi / 2, true, 1e-4), { 0, 1 });
    expectNear(d2::movePointAlongPath({ 0, 1 }, circle, -pi / 2, true, 1e-4), { 1, 0 });
}

TEST(Path, DistancesAndSelfIntersection)
{
    // An empty path is infinitely far in effect: the point form yields the square root of the
    // largest double, the segment form the largest double itself. The slack of 1e140 is small
    // here, as the value is about 1.3e154 and neighbouring doubles there are more than 1e138
    // apart.
    EXPECT_NEAR(d2::distance(Point2d(0, 0), Path(), 1e-4), std::sqrt(std::numeric_limits<double>::max()), 1e140);
    EXPECT_EQ(d2::distance(Segment({ 0, 0 }, { 1, 0 }), Path(), 1e-4), std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(d2::distance(Point2d(0.5, 2), square(), 1e-4), 1.0);
    // The two diagonals cross at (1, 1). Joints shared by neighbouring segments do not count as
    // crossings, or the triangle and the square below would fail too.
    const Path eight { Segment({ 0, 0 }, { 2, 2 }), Segment({ 2, 2 }, { 2, 0 }), Segment({ 2, 0 }, { 0, 2 }),
        Segment({ 0, 2 }, { 0, 0 }) };
    EXPECT_FALSE(d2::isSelfIntersectionFree(eight));
    EXPECT_TRUE(d2::isSelfIntersectionFree(
        Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 0, 1 }), Segment({ 0, 1 }, { 0, 0 }) }));
    EXPECT_TRUE(d2::isSelfIntersectionFree(square()));
    // Extremes are taken along the given direction: the corners project to 0, 1, 2 and 1 on (1,
    // 1), so the lowest is the origin and the highest is (1, 1).
    const auto [lo, hi] = d2::extremePoints(square(), Vector2d(1, 1));
    EXPECT_EQ(lo, Point2d(0, 0));
    EXPECT_EQ(hi, Point2d(1, 1));
    // Parallel lines have no intersection; this is signalled by a coordinate that is not finite,
    // which callers have to test for.
    EXPECT_FALSE(
        std::isfinite(d2::lineIntersectionPoint(Segment({ 0, 0 }, { 1, 0 }), Segment({ 0, 1 }, { 1, 1 })).x()));
}

// The order is that of travel from the segment's start, and it is strict: a point is not before
// itself.
TEST(Path, IsBefore)
{
    const Segment line({ 0, 0 }, { 10, 0 });
    EXPECT_TRUE(d2::isBefore(line, { 2, 0 }, { 3, 0 }, 1e-4));
    EXPECT_FALSE(d2::isBefore(line, { 3, 0 }, { 2, 0 }, 1e-4));
    EXPECT_FALSE(d2::isBefore(line, { 3, 0 }, { 3, 0 }, 1e-4));
    const Segment ccw({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCcw);
    const Point2d early(std::cos(0.3), std::sin(0.3));
    const Point2d late(std::cos(2.0), std::sin(2.0));
    EXPECT_TRUE(d2::isBefore(ccw, early, late, 1e-4));
    EXPECT_FALSE(d2::isBefore(ccw, late, early, 1e-4));
    EXPECT_TRUE(d2::isBefore(ccw, { 1, 0 }, late, 1e-4));
    // Same ends as the arc above but the other way round, through the lower half. The angles
    // therefore fall from 0, and -0.3 comes before -2.0.
    const Segment cw({ 1, 0 }, { -1, 0 }, { 0, 0 }, Type::arcCw);
    const Point2d cwEarly(std::cos(-0.3), std::sin(-0.3));
    const Point2d cwLate(std::cos(-2.0), std::sin(-2.0));
    EXPECT_TRUE(d2::isBefore(cw, cwEarly, cwLate, 1e-4));
    EXPECT_FALSE(d2::isBefore(cw, cwLate, cwEarly, 1e-4));
}

// Equal factors keep an arc an arc, and a mirroring changes its direction. Unequal factors would
// make it an ellipse, so it is replaced by the chords of its discretized points: n points give n -
// 1 lines.
TEST(PathTransform, Scaled)
{
    const Segment arc({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw);
    const auto doubled = d2::scaled(2, 2, Path { arc });
    ASSERT_TRUE(doubled && doubled->size() == 1);
    EXPECT_EQ((*doubled)[0].type, Type::arcCcw);
    EXPECT_NEAR((*doubled)[0].radius, 2, 1e-12);
    const auto mirrored = d2::scaled(-1, 1, Path { arc });
    EXPECT_EQ((*mirrored)[0].type, Type::arcCw);
    const auto stretched = d2::scaled(2, 1, Path { arc });
    const auto d = arc.discretize();
    ASSERT_EQ(stretched->size(), d.size() - 1);
    EXPECT_EQ(stretched->back().to, Point2d(d.back().x() * 2, d.back().y()));
    // The factor 0 shrinks the line to a point, and no path is returned. An empty path has nothing
    // to collapse and comes back as an empty path, not as a missing one.
    EXPECT_FALSE(d2::scaled(0, 1, Path { Segment({ 0, 0 }, { 1, 0 }) }).has_value());
    EXPECT_TRUE(d2::scaled(0, 1, Path())->empty());
    // A full circle has equal ends from the outset, so coinciding ends do not make scaling fail as
    // they do for the line below.
    EXPECT_TRUE(d2::scaled(0.0, Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw)).has_value());
    EXPECT_FALSE(d2::scaled(0.0, Segment({ 1, 0 }, { 2, 0 })).has_value());
}

TEST(PathTransform, RejoinedAndConnected)
{
    // A ring cannot be made from a single line, so nothing is left. A lone arc is instead closed
    // to a full circle by moving its end to its start.
    EXPECT_TRUE(d2::rejoined(Path { Segment({ 0, 0 }, { 1, 0 }) }).empty());
    const auto circle = d2::rejoined(Path { Segment({ 1, 0 }, { 0, 1 }, { 0, 0 }, Type::arcCcw) });
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0].from, circle[0].to);
    EXPECT_EQ(circle[0].from, Point2d(1, 0));

    Path gappy = square();
    // The gap of 0.01 is closed by moving the end of the earlier segment to the start of the next,
    // hence 1.01 and not 1.
    gappy[1] = Segment({ 1.01, 0 }, { 1, 1 });
    const auto joined = d2::rejoined(gappy);
    ASSERT_EQ(joined.size(), 4u);
    EXPECT_EQ(joined[0].to, Point2d(1.01, 0));
    EXPECT_TRUE(d2::isClosed(joined, 1e-12));

    // A segment without length is dropped, which brings the count back to four.
    Path withDot = square();
    withDot.insert(withDot.begin() + 1, Segment({ 1, 0 }, { 1, 0 }));
    EXPECT_EQ(d2::rejoined(withDot).size(), 4u);

    // Here the later segment gives way: its start moves to the end of the one before, the reverse
    // of what rejoined does. With the flag set, the first start also moves to the last end.
    const auto c = d2::connected(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1.001, 0 }, { 2, 0 }) }, false);
    EXPECT_EQ(c[1].from, Point2d(1, 0));
    const Path open { Segment({ 0, 0.001 }, { 1, 0 }), Segment({ 1, 0 }, { 0, 0 }) };
    EXPECT_EQ(d2::connected(open, true)[0].from, Point2d(0, 0));
    EXPECT_EQ(d2::connected(open, false)[0].from, Point2d(0, 0.001));
}

TEST(PathTransform, PolylineAndZigzag)
{
    // The closing point is not repeated. For the circle that is one point fewer than discretize
    // yields, since its last point equals the first.
    EXPECT_EQ(d2::polylinePoints(square(), 1), (std::vector<Point2d> { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }));
    const Segment circle({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw);
    const auto d = circle.discretize();
    EXPECT_EQ(d2::polylinePoints(Path { circle }, 1).size(), d.size() - 1);
    EXPECT_EQ(d2::polylinePoints(Path { circle }, 0).size(), d.size() - 1);

    // A line of 0.9 is too short for one tooth of length 1 and comes back unchanged.
    const Path shortLine { Segment({ 0, 0 }, { 0.9, 0 }) };
    EXPECT_EQ(d2::zigzag(shortLine, 1, 0.5, 0), shortLine);
    // Ten teeth of length 1 need two segments each. Segments 0 and 2 climb to the tips of the
    // first two teeth, which stand on opposite sides at height 0.5.
    const auto teeth = d2::zigzag(Path { Segment({ 0, 0 }, { 10, 0 }) }, 1, 0.5, 0);
    ASSERT_EQ(teeth.size(), 20u);
    EXPECT_LT(teeth[0].to.y(), 0); // the first tooth stands on the right
    EXPECT_GT(teeth[2].to.y(), 0);
    EXPECT_NEAR(std::abs(teeth[0].to.y()), 0.5, 1e-9);
    const auto rounded = d2::zigzag(Path { Segment({ 0, 0 }, { 10, 0 }) }, 1, 0.5, 0.1);
    EXPECT_TRUE(d2::isConnected(rounded, 1e-9));
}

} // namespace
