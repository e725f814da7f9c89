// Parts on the integer grid: the box test, the growth by half the distance and
// the refinement of long slanted edges, checked against the real part.
#include "integerparts.h"

#include <nkgeo/nest/inttypes.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>
#include <nknest/rotations.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using nkgeo::Point2d;
using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntPoint;
using nkgeo::d2::IntRing;

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
// Counter-clockwise, open rings, as the grid polygons are.
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

nkgeo::d2::Polygon outline(const std::vector<Point2d>& points)
{
    return nkgeo::d2::polygonFromPoints(points, 1.0);
}

nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return outline({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } });
}

nknest::api::GlobalSettings settingsOn(nkgeo::d2::Polygon boundary, double distance)
{
    nknest::api::GlobalSettings s(std::move(boundary));
    s.nestingDistance = distance;
    return s;
}

nkgeo::d2::InnerOuterPolygon partOf(const std::vector<Point2d>& outer, std::vector<std::vector<Point2d>> holes = {})
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = outline(outer);
    for (const auto& h : holes) {
        iop.innerPolygons.push_back(outline(h));
    }
    return nkgeo::d2::oriented(iop, 1);
}

BgPolygon toBg(const BoostPolygon<int>& p)
{
    BgPolygon result;
    for (const IntPoint& q : p.outer) {
        result.outer().push_back(BgPoint(q.x, q.y));
    }
    for (const IntRing& hole : p.holes) {
        result.inners().emplace_back();
        for (const IntPoint& q : hole) {
            result.inners().back().push_back(BgPoint(q.x, q.y));
        }
    }
    return result;
}

// The real part turned and scaled, in doubles: what the grid polygon must cover.
BgPolygon scaledPart(const nkgeo::d2::InnerOuterPolygon& part, double angle, double scale)
{
    const double c = std::cos(angle), s = std::sin(angle);
    auto ring = [&](const nkgeo::d2::Polygon& polygon, auto& out) {
        for (const auto& p : polygon.polyline()) {
            out.push_back(BgPoint((c * p.x() - s * p.y()) * scale, (s * p.x() + c * p.y()) * scale));
        }
    };
    BgPolygon result;
    ring(part.outerPolygon, result.outer());
    for (const auto& hole : part.innerPolygons) {
        result.inners().emplace_back();
        ring(hole, result.inners().back());
    }
    bg::correct(result);
    return result;
}

} // namespace

TEST(SubdivideAndSnapRing, LongSlantedEdgesAreCutAndRoundedAwayFromTheMaterial)
{
    const IntRing triangle { { 0, 0 }, { 95, 0 }, { 0, 33 } };
    struct Case {
        std::string name;
        IntRing ring;
        bool holeSide;
        IntRing expected;
    };
    const Case cases[] = {
        // The slanted edge is as long as the box diagonal: ten pieces, new
        // vertices rounded up, a coordinate that is already whole kept.
        { "outer ring", triangle, false,
            { { 0, 0 }, { 95, 0 }, { 86, 4 }, { 76, 7 }, { 67, 10 }, { 57, 14 }, { 48, 17 }, { 38, 20 }, { 29, 24 },
                { 19, 27 }, { 10, 30 }, { 0, 33 } } },
        // Seen from a hole the material lies outside: rounded down instead.
        { "hole ring", triangle, true,
            { { 0, 0 }, { 95, 0 }, { 85, 3 }, { 76, 6 }, { 66, 9 }, { 57, 13 }, { 47, 16 }, { 38, 19 }, { 28, 23 },
                { 19, 26 }, { 9, 29 }, { 0, 33 } } },
        { "axis-parallel rectangle", { { 0, 0 }, { 40, 0 }, { 40, 20 }, { 0, 20 } }, false,
            { { 0, 0 }, { 40, 0 }, { 40, 20 }, { 0, 20 } } },
        // No long slanted edge, but a repeated point: rebuilt without it.
        { "repeated point", { { 0, 0 }, { 40, 0 }, { 40, 0 }, { 40, 20 }, { 0, 20 } }, false,
            { { 0, 0 }, { 40, 0 }, { 40, 20 }, { 0, 20 } } },
        // Short slanted edges (at most half the diagonal) stay as they are.
        { "short slanted edges", { { 0, 0 }, { 10, -3 }, { 20, 0 }, { 20, 20 }, { 0, 20 } }, false,
            { { 0, 0 }, { 10, -3 }, { 20, 0 }, { 20, 20 }, { 0, 20 } } },
        { "one point", { { 3, 4 } }, false, { { 3, 4 } } },
        { "empty", {}, true, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nknest::subdivideAndSnapRing(c.ring, c.holeSide), c.expected) << c.name;
    }
}

TEST(SubdivideAndSnapRing, TheRefinedRingCoversTheInputOnTheMaterialsSide)
{
    // Clockwise and counter-clockwise, outer and hole: the refined ring holds
    // the input's region (outer) or lies within it (hole) in every case.
    const std::vector<IntRing> rings {
        { { 0, 0 }, { 1000, 0 }, { 0, 337 } },
        { { 0, 0 }, { 977, 611 }, { 20, 1000 } },
        { { 5, 0 }, { 1001, 3 }, { 1003, 997 }, { 1, 1000 } },
        { { 0, 0 }, { 400, 0 }, { 400, 50 }, { 37, 50 }, { 0, 1123 } },
    };
    for (std::size_t i = 0; i < rings.size(); ++i) {
        for (const bool reversed : { false, true }) {
            IntRing ring = rings[i];
            if (reversed) {
                std::reverse(ring.begin(), ring.end());
            }
            for (const bool holeSide : { false, true }) {
                const IntRing refined = nknest::subdivideAndSnapRing(ring, holeSide);
                ASSERT_GT(refined.size(), ring.size()) << i;
                EXPECT_EQ(nkgeo::d2::orientation(refined), nkgeo::d2::orientation(ring)) << i;
                BgPolygon input = toBg(BoostPolygon<int> { IntRing(ring), {}, {} });
                BgPolygon output = toBg(BoostPolygon<int> { IntRing(refined), {}, {} });
                bg::correct(input);
                bg::correct(output);
                std::string why;
                EXPECT_TRUE(bg::is_valid(output, why)) << i << " " << why;
                if (holeSide) {
                    EXPECT_TRUE(bg::covered_by(output, input)) << i << " reversed " << reversed;
                } else {
                    EXPECT_TRUE(bg::covered_by(input, output)) << i << " reversed " << reversed;
                }
            }
        }
    }
}

TEST(IntegerPartPolygon, GrowsByHalfTheDistanceRoundedUpToTheGrid)
{
    // 100 x 50: s = 231.7047500592079.
    const auto boundary = rectangle(0, 0, 100, 50);
    struct Case {
        double distance;
        std::int32_t growth;
    };
    const Case cases[] = { { 0.0, 0 }, { 0.004, 1 }, { 2.0, 232 }, { 1.0, 116 }, { 10.0, 1159 } };
    const auto square = partOf({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    const auto plain = nknest::integerPartPolygon(square, nknest::rotationAboutOrigin(0.0), settingsOn(boundary, 0.0));
    const nkgeo::d2::IntBox box = nkgeo::d2::boundingBox(plain);
    // 10 * s = 2317.05 is rounded outwards.
    EXPECT_EQ(box, (nkgeo::d2::IntBox { 0, 0, 2318, 2318 }));
    for (const auto& c : cases) {
        const auto settings = settingsOn(boundary, c.distance);
        EXPECT_EQ(nknest::halfDistanceInGridUnits(settings, 231.7047500592079), c.growth) << c.distance;
        const auto grown = nknest::integerPartPolygon(square, nknest::rotationAboutOrigin(0.0), settings);
        EXPECT_EQ(nkgeo::d2::boundingBox(grown),
            (nkgeo::d2::IntBox { box.minX - c.growth, box.minY - c.growth, box.maxX + c.growth, box.maxY + c.growth }))
            << c.distance;
    }
    // A distance far beyond the boundary grows no part into the grid's range.
    const auto huge = settingsOn(boundary, 1e12);
    EXPECT_EQ(nknest::halfDistanceInGridUnits(huge, 231.7047500592079), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(nknest::integerPartPolygon(square, nknest::rotationAboutOrigin(0.0), huge).outer.empty());
    EXPECT_TRUE(nknest::integerPartPolygon(square, nknest::rotationAboutOrigin(0.0), settingsOn(boundary, 400.0))
                    .outer.empty());
    // 0.4 grid units of half distance are a whole one: parts never come closer than asked.
    auto s200 = settingsOn(rectangle(0, 0, 23170.47500592079 / 200, 10), 0.004);
    EXPECT_EQ(nknest::halfDistanceInGridUnits(s200, 200.0), 1);
}

TEST(IntegerPartPolygon, BoxTestHolesAndRotations)
{
    const auto boundary = rectangle(0, 0, 100, 50);
    const auto settings = settingsOn(boundary, 2.0);
    // Exactly as wide and as high as the boundary's box: converted.
    EXPECT_FALSE(nknest::integerPartPolygon(
        partOf({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }), nknest::rotationAboutOrigin(0.0), settings)
                     .outer.empty());
    EXPECT_TRUE(nknest::integerPartPolygon(partOf({ { 0, 0 }, { 100 + 1e-9, 0 }, { 100 + 1e-9, 50 }, { 0, 50 } }),
        nknest::rotationAboutOrigin(0.0), settings)
                    .outer.empty());
    EXPECT_TRUE(nknest::integerPartPolygon(partOf({ { 0, 0 }, { 100, 0 }, { 100, 50 + 1e-9 }, { 0, 50 + 1e-9 } }),
        nknest::rotationAboutOrigin(0.0), settings)
                    .outer.empty());

    const auto framed = partOf(
        { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } }, { { { 10, 10 }, { 10, 20 }, { 20, 20 }, { 20, 10 } } });
    const auto withHoles = nknest::integerPartPolygon(framed, nknest::rotationAboutOrigin(0.0), settings);
    ASSERT_EQ(withHoles.holes.size(), 1u);
    auto noHoles = settings;
    noHoles.keepHoles = false;
    EXPECT_TRUE(nknest::integerPartPolygon(framed, nknest::rotationAboutOrigin(0.0), noHoles).holes.empty());
}

TEST(IntegerPartPolygon, CoversThePartAtEveryRotation)
{
    // Long slanted edges at many angles: the grid polygon holds the real part
    // (its holes lie inside the real holes), grown or not; the long edges
    // never cut into it, whichever way they run.
    const auto boundary = rectangle(0, 0, 300, 200);
    const auto triangle = partOf({ { 0, 0 }, { 95, 0 }, { 0, 33 } });
    const auto needle = partOf({ { 0, 0 }, { 120, 0 }, { 61, 2.5 } });
    const auto obtuse = partOf({ { 0, 0 }, { 90, 0 }, { 117, 13 } });
    const auto framed = partOf(
        { { 0, 0 }, { 80, 7 }, { 70, 60 }, { 3, 50 } }, { { { 10, 10 }, { 30, 48 }, { 65, 52 }, { 68, 14 } } });
    for (const double distance : { 0.0, 1.0 }) {
        const auto settings = settingsOn(boundary, distance);
        const double scale = 23170.47500592079 / 300.0;
        for (const auto* part : { &triangle, &needle, &obtuse, &framed }) {
            for (int k = 0; k < 24; ++k) {
                const double angle = k * 2 * M_PI / 24 + 0.013;
                const auto grid = nknest::integerPartPolygon(*part, nknest::rotationAboutOrigin(angle), settings);
                ASSERT_FALSE(grid.outer.empty()) << k;
                EXPECT_EQ(grid.holes.size(), part->innerPolygons.size()) << k;
                BgPolygon g = toBg(grid);
                bg::correct(g);
                std::string why;
                EXPECT_TRUE(bg::is_valid(g, why)) << k << " " << why;
                const BgPolygon real = scaledPart(*part, angle, scale);
                // Grown or not, no corner is rounded across one of its edges.
                EXPECT_TRUE(bg::covered_by(real, g)) << "distance " << distance << ", angle " << k;
            }
        }
    }
}
