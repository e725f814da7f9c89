/*
 * Checks innerFitRegions, which finds the translations that keep a variant inside a boundary, in
 * its form for plain integer rings and its form for rectilinear polygons. The first test states
 * the expected regions as boxes and sends each case through a helper that runs both forms and
 * compares them. The second rebuilds the rectilinear result from a Minkowski sum and requires the
 * same polygons in the same order.
 */
#include <nkgeo/nest/minkowskisum.h>
#include <nkgeo/nest/rectilinear.h>

#include <gtest/gtest.h>
#include <nknest/innerfit.h>

#include <algorithm>

namespace {

using nkgeo::d2::BoostPolygon;
using nkgeo::d2::IntRing;

// Runs counter-clockwise from the lower left corner as long as x0 < x1 and y0 < y1; swapping the
// ends of one axis would turn the ring round.
IntRing box(int x0, int y0, int x1, int y1)
{
    return IntRing { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

BoostPolygon<int> solid(IntRing outer, std::vector<IntRing> holes = {})
{
    BoostPolygon<int> p;
    p.outer = std::move(outer);
    p.holes = std::move(holes);
    return p;
}

// Callers pass axis-parallel rings only, so the same shape can go to both forms.
nkgeo::d2::RectilinearPolygonWithHoles staircase(const BoostPolygon<int>& p)
{
    nkgeo::d2::RectilinearPolygonWithHoles r;
    r.outer = nkgeo::d2::RectilinearPolygon(p.outer);
    for (const auto& h : p.holes) {
        r.holes.emplace_back(h);
    }
    return r;
}

// Both forms must agree on staircase input; the regions are compared by box.
std::vector<nkgeo::d2::IntBox> boxesOfBothForms(const IntRing& boundary, const BoostPolygon<int>& variant)
{
    const auto rings = nknest::presteps::innerFitRegions(boundary, variant);
    const auto stairs = nknest::presteps::innerFitRegions(nkgeo::d2::RectilinearPolygon(boundary), staircase(variant));
    EXPECT_EQ(rings.size(), stairs.size());
    std::vector<nkgeo::d2::IntBox> boxes;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        EXPECT_GT(nkgeo::d2::orientation(rings[i]), 0);
        EXPECT_GT(nkgeo::d2::area(stairs[i]), 0);
        // Compared index by index before any sorting, so both forms must also list their regions
        // in the same order.
        EXPECT_EQ(nkgeo::d2::boundingBox(stairs[i]), nkgeo::d2::boundingBox(rings[i]));
        // No repeated and no collinear points.
        const auto& r = rings[i];
        // The indices wrap round, so the closing edge is checked too, and a ring that repeats its
        // first point at the end fails.
        for (std::size_t k = 0; k < r.size(); ++k) {
            const auto& a = r[k];
            const auto& b = r[(k + 1) % r.size()];
            const auto& c = r[(k + 2) % r.size()];
            EXPECT_FALSE(a.x == b.x && a.y == b.y);
            // Cross product of two successive edges: zero if they run straight on or double back.
            // The differences are widened before multiplying, so the products are formed in 64
            // bits.
            const std::int64_t cross
                = std::int64_t { b.x - a.x } * (c.y - b.y) - std::int64_t { b.y - a.y } * (c.x - b.x);
            EXPECT_NE(cross, 0);
        }
        boxes.push_back(nkgeo::d2::boundingBox(rings[i]));
    }
    // Only minX decides the order, so expected regions must be listed by rising minX, as 0 before
    // 200 for the two rooms.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.minX < b.minX; });
    return boxes;
}

} // namespace

TEST(InnerFitRegions, TranslationsThatKeepTheVariantInsideTheBoundary)
{
    using B = nkgeo::d2::IntBox;
    // Two rooms of 100 joined by a corridor 10 high: a square of 20 fits in
    // either room but cannot pass.
    const IntRing rooms { { 0, 0 }, { 100, 0 }, { 100, 45 }, { 200, 45 }, { 200, 0 }, { 300, 0 }, { 300, 100 },
        { 200, 100 }, { 200, 55 }, { 100, 55 }, { 100, 100 }, { 0, 100 } };
    struct Case {
        const char* what;
        IntRing boundary;
        BoostPolygon<int> variant;
        std::vector<B> regions;
    };
    // Regions hold shifts, not corner positions: the variant spanning 5..25 by -3..7 may move in x
    // from 0 - 5 = -5 to 100 - 25 = 75 and in y from 0 + 3 = 3 to 50 - 7 = 43. A variant equal to
    // the boundary has the single shift (0, 0), which encloses no area and so gives no region.
    // Through the waist, only the box is 95 high; within the corridor y runs just from 45 to 50.
    const Case cases[] = {
        { "rectangle in rectangle", box(0, 0, 100, 50), solid(box(5, -3, 25, 7)), { B { -5, 3, 75, 43 } } },
        { "holes of the variant change nothing", box(0, 0, 100, 50), solid(box(5, -3, 25, 7), { box(8, 0, 20, 4) }),
            { B { -5, 3, 75, 43 } } },
        { "exactly the boundary: no area", box(0, 0, 100, 50), solid(box(0, 0, 100, 50)), {} },
        { "too long", box(0, 0, 100, 50), solid(box(0, 0, 101, 10)), {} },
        { "a waist narrower than the variant", rooms, solid(box(0, 0, 20, 20)),
            { B { 0, 0, 80, 80 }, B { 200, 0, 280, 80 } } },
        { "through the waist", rooms, solid(box(0, 0, 20, 5)), { B { 0, 0, 280, 95 } } },
        { "nothing", box(0, 0, 100, 50), solid({}), {} },
        { "a hole that could hold the boundary is no place inside it", box(0, 0, 100, 50),
            solid(box(0, 0, 300, 300), { box(50, 50, 250, 250) }), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxesOfBothForms(c.boundary, c.variant), c.regions);
    }
}

// The staircase form keeps what the sum gives: each region is a hole of the
// sum of the boundary's outline (the ring with itself reversed as its hole)
// and the reflected outer ring of the variant, reversed, with the sum's
// vertices from the sum's first one on, in the sum's order of holes.
TEST(InnerFitRegions, StaircaseRegionsAreTheHolesOfTheOutlinesSumAsItGivesThem)
{
    const IntRing rooms { { 0, 0 }, { 100, 0 }, { 100, 45 }, { 200, 45 }, { 200, 0 }, { 300, 0 }, { 300, 100 },
        { 200, 100 }, { 200, 55 }, { 100, 55 }, { 100, 100 }, { 0, 100 } };
    const IntRing steps { { 0, 0 }, { 100, 0 }, { 100, 30 }, { 70, 30 }, { 70, 60 }, { 40, 60 }, { 40, 90 },
        { 0, 90 } };
    const IntRing ell { { 0, 0 }, { 60, 0 }, { 60, 20 }, { 20, 20 }, { 20, 60 }, { 0, 60 } };
    struct Case {
        const char* what;
        IntRing boundary;
        BoostPolygon<int> variant;
        std::size_t regions;
    };
    // The L in the stairs can rise by 30 while its x shift is at most 10, and by 10 up to a shift
    // of 20; further right it can only slide along the floor, which adds no area.
    const Case cases[] = {
        { "rectangle in rectangle", box(0, 0, 100, 50), solid(box(5, -3, 25, 7)), 1 },
        { "two rooms", rooms, solid(box(0, 0, 20, 20)), 2 },
        { "through the waist", rooms, solid(box(0, 0, 20, 5)), 1 },
        { "stairs", steps, solid(box(0, 0, 10, 10)), 1 },
        { "an L with a hole in a square", box(0, 0, 200, 200), solid(ell, { box(5, 5, 15, 15) }), 1 },
        { "an L in the stairs", steps, solid(ell), 1 },
        { "too wide", steps, solid(box(0, 0, 101, 10)), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nkgeo::d2::RectilinearPolygonWithHoles outline;
        outline.outer = nkgeo::d2::RectilinearPolygon(c.boundary);
        // With itself as its hole the outline has no interior. A shift lies in the sum below
        // exactly when the variant moved by it touches the boundary line, so shifts that keep
        // clear of the line are left over as holes.
        outline.holes.push_back(outline.outer);
        nkgeo::d2::reverse(outline.holes.back());
        IntRing mirrored;
        // Negating both coordinates is a half turn, which keeps the ring's direction, so no
        // reversal is needed. The variant's holes are left out here but passed to innerFitRegions,
        // so the case with a hole shows that they have no effect.
        for (const auto& p : c.variant.outer) {
            mirrored.push_back({ -p.x, -p.y });
        }
        nkgeo::d2::RectilinearPolygonWithHoles reflected;
        reflected.outer = nkgeo::d2::RectilinearPolygon(mirrored);
        const auto sum = nkgeo::d2::minkowskiSum(outline, reflected);
        const auto regions
            = nknest::presteps::innerFitRegions(nkgeo::d2::RectilinearPolygon(c.boundary), staircase(c.variant));
        // Both counts are asserted because the loop indexes the two lists together.
        ASSERT_EQ(regions.size(), c.regions);
        ASSERT_EQ(sum.holes.size(), c.regions);
        for (std::size_t i = 0; i < regions.size(); ++i) {
            auto hole = sum.holes[i];
            nkgeo::d2::reverse(hole);
            EXPECT_EQ(regions[i], hole) << i;
            EXPECT_GT(nkgeo::d2::area(regions[i]), 0) << i;
        }
    }
}
