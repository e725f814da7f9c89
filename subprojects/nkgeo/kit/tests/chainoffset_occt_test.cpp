// The chain offset of the plane geometry held against the kit's own offset of
// the same closed contour (arcs about the corners): the enclosed areas agree.

#include "exactarea.h"

#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/kit/planaroffset.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;
using Type = Segment::Type;
namespace d2 = nkgeo::d2;

using nkgeo::testing::exactArea;

Segment line(double x0, double y0, double x1, double y1)
{
    return Segment(Point2d(x0, y0), Point2d(x1, y1));
}

// Runs counter-clockwise from the bottom side, each quarter arc starting where the line before it
// ends. For 40 x 20 with radius 3 the first line ends at (37, 0), and the arc about (37, 3) goes
// from -90 degrees there to (40, 3).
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

// An L-shaped plate with a concave corner and a clockwise notch arc.
Path notchedPlate()
{
    // The outline runs counter-clockwise, so the clockwise arc from (35, 20) to (25, 20) passes
    // through (30, 15) and bites a half disc of radius 5 out of the plate. The concave corner is
    // at (20, 20).
    return { line(0, 0, 60, 0), line(60, 0, 60, 20), line(60, 20, 35, 20),
        Segment(Point2d(35, 20), Point2d(25, 20), Point2d(30, 20), Type::arcCw), line(25, 20, 20, 20),
        line(20, 20, 20, 40), line(20, 40, 0, 40), line(0, 40, 0, 0) };
}

TEST(ChainOffsetAgainstKit, ClosedOffsetAreaMatchesTheKitOffset)
{
    // Two half circles of radius 4 join the sides; the right one bulges out to (34, 0), the left
    // one to (-4, 0).
    const Path slot { line(0, -4, 30, -4), Segment(Point2d(30, -4), Point2d(30, 4), Point2d(30, 0), Type::arcCcw),
        line(30, 4, 0, 4), Segment(Point2d(0, 4), Point2d(0, -4), Point2d(0, 0), Type::arcCcw) };
    const std::vector<Path> contours { roundedRectangle(40, 20, 3), slot, notchedPlate(),
        Path { line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10), line(0, 10, 0, 0) } };
    for (std::size_t c = 0; c < contours.size(); ++c) {
        // Both signs are run, so each contour is offset to either side of itself.
        for (const double kerf : { 0.1, 0.2, 0.3, -0.1, -0.3 }) {
            SCOPED_TRACE(testing::Message() << "contour " << c << " kerf " << kerf);
            const Path offset = d2::offsetPath(contours[c], kerf);
            ASSERT_FALSE(offset.empty());
            const auto kit = nkgeo::kit::offsetContourArea(contours[c], kerf);
            ASSERT_TRUE(kit.has_value());
            const double mine = exactArea(offset);
            // The tolerance is relative to the kit's area, about 0.01 for an area of 100. It also
            // needs that area to be positive, since a negative tolerance fails the check.
            EXPECT_NEAR(mine, *kit, 1e-4 * *kit);
        }
    }
}

} // namespace
