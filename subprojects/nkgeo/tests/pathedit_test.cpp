/*
 * Checks the functions that cut, merge and trim paths, and those that build a connection between
 * two directed points. The editing cases use a square of side 4 and compare whole paths or their
 * ends, because the exact place of a cut matters. The connecting cases use radius 16 and cover the
 * shapes a connection can take, from nothing at all to two arcs; the common tangents of two
 * circles are checked at the end.
 */
#include <nkgeo/d2/connectingpath.h>
#include <nkgeo/d2/pathedit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

// The default slack is wide enough for expected values written with four decimals.
void expectNear(const Point2d& a, const Point2d& b, double tol = 1e-4)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

Path square()
{
    return Path { Segment({ 0, 0 }, { 4, 0 }), Segment({ 4, 0 }, { 4, 4 }), Segment({ 4, 4 }, { 0, 4 }),
        Segment({ 0, 4 }, { 0, 0 }) };
}

TEST(PathEdit, SplitAtAndSubPath)
{
    const Path sq = square();
    // A cut at a joint leaves no segment of length zero: the sides are shared out two and two.
    auto [head, tail] = d2::splitAt({ 4, 4 }, sq, 1e-4);
    EXPECT_EQ(head.size(), 2u);
    EXPECT_EQ(tail.size(), 2u);
    std::tie(head, tail) = d2::splitAt({ 0, 4 }, sq, 1e-4);
    EXPECT_EQ(head.size(), 3u);
    // A point off the path cuts nothing; the whole path is the head and the tail is empty.
    std::tie(head, tail) = d2::splitAt({ 9, 9 }, sq, 1e-4);
    EXPECT_EQ(head, sq);
    EXPECT_TRUE(tail.empty());
    std::tie(head, tail) = d2::splitAt({ 2, 0 }, sq, 1e-4);
    EXPECT_EQ(head, Path { Segment({ 0, 0 }, { 2, 0 }) });
    EXPECT_EQ(tail.front(), Segment({ 2, 0 }, { 4, 0 }));

    // The last two arguments are indexes into this list. From 0 to 1 the part goes round the
    // corner (4, 0), hence two segments; from 1 to 0 it runs on over the seam of the square.
    const std::vector<Point2d> points { { 2, 0 }, { 4, 2 } };
    const Path part = d2::subPath(sq, points, 0, 1);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part.back().to, Point2d(4, 2));
    const Path wrap = d2::subPath(sq, points, 1, 0);
    EXPECT_EQ(wrap.front().from, Point2d(4, 2));
    EXPECT_EQ(wrap.back().to, Point2d(2, 0));
    // Equal indexes mean the whole path, returned with its own start rather than starting at the
    // chosen point.
    EXPECT_EQ(d2::subPath(sq, points, 1, 1), sq);
}

TEST(PathEdit, MergeSegments)
{
    // The bottom side is split at (2, 0), where the path starts and ends. Merging has to work
    // across that seam, which moves the start to (0, 0).
    const Path startsMidSide { Segment({ 2, 0 }, { 4, 0 }), Segment({ 4, 0 }, { 4, 4 }), Segment({ 4, 4 }, { 0, 4 }),
        Segment({ 0, 4 }, { 0, 0 }), Segment({ 0, 0 }, { 2, 0 }) };
    const Path merged = d2::mergeSegments(startsMidSide, 1e-4);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged.front(), Segment({ 0, 0 }, { 4, 0 }));
    EXPECT_EQ(d2::mergeSegments(Path { Segment({ 0, 0 }, { 1, 0 }), Segment({ 1, 0 }, { 2, 0 }) }, 1e-4),
        Path { Segment({ 0, 0 }, { 2, 0 }) });
    EXPECT_EQ(d2::mergeSegments(Path { Segment({ 0, 0 }, { 1, 0 }) }, 1e-4).size(), 1u);
}

TEST(PathEdit, RemoveEndOverlap)
{
    // The added segment runs over half of the first side again and has to go; the square itself
    // must come back unchanged.
    Path chain = square();
    chain.push_back(Segment({ 0, 0 }, { 2, 0 }));
    EXPECT_EQ(d2::removeEndOverlap(chain, 1e-4), square());
    EXPECT_EQ(d2::removeEndOverlap(square(), 1e-4), square());
    EXPECT_EQ(d2::removeEndOverlap(Path { Segment({ 0, 0 }, { 1, 0 }) }, 1e-4).size(), 1u);
    // An end running back along the first side beyond its start is cut where it leaves it.
    Path past = square();
    past.back() = Segment({ 0, 4 }, { 0, 0 });
    past.push_back(Segment({ -1, 0 }, { 3, 0 }));
    const Path trimmed = d2::removeEndOverlap(past, 1e-4);
    EXPECT_EQ(trimmed.back().to, Point2d(0, 0));
}

TEST(ConnectingPath, Candidates)
{
    // A target just 0.3 away is joined by a plain line, even though the end direction (0, 1) does
    // not fit.
    EXPECT_EQ(
        d2::connectingPath({ 0, 0 }, { 1, 0 }, { 0.3, 0 }, { 0, 1 }, 16, 1e-4), Path { Segment({ 0, 0 }, { 0.3, 0 }) });
    EXPECT_TRUE(d2::connectingPath({ 0, 0 }, { 1, 0 }, { 0, 0 }, { 0, 1 }, 16, 1e-4).empty());
    const Path straight = d2::connectingPath({ 0, 0 }, { 1, 0 }, { 100, 0 }, { 1, 0 }, 16, 1e-4);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_TRUE(straight[0].isLine());
    EXPECT_NEAR(d2::length(straight), 100, 1e-9);
    // The target lies 32 = 2 * 16 to the left with the opposite direction, so a single half circle
    // of length 16 * pi suffices.
    const Path uTurn = d2::connectingPath({ 0, 0 }, { 1, 0 }, { 0, 32 }, { -1, 0 }, 16, 1e-4);
    ASSERT_EQ(uTurn.size(), 1u);
    EXPECT_EQ(uTurn[0].type, Type::arcCcw);
    EXPECT_NEAR(uTurn[0].length, 16 * std::numbers::pi, 1e-9);
    // Opposite turning sides close together: an S-curve of two arcs.
    const Path s = d2::connectingPath({ 0, 0 }, { 1, 0 }, { 10, -5 }, { 1, 0 }, 16, 1e-4);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].type, Type::arcCw);
    EXPECT_EQ(s[1].type, Type::arcCcw);
    EXPECT_EQ(s.back().to, Point2d(10, -5));
    EXPECT_TRUE(d2::isConnected(s, 1e-9));
}

TEST(ConnectingPath, CommonTangents)
{
    // Points come in pairs, first circle then second: two outer tangents, then the two crossing
    // ones. For the latter x = (1 + 1) / 10 = 0.2 and y = sqrt(1 - 0.04) = 0.9798.
    const auto t = d2::commonTangents({ 0, 0 }, 1, { 10, 0 }, 1, 1e-4);
    expectNear(t[0], { 0, 1 });
    expectNear(t[1], { 10, 1 });
    expectNear(t[2], { 0, -1 });
    expectNear(t[3], { 10, -1 });
    expectNear(t[4], { 0.2, 0.9798 });
    expectNear(t[5], { 9.8, -0.9798 });
    expectNear(t[6], { 0.2, -0.9798 });
    expectNear(t[7], { 9.8, 0.9798 });
    const auto d = d2::commonTangents({ 0, 0 }, 1, { 10, 0 }, 2, 1e-4);
    // With unequal radii it suffices that the second point of a pair lies on the second circle.
    EXPECT_NEAR(nkgeo::distance(d[1], Point2d(10, 0)), 2, 1e-9);
    EXPECT_GT(d[0].y(), 0);
}

} // namespace
