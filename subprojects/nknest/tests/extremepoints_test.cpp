/*
 * Checks the corner-point functions of extremepoints.h against written-out answers. leftmostLowest
 * and lowestLeftmost get a copy of the points, as they may reorder it, and expectExtremesFirst
 * compares that copy with the untouched original. The forms ending in Point read the original
 * itself and must give the same corner.
 */
#include <gtest/gtest.h>
#include <nknest/extremepoints.h>

#include <algorithm>
#include <vector>

using nkgeo::d2::IntPoint;

namespace {

using Points = std::vector<IntPoint>;

// The points of the extreme primary coordinate stand before all others, and
// the vector still holds the same points.
void expectExtremesFirst(const Points& before, const Points& after, std::int32_t IntPoint::*primary)
{
    ASSERT_EQ(after.size(), before.size());
    const auto less = [](const IntPoint& a, const IntPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    // Sorted copies compare equal whatever the order was, so reordering passes while a lost,
    // changed or extra point fails.
    Points a = before;
    Points b = after;
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    EXPECT_EQ(a, b);
    // The points must not be empty, since the first one seeds the minimum.
    std::int32_t m = before.front().*primary;
    for (const IntPoint& p : before) {
        m = std::min(m, p.*primary);
    }
    // Repeats count too. For x values 5, 1, 3, 1, 8 the minimum is 1 and k is 2, so indices 0 and
    // 1 must hold x = 1 and no later index may.
    const auto k = std::count_if(before.begin(), before.end(), [&](const IntPoint& p) { return p.*primary == m; });
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(after.size()); ++i) {
        EXPECT_EQ(after[static_cast<std::size_t>(i)].*primary == m, i < k) << i;
    }
}

} // namespace

TEST(ExtremePoints, CornerPointsAndTheVectorReorderedWithTheExtremesFirst)
{
    struct Case {
        Points points;
        // Smallest x, then smallest y among equals; the next field swaps the two. In the second
        // case { 1, 2 } beats { 1, 4 }, and { 3, 0 } beats { 8, 0 }.
        IntPoint leftmostLowest;
        IntPoint lowestLeftmost;
    };
    const Case cases[] = {
        { { { 7, -3 } }, { 7, -3 }, { 7, -3 } },
        { { { 5, 9 }, { 1, 4 }, { 3, 0 }, { 1, 2 }, { 8, 0 } }, { 1, 2 }, { 3, 0 } },
        // Signed coordinates.
        { { { -2, 5 }, { 3, -8 }, { -2, -1 }, { 0, -8 } }, { -2, -1 }, { 0, -8 } },
        // Equal points.
        { { { 4, 4 }, { 6, 1 }, { 4, 4 }, { 6, 1 } }, { 4, 4 }, { 6, 1 } },
        // The extreme last in the vector.
        { { { 9, 9 }, { 8, 8 }, { 7, 7 }, { 6, 6 }, { 5, 5 }, { 4, 4 }, { 3, 3 }, { 2, 2 }, { 1, 1 } }, { 1, 1 },
            { 1, 1 } },
    };
    for (const Case& c : cases) {
        Points byX = c.points;
        EXPECT_EQ(nknest::leftmostLowest(byX), c.leftmostLowest);
        expectExtremesFirst(c.points, byX, &IntPoint::x);
        EXPECT_EQ(nknest::leftmostLowestPoint(c.points), c.leftmostLowest);
        Points byY = c.points;
        EXPECT_EQ(nknest::lowestLeftmost(byY), c.lowestLeftmost);
        expectExtremesFirst(c.points, byY, &IntPoint::y);
        EXPECT_EQ(nknest::lowestLeftmostPoint(c.points), c.lowestLeftmost);
    }
}

TEST(ExtremePoints, AllOnTheExtremeLineLeavesTheVectorAsItIs)
{
    const Points column { { 2, 9 }, { 2, -4 }, { 2, 7 }, { 2, -4 } };
    Points points = column;
    // The corner stands at indices 1 and 3 and must be found without moving either.
    EXPECT_EQ(nknest::leftmostLowest(points), (IntPoint { 2, -4 }));
    EXPECT_EQ(points, column);
    const Points row { { 9, 3 }, { -1, 3 }, { 5, 3 } };
    points = row;
    EXPECT_EQ(nknest::lowestLeftmost(points), (IntPoint { -1, 3 }));
    EXPECT_EQ(points, row);
}
