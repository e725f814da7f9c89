#include <nkcore/nkexception.h>
#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/d2/regionunion.h>
#include <nkgeo/d2/segmentbuffer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

Segment line(double x0, double y0, double x1, double y1)
{
    return Segment(Point2d(x0, y0), Point2d(x1, y1));
}

Path square(double x0, double y0, double x1, double y1)
{
    return { line(x0, y0, x1, y0), line(x1, y0, x1, y1), line(x1, y1, x0, y1), line(x0, y1, x0, y0) };
}

// A counter-clockwise rectangle with corners rounded by r.
Path roundedRectangle(double w, double h, double r)
{
    const auto arc = [](double cx, double cy, double r, double a0) {
        const double a1 = a0 + std::numbers::pi / 2;
        return Segment(Point2d(cx + r * std::cos(a0), cy + r * std::sin(a0)),
            Point2d(cx + r * std::cos(a1), cy + r * std::sin(a1)), Point2d(cx, cy), Type::arcCcw);
    };
    return { line(r, 0, w - r, 0), arc(w - r, r, r, -std::numbers::pi / 2), line(w, r, w, h - r),
        arc(w - r, h - r, r, 0), line(w - r, h, r, h), arc(r, h - r, r, std::numbers::pi / 2), line(0, h - r, 0, r),
        arc(r, r, r, std::numbers::pi) };
}

// A slot: two half circles joined by lines, counter-clockwise.
Path slot(double length, double r)
{
    return { line(0, -r, length, -r),
        Segment(Point2d(length, -r), Point2d(length, r), Point2d(length, 0), Type::arcCcw), line(length, r, 0, r),
        Segment(Point2d(0, r), Point2d(0, -r), Point2d(0, 0), Type::arcCcw) };
}

// Every point of the offset, sampled at most 0.1 apart, lies at |x| from the chain.
void expectAtDistance(const Path& offset, const Path& chain, double x)
{
    ASSERT_FALSE(offset.empty());
    double worst = 0;
    for (const Segment& s : offset) {
        const std::size_t n = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(s.length / 0.1)) + 1);
        for (const Point2d& p : s.samplePoints(n)) {
            worst = std::max(worst, std::abs(d2::distance(p, chain, 1e-4) - std::abs(x)));
        }
    }
    EXPECT_LT(worst, 1e-6);
}

TEST(SegmentBuffer, WorkedExamples)
{
    const auto [stadium, none] = d2::segmentBuffer(line(0, 0, 10, 0), 1);
    ASSERT_EQ(stadium.segments.size(), 4u);
    EXPECT_EQ(stadium.segments[0].from, Point2d(0, 1));
    EXPECT_EQ(stadium.segments[1].from, Point2d(0, -1));
    EXPECT_EQ(stadium.segments[1].to, Point2d(10, -1));
    EXPECT_EQ(stadium.segments[3].to, Point2d(0, 1));
    EXPECT_NEAR(stadium.signedArea(), 20 + std::numbers::pi, 2e-2);
    EXPECT_TRUE(none.segments.empty());

    const Segment quarter(Point2d(5, 0), Point2d(0, 5), Point2d(0, 0), Type::arcCcw);
    const auto wide = d2::segmentBuffer(quarter, 1).first;
    ASSERT_EQ(wide.segments.size(), 4u);
    EXPECT_NEAR(wide.segments[0].radius, 6, 1e-12);
    EXPECT_NEAR(wide.segments[2].radius, 4, 1e-12);
    EXPECT_EQ(wide.segments[2].type, Type::arcCw);
    EXPECT_EQ(wide.orientation(), 1);

    const Segment small(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Type::arcCcw);
    const auto three = d2::segmentBuffer(small, 2).first;
    ASSERT_EQ(three.segments.size(), 3u);
    // The end circles meet on the far side of the centre.
    EXPECT_LT(three.segments[1].to.x() + three.segments[1].to.y(), 0);
    EXPECT_EQ(d2::segmentBuffer(Segment(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Type::arcCcw), 1 - 5e-5)
                  .first.segments.size(),
        3u);
    EXPECT_EQ(d2::segmentBuffer(Segment(Point2d(1, 0), Point2d(0, 1), Point2d(0, 0), Type::arcCcw), 1 - 2e-4)
                  .first.segments.size(),
        4u);

    EXPECT_TRUE(d2::segmentBuffer(Segment(Point2d(1, 0), Point2d(-1, 0), Point2d(0, 0), Type::arcCcw), 0.5)
                    .second.segments.empty());
    EXPECT_FALSE(d2::segmentBuffer(Segment(Point2d(1, 0), Point2d(0, -1), Point2d(0, 0), Type::arcCcw), 0.5)
                     .second.segments.empty());
    const Segment circle(Point2d(1, 0), Point2d(1, 0), Point2d(0, 0), Type::arcCcw);
    EXPECT_FALSE(d2::segmentBuffer(circle, 0.5).second.segments.empty());
    EXPECT_EQ(
        d2::segmentBuffer(Segment(Point2d(0, 5), Point2d(5, 0), Point2d(0, 0), Type::arcCw), 1).first.orientation(), 1);

    EXPECT_TRUE(d2::pathBuffers({}, 1).empty());
    EXPECT_EQ(d2::pathBuffers({ line(0, 0, 10, 0), circle }, -0.5).size(), 3u);
    // Nothing to buffer: no distance, a point, an arc without radius.
    EXPECT_TRUE(d2::segmentBuffer(line(0, 0, 10, 0), 0).first.segments.empty());
    EXPECT_TRUE(d2::segmentBuffer(line(1, 1, 1, 1), 1).first.segments.empty());
    EXPECT_TRUE(d2::segmentBuffer(Segment(Point2d(1, 1), Point2d(1, 1), Point2d(1, 1), Type::arcCcw), 1)
                    .first.segments.empty());
}

TEST(UniteRegions, WorkedExamples)
{
    EXPECT_TRUE(d2::uniteRegions({}).empty());
    const auto two = d2::uniteRegions({ { Polygon(square(0, 0, 2, 2)), {} }, { Polygon(square(1, 1, 3, 3)), {} } });
    ASSERT_EQ(two.size(), 1u);
    EXPECT_TRUE(two[0].innerPolygons.empty());
    EXPECT_NEAR(two[0].area(), 7, 1e-9);
    EXPECT_EQ(
        d2::uniteRegions({ { Polygon(square(0, 0, 1, 1)), {} }, { Polygon(square(2, 0, 3, 1)), {} } }).size(), 2u);
    const auto frame
        = d2::uniteRegions({ { Polygon(square(0, 0, 4, 4)), { Polygon(d2::reversed(square(1, 1, 2, 2))) } } });
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].innerPolygons.size(), 1u);
    EXPECT_NEAR(frame[0].area(), 15, 1e-9);
    EXPECT_TRUE(d2::innerOuterPolygonsFromLoops({ Polygon(d2::reversed(square(0, 0, 1, 1))) }).empty());

    // A larger outline replaces the first smaller one inside it only.
    const auto nested = d2::innerOuterPolygonsFromLoops(
        { Polygon(square(1, 1, 2, 2)), Polygon(square(3, 1, 4, 2)), Polygon(square(0, 0, 10, 10)) });
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_NEAR(nested[0].area(), 100, 1e-9);
    EXPECT_NEAR(nested[1].area(), 1, 1e-9);
    // Of nested clockwise loops the innermost stays.
    const auto holes = d2::innerOuterPolygonsFromLoops({ Polygon(square(0, 0, 10, 10)),
        Polygon(d2::reversed(square(1, 1, 9, 9))), Polygon(d2::reversed(square(2, 2, 8, 8))) });
    ASSERT_EQ(holes.size(), 1u);
    ASSERT_EQ(holes[0].innerPolygons.size(), 1u);
    EXPECT_NEAR(holes[0].innerPolygons[0].area(), 36, 1e-9);
}

TEST(OffsetPath, WorkedExamples)
{
    const Path sq = square(0, 0, 10, 10);
    EXPECT_EQ(d2::offsetPath(sq, 5e-5), sq);
    EXPECT_EQ(d2::offsetPath({ line(0, 0, 10, 0) }, 1), (Path { line(0, -1, 10, -1) }));
    EXPECT_EQ(d2::offsetPath({ line(0, 0, 10, 0) }, -1), (Path { line(0, 1, 10, 1) }));
    const Segment ccw(Point2d(5, 0), Point2d(0, 5), Point2d(0, 0), Type::arcCcw);
    EXPECT_NEAR(d2::offsetPath({ ccw }, 1).front().radius, 6, 1e-12);
    EXPECT_NEAR(d2::offsetPath({ ccw }, -1).front().radius, 4, 1e-12);
    const Segment cw(Point2d(0, 5), Point2d(5, 0), Point2d(0, 0), Type::arcCw);
    EXPECT_NEAR(d2::offsetPath({ cw }, 1).front().radius, 4, 1e-12);
    EXPECT_TRUE(d2::offsetPath({ Segment(Point2d(0, 1), Point2d(1, 0), Point2d(0, 0), Type::arcCw) }, 1).empty());

    const Path outside = d2::offsetPath(sq, 1);
    ASSERT_FALSE(outside.empty());
    EXPECT_TRUE(d2::isClosed(outside, 1e-4));
    EXPECT_EQ(Polygon(outside).orientation(), 1);
    EXPECT_NEAR(Polygon(outside).area(), 100 + 40 + std::numbers::pi, 0.05);
    EXPECT_NEAR(outside.front().from.x(), 0, 0.11);
    EXPECT_NEAR(outside.front().from.y(), -1, 1e-6);
    expectAtDistance(outside, sq, 1);

    const Path inside = d2::offsetPath(sq, -1);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(inside.front().from, Point2d(1, 1));
    EXPECT_NEAR(Polygon(inside).area(), 64, 1e-9);
    const Path clockwiseInside = d2::offsetPath(d2::reversed(sq), 1);
    EXPECT_EQ(Polygon(clockwiseInside).orientation(), -1);
    EXPECT_NEAR(Polygon(clockwiseInside).area(), 64, 1e-9);

    const Path corner { line(0, 0, 10, 0), line(10, 0, 10, 10) };
    const Path right = d2::offsetPath(corner, 1);
    ASSERT_FALSE(right.empty());
    EXPECT_NEAR(right.front().from.y(), -1, 1e-6);
    EXPECT_NEAR(right.back().to.x(), 11, 1e-6);
    expectAtDistance(right, corner, 1);
    const Path left = d2::offsetPath(corner, -1);
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(left.front().from.y(), 1, 1e-6);
    EXPECT_NEAR(left.back().to.x(), 9, 1e-6);
    expectAtDistance(left, corner, 1);

    // Inward by more than half the width: nothing left.
    EXPECT_TRUE(d2::offsetPath(sq, -6).empty());
}

// An open chain whose buffers enclose a hole: an offset to the right at least
// as long as the longest segment is refused, while one as far to the left is
// the contour on that side.
TEST(OffsetPath, LongOffsetOfAnOpenChainIsRefusedOnlyToTheRight)
{
    // Unit steps around a 20 x 20 square, open by a gap of 2 at (0, 0)-(2, 0).
    Path u;
    const Point2d corners[] = { { 20, 0 }, { 20, 20 }, { 0, 20 }, { 0, 0 } };
    Point2d at(2, 0);
    for (const Point2d& c : corners) {
        while (nkgeo::distance(at, c) > 0.5) {
            const Point2d next = at + (1.0 / nkgeo::distance(at, c)) * (c - at);
            u.push_back(Segment(at, next));
            at = next;
        }
    }
    EXPECT_FALSE(d2::offsetPath(u, 0.5).empty());
    EXPECT_FALSE(d2::offsetPath(u, -0.5).empty());
    EXPECT_TRUE(d2::offsetPath(u, 1.5).empty());
    EXPECT_TRUE(d2::offsetPath(u, 1.0).empty());
    // To the left (inside the square) the offset is the inner square's side
    // from x = 1.5 round to x = 1.5, the gap's ends cut off.
    for (const double x : { -1.0, -1.5 }) {
        SCOPED_TRACE(x);
        const Path inner = d2::offsetPath(u, x);
        ASSERT_EQ(inner.size(), 4u);
        for (const Segment& s : inner) {
            EXPECT_TRUE(s.isLine());
        }
        expectAtDistance(inner, u, x);
        EXPECT_NEAR(inner.front().from.y(), -x, 1e-6);
        EXPECT_NEAR(inner.back().to.x(), -x, 1e-6);
        EXPECT_NEAR(inner[1].from.x(), 20 + x, 1e-6);
        EXPECT_NEAR(inner[2].from.y(), 20 + x, 1e-6);
    }
}

TEST(OffsetPath, DistanceIsTheOffsetEverywhere)
{
    const std::vector<Path> closed { roundedRectangle(40, 20, 3), slot(30, 4), roundedRectangle(10, 10, 0.2) };
    for (const Path& chain : closed) {
        for (const double kerf : { 0.1, 0.2, 0.3, -0.1, -0.3 }) {
            SCOPED_TRACE(kerf);
            const Path offset = d2::offsetPath(chain, kerf);
            EXPECT_TRUE(d2::isClosed(offset, 1e-4));
            expectAtDistance(offset, chain, kerf);
        }
    }
    Path open = roundedRectangle(40, 20, 3);
    open.pop_back();
    open.pop_back();
    for (const double kerf : { 0.1, 0.3, -0.2 }) {
        SCOPED_TRACE(kerf);
        expectAtDistance(d2::offsetPath(open, kerf), open, kerf);
    }
}

TEST(OffsetPath, BadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(d2::offsetPath({}, 1).empty());
    EXPECT_TRUE(d2::offsetPath(square(0, 0, 10, 10), nan).empty());
    EXPECT_TRUE(d2::offsetPath(square(0, 0, 10, 10), inf).empty());
    EXPECT_TRUE(d2::offsetPath({ line(0, 0, inf, 0), line(inf, 0, 0, 1) }, 1).empty());
    EXPECT_TRUE(d2::offsetPath({ line(1, 1, 1, 1) }, 1).empty());
    EXPECT_TRUE(d2::offsetPath({ Segment(Point2d(1, 1), Point2d(1, 1), Point2d(1, 1), Type::arcCcw) }, 1).empty());
    // A zero-length piece inside a chain changes nothing.
    Path withPoint = square(0, 0, 10, 10);
    withPoint.insert(withPoint.begin() + 1, line(10, 0, 10, 0));
    EXPECT_NEAR(Polygon(d2::offsetPath(withPoint, -1)).area(), 64, 1e-9);
    EXPECT_THROW(d2::offsetPath(square(0, 0, 10, 10), 1, 3), NKexception);
}

} // namespace
