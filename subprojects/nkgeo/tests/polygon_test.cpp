/*
 * Checks polygons built from paths: their samples, area, centroid and box, the segment found for a
 * sample, and the paths cut between two samples. Most tests build a small shape whose values can
 * be worked out by hand, often the unit square with 11 samples to a side. The cleaning tests cover
 * what the constructor does to short segments and small gaps, and that exact input passes through
 * unchanged. The remaining ones hold on to handles and references to show that results stay valid
 * and shared after the polygon is copied, moved or asked again.
 */
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

using nkgeo::Point2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;
constexpr double pi = std::numbers::pi;

// Runs counterclockwise from the origin, each end equal to the next start, so the area is +1 and
// cleaning has nothing to change. Side k starts at sample 11 * k.
Path unitSquare()
{
    return Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0, 1 }),
        Segment({ 0, 1 }, { 0, 0 }) };
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
void expectNear(const Point2d& a, const Point2d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

TEST(Polygon, DefaultConstructedValues)
{
    const Polygon p;
    EXPECT_TRUE(p.boundarySamples().points.empty());
    EXPECT_TRUE(p.sparseSamples().points.empty());
    EXPECT_TRUE(p.polyline().empty());
    EXPECT_EQ(p.boundingBox(), nkgeo::Box2d());
    EXPECT_EQ(p.centroid(), Point2d(0, 0));
    EXPECT_FALSE(p.isCircle());
    EXPECT_EQ(p.signedArea(), 0);
    EXPECT_EQ(p.orientation(), 0);
    // An empty polygon has a width and height of minus infinity, not 0, so code that does
    // arithmetic with them has to deal with the empty case first.
    EXPECT_EQ(p.width(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(p.height(), -std::numeric_limits<double>::infinity());
}

TEST(Polygon, UnitSquareSamples)
{
    const Polygon p(unitSquare());
    const auto& b = p.boundarySamples();
    ASSERT_EQ(b.points.size(), 44u);
    for (std::uint32_t i = 0; i < 44; ++i) {
        // Integer division gives the side: samples 0 to 10 lie on side 0, 11 to 21 on side 1. A
        // vertex therefore counts for the side that starts there.
        EXPECT_EQ(b.segmentIndices[IntervalIndex(i)], i / 11) << i;
    }
    expectNear(b.points[IntervalIndex(1)], { 1.0 / 11, 0 });
    // Vertices are compared exactly, because they must be the segment ends themselves; points
    // between them, such as 1/11, carry rounding and get a tolerance.
    EXPECT_EQ(b.points[IntervalIndex(11)], Point2d(1, 0));
    EXPECT_EQ(b.points[IntervalIndex(33)], Point2d(0, 1));
    std::vector<std::uint32_t> sparse;
    for (const auto& i : p.sparseSamples().indices) {
        sparse.push_back(i.value());
    }
    // 0, 11, 22 and 33 are the four vertices; 32 is the sample just before the last vertex, at
    // (1/11, 1).
    EXPECT_EQ(sparse, (std::vector<std::uint32_t> { 0, 11, 22, 32, 33 }));
    for (std::size_t k = 0; k < sparse.size(); ++k) {
        EXPECT_EQ(p.sparseSamples().points[k], b.points[IntervalIndex(sparse[k])]);
    }
    EXPECT_DOUBLE_EQ(p.signedArea(), 1.0);
    expectNear(p.centroid(), { 0.5, 0.5 });
    EXPECT_EQ(p.polyline().size(), 4u);
    // samplePoints of the closed path equals the boundary samples; an open path adds its end.
    EXPECT_EQ(nkgeo::d2::samplePoints(unitSquare()).size(), 44u);
    EXPECT_EQ(nkgeo::d2::samplePoints(Path { Segment({ 0, 0 }, { 1, 0 }) }).size(), 12u);
}

TEST(Polygon, SegmentAtASample)
{
    // A slot: two lines joined by half circles, so that samples lie on both kinds.
    const Polygon p(
        Path { Segment({ 0, 0 }, { 10, 0 }), Segment({ 10, 0 }, { 10, 4 }, { 10, 2 }, Segment::Type::arcCcw),
            Segment({ 10, 4 }, { 0, 4 }), Segment({ 0, 4 }, { 0, 0 }, { 0, 2 }, Segment::Type::arcCcw) });
    ASSERT_EQ(p.segments.size(), 4u);
    const auto& b = p.boundarySamples();
    for (std::uint32_t i = 0; i < b.points.size(); ++i) {
        const IntervalIndex at(i);
        const Segment& s = p.segmentAt(at);
        // Comparing addresses shows that segmentAt refers to the polygon's own segment and does
        // not return a copy.
        EXPECT_EQ(&s, &p.segments[b.segmentIndices[at]]) << i;
        EXPECT_LT(nkgeo::d2::distance(b.points[at], Path { s }, 1e-12), 1e-9)
            << "sample " << i << " lies on its segment";
    }
    EXPECT_EQ(&p.segmentAt(IntervalIndex(0)), &p.segments[0]) << "the first vertex belongs to the segment it starts";
    const Polygon square(unitSquare());
    EXPECT_EQ(square.segmentAt(IntervalIndex(11)).from, Point2d(1, 0)) << "so does every other vertex";
    // 43 is the last sample, one step short of the origin; the origin itself is sample 0 and
    // belongs to the first side.
    EXPECT_EQ(square.segmentAt(IntervalIndex(43)).to, Point2d(0, 0));
}

TEST(Polygon, RectangleAndCircle)
{
    const Polygon r = nkgeo::d2::createRectangle({ 0, 0 }, { 2, 1 });
    // createRectangle goes up the left side first, so its contour is clockwise and its area
    // negative: -(2 * 1) = -2.
    EXPECT_DOUBLE_EQ(r.signedArea(), -2.0);
    EXPECT_EQ(r.orientation(), -1);
    EXPECT_TRUE(r.isClockwise());
    EXPECT_EQ(r.width(), 2);
    EXPECT_EQ(r.height(), 1);
    ASSERT_EQ(r.segments.size(), 4u);
    const Point2d starts[] = { { 0, 0 }, { 0, 1 }, { 2, 1 }, { 2, 0 } };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.segments[i].from, starts[i]);
    }

    // An arc whose two ends coincide is a full circle, here of radius 2.
    const Polygon c(Path { Segment({ 2, 0 }, { 2, 0 }, { 0, 0 }, Type::arcCcw) });
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_TRUE(c.isCircle());
    // The area is an approximation from below: it must lie between about 12.554 and the exact
    // 12.566.
    EXPECT_LT(c.signedArea(), pi * 4);
    EXPECT_GT(c.signedArea(), pi * 4 * 0.999);
}

TEST(Polygon, PathConstructorCleansUp)
{
    // One open line stays.
    EXPECT_EQ(Polygon(Path { Segment({ 0, 0 }, { 1, 0 }) }).segments.size(), 1u);
    // All segments too short: empty.
    EXPECT_TRUE(
        Polygon(Path { Segment({ 0, 0 }, { 0.00005, 0 }), Segment({ 0.00005, 0 }, { 0, 0 }) }).segments.empty());
    // A short line between two longer lines is removed; the next starts at its start.
    const Polygon p(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1.00005, 0 }),
        Segment({ 1.00005, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0, 0 }) });
    // Four segments went in. The one 0.00005 long is dropped, and its successor starts at (1, 0)
    // instead of (1.00005, 0), so the chain has no gap.
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.segments[1].from, Point2d(1, 0));
    // A short last segment: removed, the first rebuilt to start at its start.
    const Polygon q(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0.00005, 0 }),
        Segment({ 0.00005, 0 }, { 0, 0 }) });
    ASSERT_EQ(q.segments.size(), 3u);
    // With the last segment gone, the contour ends at (0.00005, 0), and the first segment has to
    // start there for it to close.
    EXPECT_EQ(q.segments.front().from, Point2d(0.00005, 0));
    // A last end 1e-3 away from the first start is moved onto it.
    const Polygon g(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 1, 1 }), Segment({ 1, 1 }, { 0.001, 0 }) });
    EXPECT_EQ(g.segments.back().to, Point2d(0, 0));
    EXPECT_TRUE(nkgeo::d2::isClosed(g.segments, 1e-9));
}

// A polygon read back is built again from its stored segments: arcs whose ends
// meet exactly must come out to the last bit as they went in, or every save
// of a read polygon would differ from the one before. Random slots and rings:
// arcs of both senses and any sweep, with and without lines between them.
TEST(Polygon, CleaningKeepsArcsWhoseEndsMeet)
{
    // A fixed seed repeats the same shapes on each run, so a failing round can be reproduced.
    std::mt19937 random(20261229);
    // The shortest possible arc is a sixth of a half circle of radius 0.01, about 0.005 long. That
    // is far above the 0.00005 that cleaning drops, so no arc may vanish.
    std::uniform_real_distribution<double> coordinate(-500, 500), radius(0.01, 80), angle(0, 2 * pi), length(0, 200);
    std::size_t arcs = 0;
    for (int round = 0; round < 400; ++round) {
        const Point2d c(coordinate(random), coordinate(random));
        const double r = radius(random);
        const Type sense = round % 2 == 0 ? Type::arcCcw : Type::arcCw;
        const double sign = sense == Type::arcCcw ? 1 : -1;
        // Gives 2 to 6 pieces per half circle.
        const int pieces = 2 + static_cast<int>(random() % 5);
        const double start = angle(random);
        // Every third round has no straight part, which turns the slot into a ring made of arcs
        // alone.
        const double straight = round % 3 == 0 ? 0.0 : length(random);
        const auto on
            = [&](double a, double dx) { return Point2d(c.x() + dx + r * std::cos(a), c.y() + r * std::sin(a)); };
        // Half a circle in pieces, a line across (unless of length 0), the other half, a line back.
        Path path;
        for (int half = 0; half < 2; ++half) {
            const double dx = half == 0 ? 0.0 : straight;
            for (int k = 0; k < pieces; ++k) {
                // Piece k of a half covers k/pieces to (k+1)/pieces of a half turn. With 4 pieces,
                // half 1 and k = 2, it starts 1.5 * pi from start, in the direction of sign.
                const double a0 = start + sign * pi * (half + static_cast<double>(k) / pieces);
                const double a1 = start + sign * pi * (half + static_cast<double>(k + 1) / pieces);
                // The previous end is reused rather than computed again, since the same point from
                // another angle could differ in its last bit and the ends would no longer meet
                // exactly.
                const Point2d from = path.empty() ? on(a0, dx) : path.back().to;
                // The last arc of a ring takes the very first point for the same reason: the
                // cosine of start plus a full turn need not equal that of start.
                const Point2d to = half == 1 && k == pieces - 1 && straight == 0.0 ? path.front().from : on(a1, dx);
                path.emplace_back(from, to, Point2d(c.x() + dx, c.y()), sense);
                ++arcs;
            }
            if (straight != 0.0) {
                // The first line leads to the shifted half circle, the second back to the first
                // point, which closes the slot exactly.
                const Point2d to = half == 0 ? on(start + sign * pi, straight) : path.front().from;
                path.emplace_back(path.back().to, to);
            }
        }
        SCOPED_TRACE(round);
        const Polygon p(path);
        ASSERT_EQ(p.segments.size(), path.size());
        for (std::size_t i = 0; i < path.size(); ++i) {
            EXPECT_TRUE(p.segments[i] == path[i]) << "segment " << i;
        }
        // Building from already cleaned segments must change nothing.
        EXPECT_TRUE(Polygon(p.segments).segments == p.segments);
    }
    EXPECT_GT(arcs, 1000u);
}

TEST(Polygon, CopiesAndMovesKeepValuesApart)
{
    Polygon p(unitSquare());
    const auto handle = p.signedAreaHandle();
    // Taken but not read until p has been moved from and assigned again, so its samples are first
    // computed after the source changed.
    const auto samples = p.boundarySamplesHandle();
    EXPECT_EQ(p.signedArea(), 1.0);
    const Polygon copy(p);
    EXPECT_EQ(copy.computationCounts()[6], 0u); // nothing derived is copied
    EXPECT_EQ(copy.signedArea(), 1.0);
    Polygon moved(std::move(p));
    p = Polygon(Path { Segment({ 0, 0 }, { 3, 0 }), Segment({ 3, 0 }, { 3, 3 }), Segment({ 3, 3 }, { 0, 0 }) });
    // Handles keep their geometry, even unevaluated ones and after the source changed.
    EXPECT_EQ(handle.get(), 1.0);
    EXPECT_EQ(samples.get().points.size(), 44u);
    // The new triangle has area 3 * 3 / 2 = 4.5, while the older handle above still gives the
    // square's 1.
    EXPECT_DOUBLE_EQ(p.signedArea(), 4.5);
    {
        Polygon shortLived(unitSquare());
        const auto box = shortLived.boundingBoxHandle();
        const auto dead = std::move(box);
        // The polygon is emptied before the box is read, so the handle itself must keep the
        // square's geometry alive.
        shortLived = Polygon();
        EXPECT_EQ(dead.get().upper, Point2d(1, 1));
    }
}

TEST(Polygon, SubPaths)
{
    const Polygon p(unitSquare());
    const auto idx = [](std::uint32_t i) { return IntervalIndex(i); };
    const Path& side = p.subPath(idx(0), idx(11));
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0], Segment({ 0, 0 }, { 1, 0 }));
    // Asking for the same pair again returns the same stored path, so references stay usable.
    EXPECT_EQ(&p.subPath(idx(0), idx(11)), &side);

    // From (5/11, 0) to the corner, then up to (1, 5/11): sample 16 is the fifth after vertex 11.
    const Path& corner = p.subPath(idx(5), idx(16));
    ASSERT_EQ(corner.size(), 2u);
    expectNear(corner[0].from, { 5.0 / 11, 0 });
    expectNear(corner[1].to, { 1, 5.0 / 11 });

    // An end index below the start index runs on past the origin: sample 40 is at (0, 4/11), the
    // path goes down to (0, 0) and then to (3/11, 0).
    const Path& wrap = p.subPath(idx(40), idx(3));
    ASSERT_EQ(wrap.size(), 2u);
    expectNear(wrap[1].to, { 3.0 / 11, 0 });

    // Equal indices mean once around, not an empty path. Side 0 is cut at the sample, so there are
    // its rest, three whole sides and its beginning: 5 segments.
    const Path& loop = p.subPath(idx(7), idx(7));
    ASSERT_EQ(loop.size(), 5u);
    expectNear(loop.front().from, { 7.0 / 11, 0 });
    expectNear(loop.back().to, { 7.0 / 11, 0 });

    const Path& toStart = p.subPath(idx(38), idx(0));
    // Ending at sample 0 stops at the end of the last side, with no zero-length piece of side 0
    // added.
    ASSERT_EQ(toStart.size(), 1u);
    EXPECT_EQ(toStart.back().to, Point2d(0, 0));

    const Polygon circle(Path { Segment({ 1, 0 }, { 1, 0 }, { 0, 0 }, Type::arcCcw) });
    const auto& i5 = circle.boundarySamples().points[idx(5)];
    const Path& full = circle.subPath(idx(5), idx(5));
    // A circle cut at one sample stays a single full arc that now starts at that sample; it is not
    // split at its old start.
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].from, i5);
    EXPECT_NEAR(full[0].length, 2 * pi, 1e-9);

    // The square has samples 0 to 43, so 44 is the first index out of range.
    EXPECT_ANY_THROW(p.subPath(idx(44), idx(0)));
}

} // namespace
