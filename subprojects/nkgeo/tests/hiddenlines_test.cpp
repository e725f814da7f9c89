/*
 * Checks which pieces of 3D lines survive removeHiddenLines once they are projected and split at
 * the edges of triangles. Most cases use the identity view, where x and y carry over and a greater
 * z lies farther behind. Lines run along x against one shared triangle in the plane z = 0, so the
 * expected pieces can be read off as x ranges.
 */
#include <nkgeo/d3/hiddenlines.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

const std::vector<Triangle3d> oneTriangle { { Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(0, 10, 0) } };

// Reduces each piece to its x range, rounded to six decimals so that exact comparison with the
// expected pairs works. The y values are dropped, which suits lines parallel to the x axis.
std::vector<std::pair<double, double>> spans(const std::vector<ViewLine2>& lines)
{
    std::vector<std::pair<double, double>> result;
    for (const auto& l : lines) {
        result.emplace_back(std::round(l.from.x() * 1e6) / 1e6, std::round(l.to.x() * 1e6) / 1e6);
    }
    return result;
}

} // namespace

TEST(HiddenLines, WithoutTrianglesEveryLineIsProjectedEvenTinyOnes)
{
    // The view adds its origin and the projection drops z: (1, 0, 7) becomes (2, 2). The second
    // line is just 1e-5 long and must still come through, with its tag.
    CoordinateSystem3d view;
    view.origin = Vector3d(1, 2, 3);
    const auto owner = std::make_shared<int>(5);
    const std::vector<ViewLine3> lines { { Point3d(0, 0, 0), Point3d(1, 0, 7), 4, owner },
        { Point3d(2, 2, 2), Point3d(2, 2 + 1e-5, 2), 9, nullptr } };
    const auto visible = removeHiddenLines(view, lines, {});
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].from, Point2d(1, 2));
    EXPECT_EQ(visible[0].to, Point2d(2, 2));
    EXPECT_EQ(visible[0].tag, 4u);
    EXPECT_EQ(visible[0].owner, owner);
    EXPECT_EQ(visible[1].tag, 9u);
}

TEST(HiddenLines, LinesAreSplitAtProjectedEdgesAndOnlyPiecesBehindAreDropped)
{
    struct Case {
        double z;
        std::vector<std::pair<double, double>> expected;
    };
    // The line y = 2 crosses the triangle's edges at x = 0 and x = 8.
    for (const Case& c : { Case { -1.0, { { -5, 0 }, { 0, 8 }, { 8, 15 } } }, Case { 1.0, { { -5, 0 }, { 8, 15 } } },
             Case { 0.005, { { -5, 0 }, { 0, 8 }, { 8, 15 } } } }) {
        SCOPED_TRACE(c.z);
        const std::vector<ViewLine3> lines { { Point3d(-5, 2, c.z), Point3d(15, 2, c.z), 1, nullptr } };
        const auto visible = removeHiddenLines(CoordinateSystem3d(), lines, oneTriangle);
        EXPECT_EQ(spans(visible), c.expected);
        for (const auto& l : visible) {
            EXPECT_EQ(l.tag, 1u);
        }
    }
}

TEST(HiddenLines, EndsOnAnEdgeMoveOntoItAndDegenerateTrianglesOnlySplit)
{
    // Starts on the edge x = 0 and ends inside, behind the triangle: hidden.
    const std::vector<ViewLine3> inside { { Point3d(0, 2, 1), Point3d(3, 2, 1), 0, nullptr } };
    EXPECT_TRUE(removeHiddenLines(CoordinateSystem3d(), inside, oneTriangle).empty());
    // The same line without triangles stays, so the empty result above comes from hiding, not from
    // the line itself.
    const auto touching = removeHiddenLines(CoordinateSystem3d(), inside, {});
    ASSERT_EQ(touching.size(), 1u);

    // A sliver triangle splits the line but hides nothing.
    const std::vector<Triangle3d> sliver { { Point3d(4, -0.05, -9), Point3d(4.001, 0.05, -9), Point3d(4, 0.05, -9) } };
    const std::vector<ViewLine3> behind { { Point3d(0, 0, 1), Point3d(10, 0, 1), 0, nullptr } };
    const auto visible = removeHiddenLines(CoordinateSystem3d(), behind, sliver);
    // The sliver's edges cross y = 0 at x = 4 and x = 4.0005, giving three pieces. Their lengths
    // must still add up to the full 10, although the line lies behind the sliver.
    EXPECT_EQ(visible.size(), 3u);
    double total = 0.0;
    for (const auto& l : visible) {
        total += l.to.x() - l.from.x();
    }
    EXPECT_NEAR(total, 10.0, 1e-9);
}

TEST(HiddenLines, ShortPiecesAreTestedWithTheirCrossedInnerPoints)
{
    // 0.15 long, behind the triangle: the inset points lie past each other but still inside.
    const std::vector<ViewLine3> lines { { Point3d(2, 2, 1), Point3d(2.15, 2, 1), 0, nullptr } };
    EXPECT_TRUE(removeHiddenLines(CoordinateSystem3d(), lines, oneTriangle).empty());
}
