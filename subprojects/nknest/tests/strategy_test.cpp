#include "layoutchecker.h"

#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/strategy.h>

#include <cmath>

using nkgeo::Point2d;
using nkgeo::d2::polygonFromPoints;

namespace {

nknest::api::InputIop part(std::vector<Point2d> outer, int minCount, int maxCount, std::vector<double> rotations)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = polygonFromPoints(outer, 1.0);
    return nknest::preparePart(iop, minCount, maxCount, std::move(rotations), 0);
}

std::vector<Point2d> regular(int n, double r)
{
    std::vector<Point2d> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({ r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n) });
    }
    return points;
}

} // namespace

TEST(Strategy, RectangleAndCircularityDecide)
{
    const auto sheet = polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }, 1.0);
    const auto clockwiseSheet = polygonFromPoints({ { 0, 0 }, { 0, 50 }, { 100, 50 }, { 100, 0 } }, 1.0);
    const auto triangle = polygonFromPoints({ { 0, 0 }, { 100, 0 }, { 0, 50 } }, 1.0);
    const std::vector<Point2d> lShape { { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } };
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        std::vector<nknest::api::InputIop> parts;
        nknest::Strategy expected;
    };
    const Case cases[] = {
        { "no parts, rectangle", sheet, {}, nknest::Strategy::circles },
        { "no parts, triangle", triangle, {}, nknest::Strategy::general },
        { "octagon once", sheet, { part(regular(8, 10), 1, 1, { 0 }) }, nknest::Strategy::circles },
        { "L once", sheet, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "L once, clockwise sheet", clockwiseSheet, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "L twice", sheet, { part(lShape, 1, 2, { 0 }) }, nknest::Strategy::general },
        { "L once on a triangle", triangle, { part(lShape, 1, 1, { 0 }) }, nknest::Strategy::general },
        { "square once is no circle", sheet, { part(regular(4, 10), 1, 1, { 0 }) }, nknest::Strategy::singlePart },
        { "circle then L", sheet, { part(regular(8, 10), 1, 1, { 0 }), part(lShape, 1, 1, { 0 }) },
            nknest::Strategy::general },
    };
    for (const auto& c : cases) {
        nknest::api::GlobalSettings settings(c.boundary);
        EXPECT_EQ(nknest::chooseStrategy(c.parts, settings), c.expected) << c.name;
    }
}

TEST(SinglePart, StandsInTheRotationWithTheBestScore)
{
    nknest::api::GlobalSettings settings(
        polygonFromPoints({ { 0, 0 }, { 3000, 0 }, { 3000, 1500 }, { 0, 1500 } }, 1.0));
    settings.nestingDistance = 10;
    std::vector<nknest::api::InputIop> parts { part(
        { { 0, 0 }, { 1000, 0 }, { 1000, 400 }, { 0, 400 } }, 1, 1, { 0, M_PI / 2 }) };
    // No sheet is asked for, yet the single part is still placed.
    const auto result = nknest::nest(parts, settings, 0);
    ASSERT_EQ(result.nestings.size(), 1u);
    ASSERT_EQ(result.nestings[0].nestedParts.size(), 1u);
    const auto& placement = result.nestings[0].nestedParts[0].placement;
    // Upright: the rotated box spans x from -400 to 0 and moves to (5, 5).
    EXPECT_NEAR(placement.origin[0], 405.0, 1e-9);
    EXPECT_NEAR(placement.origin[1], 5.0, 1e-9);
    EXPECT_NEAR(nknest::testing::angleOf(placement), M_PI / 2, 1e-12);
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");

    // Too wide with the margin in its only rotation: nothing.
    settings
        = nknest::api::GlobalSettings(polygonFromPoints({ { 0, 0 }, { 1000, 0 }, { 1000, 1500 }, { 0, 1500 } }, 1.0));
    settings.nestingDistance = 10;
    parts[0].rotations = { 0, 6.2832 };
    EXPECT_TRUE(nknest::nest(parts, settings, -1).nestings.empty());
}
