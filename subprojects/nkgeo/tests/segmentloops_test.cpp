#include <nkcore/nkexception.h>
#include <nkgeo/d2/pointclusters.h>
#include <nkgeo/d2/segmentloops.h>
#include <nkgeo/d2/segmentsplit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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

Path square(double x0, double y0, double x1, double y1, bool ccw = true)
{
    Path p { line(x0, y0, x1, y0), line(x1, y0, x1, y1), line(x1, y1, x0, y1), line(x0, y1, x0, y0) };
    return ccw ? p : d2::reversed(p);
}

Path joined(Path a, const Path& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Point2d> starts(const Path& p)
{
    std::vector<Point2d> r;
    for (const auto& s : p) {
        r.push_back(s.from);
    }
    return r;
}

TEST(SplitAtIntersections, WorkedExamples)
{
    EXPECT_TRUE(d2::splitAtIntersections({}).empty());
    const Path single { line(0, 0, 1, 1) };
    EXPECT_EQ(d2::splitAtIntersections(single), single);

    const Path x = d2::splitAtIntersections({ line(-1, 0, 1, 0), line(0, -1, 0, 1) });
    EXPECT_EQ(x, (Path { line(-1, 0, 0, 0), line(0, 0, 1, 0), line(0, -1, 0, 0), line(0, 0, 0, 1) }));

    const Path t = d2::splitAtIntersections({ line(0, 0, 2, 0), line(1, 1, 1, 0) });
    EXPECT_EQ(t, (Path { line(0, 0, 1, 0), line(1, 0, 2, 0), line(1, 1, 1, 0) }));

    const Path overlap = d2::splitAtIntersections({ line(0, 0, 2, 0), line(1, 0, 3, 0) });
    EXPECT_EQ(overlap, (Path { line(0, 0, 1, 0), line(1, 0, 2, 0), line(1, 0, 2, 0), line(2, 0, 3, 0) }));

    const Path inner = d2::splitAtIntersections({ line(0, 0, 3, 0), line(1, 0, 2, 0) });
    EXPECT_EQ(inner, (Path { line(0, 0, 1, 0), line(1, 0, 2, 0), line(2, 0, 3, 0), line(1, 0, 2, 0) }));

    // Ends only touching: an exact copy.
    const Path touching = square(0, 0, 1, 1);
    EXPECT_EQ(d2::splitAtIntersections(touching), touching);

    // Two crossings 5e-5 apart cut the long line once, at the one found first.
    const Path close
        = d2::splitAtIntersections({ line(0, 0, 10, 0), line(5, -1, 5, 1), line(5.00005, -1, 5.00005, 1) });
    ASSERT_EQ(close.size(), 6u);
    EXPECT_EQ(close[0], line(0, 0, 5, 0));

    // An arc crossed twice by a line: three arc pieces about its centre, from its start.
    const Segment arc(Point2d(2, 0), Point2d(-2, 0), Point2d(0, 0), Type::arcCcw);
    const Path cut = d2::splitAtIntersections({ arc, line(-3, 1, 3, 1) });
    ASSERT_EQ(cut.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cut[i].type, Type::arcCcw);
        EXPECT_NEAR(cut[i].center.x(), 0, 1e-12);
        EXPECT_NEAR(cut[i].radius, 2, 1e-12);
    }
    EXPECT_EQ(cut[0].from, Point2d(2, 0));
    EXPECT_NEAR(cut[0].to.x(), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(cut[1].to.x(), -std::sqrt(3.0), 1e-12);
}

// The pre-filter must not change what an all-pairs test finds: a grid of crossing
// lines checked against the count of pieces it must give.
TEST(SplitAtIntersections, GridOfCrossingLines)
{
    Path lines;
    const int n = 30;
    for (int i = 0; i < n; ++i) {
        lines.push_back(line(-1, i + 0.5, n + 1, i + 0.5));
        lines.push_back(line(i + 0.25, -1, i + 0.25, n + 1));
    }
    EXPECT_EQ(d2::splitAtIntersections(lines).size(), static_cast<std::size_t>(2 * n * (n + 1)));
}

TEST(SplitAtIntersections, BadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(d2::splitAtIntersections({ line(0, 0, 1, 0), line(nan, 0, 1, 1) }).empty());
    EXPECT_TRUE(d2::polygonsFromSegments(joined(square(0, 0, 1, 1), { line(inf, 0, 1, 1) })).empty());
    EXPECT_THROW(d2::splitAtIntersections(square(0, 0, 1, 1), 3), NKexception);
    EXPECT_THROW(d2::polygonsFromSegments(square(0, 0, 1, 1), 3), NKexception);
    // Zero-length lines and arcs of radius 0 close nothing, and nothing breaks.
    EXPECT_TRUE(d2::polygonsFromSegments(
        { line(1, 1, 1, 1), Segment(Point2d(0, 0), Point2d(0, 0), Point2d(0, 0), Type::arcCcw) })
                    .empty());
    EXPECT_EQ(d2::polygonsFromSegments(joined(square(0, 0, 1, 1), { line(0.5, 0.5, 0.5, 0.5) })).size(), 1u);
}

TEST(ClusterPoints, JoinsNearPointsAndTouchingBoxes)
{
    EXPECT_TRUE(d2::weldedPoints({}, 1e-3).empty());
    const auto a = d2::weldedPoints({ { 0, 0 }, { 0.0005, 0 }, { 5, 5 } }, 1e-3);
    EXPECT_EQ(a[0], Point2d(0.00025, 0));
    EXPECT_EQ(a[1], a[0]);
    EXPECT_EQ(a[2], Point2d(5, 5));
    // Boxes of +-t touch at 2t apart, not beyond.
    const auto b = d2::weldedPoints({ { 0, 0 }, { 0.002, 0 } }, 1e-3);
    EXPECT_EQ(b[0], b[1]);
    const auto c = d2::weldedPoints({ { 0, 0 }, { 0.00201, 0 } }, 1e-3);
    EXPECT_NE(c[0], c[1]);
}

// The documented rule, all pairs: a point joins the first cluster with a member
// closer than t, then clusters whose boxes (members +- t) meet merge until none do.
std::vector<Point2d> clustersByAllPairs(const std::vector<Point2d>& points, double t)
{
    std::vector<std::size_t> clusterOf(points.size());
    std::vector<nkgeo::Box2d> boxes;
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::size_t best = boxes.size();
        for (std::size_t k = 0; k < i; ++k) {
            if (clusterOf[k] < best && nkgeo::squaredDistance(points[k], points[i]) < t * t) {
                best = clusterOf[k];
            }
        }
        if (best == boxes.size()) {
            boxes.emplace_back();
        }
        clusterOf[i] = best;
        nkgeo::extend(boxes[best], points[i] - nkgeo::Vector2d(t, t));
        nkgeo::extend(boxes[best], points[i] + nkgeo::Vector2d(t, t));
    }
    std::vector<std::size_t> root(boxes.size());
    for (std::size_t c = 0; c < root.size(); ++c) {
        root[c] = c;
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                if (root[a] == a && root[b] == b && nkgeo::overlaps(boxes[a], boxes[b])) {
                    nkgeo::extend(boxes[a], boxes[b]);
                    for (auto& r : root) {
                        r = r == b ? a : r;
                    }
                    merged = true;
                }
            }
        }
    }
    std::vector<nkgeo::Vector2d> sum(boxes.size(), nkgeo::Vector2d(0, 0));
    std::vector<double> count(boxes.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        sum[root[clusterOf[i]]] += points[i].toVector();
        ++count[root[clusterOf[i]]];
    }
    std::vector<Point2d> result;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t r = root[clusterOf[i]];
        result.push_back(Point2d::fromVector((1.0 / count[r]) * sum[r]));
    }
    return result;
}

// The grid lookups and the sorted merge sweep must give what the all-pairs rule
// gives: points on and beside cell borders, far from the origin, in numbers
// that make the lookup table grow, and at -0 and +0 (one place).
TEST(ClusterPoints, SameClustersAsTheAllPairsRule)
{
    std::mt19937 random(11);
    struct Case {
        double origin;
        double t;
        std::size_t count;
        double spread;
    };
    const Case cases[] = {
        { 0.0, 1e-3, 3000, 0.4 }, // dense: chains of clusters
        { 0.0, 1e-3, 3000, 40.0 }, // sparse: many cells, few neighbours
        { 1e6, 1e-3, 2000, 0.4 }, // far out, where the cell borders round
        { -7.5, 0.25, 2500, 30.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin + c.spread);
        std::uniform_real_distribution<double> along(0, c.spread);
        std::uniform_int_distribution<int> kind(0, 3);
        std::vector<Point2d> points;
        for (std::size_t i = 0; i < c.count; ++i) {
            Point2d p(c.origin + along(random), c.origin + along(random));
            if (kind(random) == 0) {
                // Onto a cell border of the grid, then a hair beside it.
                p = Point2d(std::round(p.x() / (2 * c.t)) * 2 * c.t, p.y());
            } else if (kind(random) == 1 && !points.empty()) {
                // Just within or just beyond t of an earlier point.
                const Point2d& q = points[i / 2];
                const double d = c.t * (kind(random) < 2 ? 0.999999 : 1.000001);
                p = Point2d(q.x() + d, q.y());
            }
            points.push_back(p);
        }
        EXPECT_EQ(d2::weldedPoints(points, c.t), clustersByAllPairs(points, c.t));
    }
    const auto zero = d2::weldedPoints({ { -0.0, 1 }, { 0.0, 1 }, { 5, 5 }, { 5, -0.0 }, { 5, 0.0 } }, 1e-6);
    EXPECT_EQ(zero[0], zero[1]);
    EXPECT_EQ(zero[3], zero[4]);
}

// Split points closer than the tolerance are one, the first found, also where
// they lie on either side of a border of the lookup grid, and where one place is
// reached once as -0 and once as +0 (no piece of length zero).
TEST(SplitAtIntersections, CloseSplitPointsAreOne)
{
    struct Case {
        double gap;
        std::size_t pieces;
    };
    // Two crossings of a line, on either side of x = 0.0002.
    for (const Case c : { Case { 0.99999e-4, 6 }, Case { 1.00001e-4, 7 } }) {
        SCOPED_TRACE(c.gap);
        const double x0 = 0.0002 - c.gap / 2;
        const double x1 = 0.0002 + c.gap / 2;
        const Path cut = d2::splitAtIntersections({ line(-1, 0, 1, 0), line(x0, -1, x0, 1), line(x1, -1, x1, 1) });
        EXPECT_EQ(cut.size(), c.pieces);
        EXPECT_EQ(cut[0], line(-1, 0, x0, 0));
    }
    const Path cut = d2::splitAtIntersections(
        { Segment(Point2d(-0.0, 0), Point2d(2, 0)), line(-1, 0, 1, 0), Segment(Point2d(0.0, 0), Point2d(3, 0)) });
    for (const auto& s : cut) {
        EXPECT_GT(s.length, 0.5);
    }
    EXPECT_EQ(cut.size(), 7u);
}

TEST(PolygonsFromSegments, WorkedExamples)
{
    EXPECT_TRUE(d2::polygonsFromSegments({}).empty());
    EXPECT_TRUE(
        d2::polygonsFromSegments({ Segment(Point2d(1, 0), Point2d(1, 0), Point2d(0, 0), Type::arcCcw) }).empty());

    const auto ccw = d2::polygonsFromSegments(square(0, 0, 1, 1));
    ASSERT_EQ(ccw.size(), 1u);
    EXPECT_EQ(ccw[0].orientation(), 1);
    EXPECT_EQ(ccw[0].segments.front().from, Point2d(0, 0));
    const auto cw = d2::polygonsFromSegments(square(0, 0, 1, 1, false));
    ASSERT_EQ(cw.size(), 1u);
    EXPECT_EQ(cw[0].orientation(), -1);

    // Two triangles sharing a diagonal: the outline, then the two diagonal pieces.
    const Path triangles { line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 0), line(0, 0, 1, 1), line(1, 1, 0, 1),
        line(0, 1, 0, 0) };
    const auto t = d2::polygonsFromSegments(triangles);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].segments.size(), 4u);
    EXPECT_NEAR(t[0].signedArea(), 1, 1e-12);
    EXPECT_EQ(t[1].orientation(), 0);

    // Overlapping squares: the union's eight sides, then the overlap.
    const auto o = d2::polygonsFromSegments(joined(square(0, 0, 2, 2), square(1, 1, 3, 3)));
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].segments.size(), 8u);
    EXPECT_NEAR(o[0].signedArea(), 7, 1e-12);
    EXPECT_NEAR(o[1].signedArea(), 1, 1e-12);

    // A figure eight: the walk turns right at the shared corner into the other square.
    const auto eight = d2::polygonsFromSegments(joined(square(0, 0, 1, 1), square(1, 1, 2, 2)));
    ASSERT_EQ(eight.size(), 2u);
    EXPECT_EQ(eight[0].boundingBox().lower, Point2d(1, 1));
    EXPECT_EQ(eight[1].boundingBox().lower, Point2d(0, 0));

    const auto twins = d2::polygonsFromSegments(joined(square(0, 0, 1, 1), square(0, 0, 1, 1)));
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(twins[0].segments, twins[1].segments);

    const auto frame = d2::polygonsFromSegments(joined(square(0, 0, 4, 4), square(1, 1, 2, 2, false)));
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].orientation() + frame[1].orientation(), 0);

    // A segment from the middle of the bottom side inwards is passed by; the bottom is merged again.
    const auto spur = d2::polygonsFromSegments(joined(square(0, 0, 2, 2), { line(1, 0, 1, 1) }));
    ASSERT_EQ(spur.size(), 1u);
    EXPECT_EQ(spur[0].segments.size(), 4u);

    // A spur out of a corner to the right of the boundary is followed, pruned, and the square found next.
    const auto right = d2::polygonsFromSegments(joined(square(0, 0, 2, 2), { line(2, 0, 3, -1) }));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(right[0].signedArea(), 4, 1e-12);

    // End points 0.0005 apart are joined; 0.00201 apart along one axis they are not.
    Path gap = square(0, 0, 1, 1);
    gap[3] = line(0, 1, 0, 0.0005);
    EXPECT_EQ(d2::polygonsFromSegments(gap).size(), 1u);
    gap[3] = line(0, 1, 0, 0.00201);
    EXPECT_TRUE(d2::polygonsFromSegments(gap).empty());

    // A circle cut by a line through its centre: one loop, the circle in one piece.
    const Segment circle(Point2d(1, 0), Point2d(1, 0), Point2d(0, 0), Type::arcCcw);
    const auto c = d2::polygonsFromSegments({ circle, line(-2, 0, 2, 0) });
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].segments.size(), 1u);
    EXPECT_NEAR(c[0].signedArea(), M_PI, 1e-2);
}

} // namespace

namespace {

// Long lines all crossing each other make quadratic work: refused with a clear error, not run out of memory.
TEST(SplitAtIntersections, CrossingBeyondThePairBudgetIsRefused)
{
    Path lines;
    for (int i = 0; i < 200; ++i) {
        lines.push_back(Segment(Point2d(0, i * i / 50.0), Point2d(1000, -i)));
    }
    EXPECT_THROW(d2::splitAtIntersections(lines, 200), NKexception);
    // Every pair crosses once: about 200 pieces per line.
    EXPECT_GT(d2::splitAtIntersections(lines, 10000).size(), 200u * 190u);
}

} // namespace
