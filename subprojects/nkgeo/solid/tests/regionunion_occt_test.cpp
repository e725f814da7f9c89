// The union of regions from their boundary loops held against the kit's
// Boolean fuse of the same regions: the united areas agree.

#include "exactarea.h"

#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/regionunion.h>
#include <nkgeo/kit/mesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

using nkgeo::testing::exactArea;

double exactArea(const std::vector<InnerOuterPolygon>& regions)
{
    double a = 0;
    for (const auto& r : regions) {
        a += exactArea(r.outerPolygon.segments);
        for (const auto& h : r.innerPolygons) {
            a += exactArea(h.segments);
        }
    }
    return a;
}

Path square(double x0, double y0, double x1, double y1)
{
    return { Segment(Point2d(x0, y0), Point2d(x1, y0)), Segment(Point2d(x1, y0), Point2d(x1, y1)),
        Segment(Point2d(x1, y1), Point2d(x0, y1)), Segment(Point2d(x0, y1), Point2d(x0, y0)) };
}

InnerOuterPolygon region(const Path& outer, const std::vector<Path>& holes = {})
{
    InnerOuterPolygon r { Polygon(outer), {} };
    for (const Path& h : holes) {
        r.innerPolygons.emplace_back(d2::reversed(h));
    }
    return r;
}

InnerOuterPolygon disc(double cx, double cy, double r)
{
    return region({ Segment(Point2d(cx + r, cy), Point2d(cx - r, cy), Point2d(cx, cy), Type::arcCcw),
        Segment(Point2d(cx - r, cy), Point2d(cx + r, cy), Point2d(cx, cy), Type::arcCcw) });
}

double fusedArea(const std::vector<InnerOuterPolygon>& regions)
{
    d2::Area all = d2::createArea(regions.front());
    for (std::size_t i = 1; i < regions.size(); ++i) {
        all.booleanOperation(d2::createArea(regions[i]), 0, 0);
    }
    // The kit's exact surface integral, not the sampled measure of the area.
    return nkgeo::kit::massValues(*all.body()).area;
}

TEST(UniteRegionsAgainstKit, AreaMatchesTheFuse)
{
    const std::vector<std::vector<InnerOuterPolygon>> cases {
        // overlapping
        { region(square(0, 0, 2, 2)), region(square(1, 1, 3, 3)) },
        // touching along a side and at a corner
        { region(square(0, 0, 2, 2)), region(square(2, 0, 4, 1)), region(square(4, 1, 5, 2)) },
        // rings with holes, overlapping each other and a hole partly covered
        { region(square(0, 0, 10, 10), { square(2, 2, 8, 8) }), region(square(6, 4, 14, 6)) },
        { region(square(0, 0, 10, 10), { square(3, 3, 7, 7) }),
            region(square(5, 0, 15, 10), { square(11, 3, 13, 7) }) },
        // arcs: overlapping discs and a disc over a ring's hole
        { disc(0, 0, 5), disc(6, 0, 4), disc(3, 5, 2.5) },
        { region(square(-10, -10, 10, 10), { square(-4, -4, 4, 4) }), disc(4, 0, 3) },
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const auto united = d2::uniteRegions(cases[c]);
        ASSERT_FALSE(united.empty());
        const double kit = fusedArea(cases[c]);
        EXPECT_NEAR(exactArea(united), kit, 1e-6 * kit);
    }
}

} // namespace
