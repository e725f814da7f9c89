// Uniform offsets against Clipper's integer Minkowski sum with the same square.
#include <nkgeo/nest/offsetter.h>
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// Grows random star rings by a random distance and compares the resulting area with one computed
// through Clipper, which sweeps a square along the outline and unites the band with the ring. The
// star's angles rise steadily around the origin while its radii vary between a quarter and the
// whole of the given radius; a point that rounds onto its predecessor is dropped.
IntRing starRing(std::mt19937& random, int n, int radius)
{
    std::uniform_real_distribution<double> r(0.25 * radius, radius);
    IntRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double l = r(random);
        const IntPoint p { int(std::lround(l * std::cos(a))), int(std::lround(l * std::sin(a))) };
        if (ring.empty() || !(p == ring.back())) {
            ring.push_back(p);
        }
    }
    return ring;
}

ClipperLib::Path toClipper(const IntRing& ring)
{
    ClipperLib::Path path;
    for (const IntPoint& p : ring) {
        path.push_back(ClipperLib::IntPoint(p.x, p.y));
    }
    return path;
}

double clipperGrownArea(const IntRing& ring, int d)
{
    // The square has half side d, so its side is 2d.
    const ClipperLib::Path pattern { { -d, -d }, { d, -d }, { d, d }, { -d, d } };
    ClipperLib::Paths swept;
    ClipperLib::MinkowskiSum(pattern, toClipper(ring), swept, true);
    ClipperLib::Clipper c;
    c.AddPaths(swept, ClipperLib::ptSubject, true);
    // The sweep covers only a band along the outline, so the ring must be added to fill the
    // middle. For a 10 x 10 square and d = 2 the band is 14 * 14 - 6 * 6 = 160, and the union is
    // 196.
    c.AddPath(toClipper(ring), ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double a = 0;
    for (const ClipperLib::Path& p : united) {
        // Clipper's areas are signed: holes count negative and are subtracted by the plain sum.
        a += ClipperLib::Area(p);
    }
    return a;
}

} // namespace

TEST(OffsetterOracle, UniformOffsetsAgreeWithClipper)
{
    std::mt19937 random(13);
    std::uniform_int_distribution<int> vertices(3, 60);
    std::uniform_int_distribution<int> distance(1, 600);
    const IntPolygonOffsetter offsetter;
    for (int round = 0; round < 200; ++round) {
        const IntRing ring = starRing(random, vertices(random), 11585);
        ASSERT_TRUE(isSimple(ring));
        const int d = distance(random);
        BoostPolygon<int> p;
        p.outer = ring;
        const BoostPolygon<int> grown = offsetter.offset(p, d);
        EXPECT_TRUE(isSimple(grown.outer)) << round;
        // area() yields twice the enclosed area, hence the halving here and for the holes.
        double ours = std::abs(double(area(grown.outer))) / 2;
        for (const IntRing& h : grown.holes) {
            ours -= std::abs(double(area(h))) / 2;
        }
        double perimeter = 0;
        for (std::size_t i = 0; i < grown.outer.size(); ++i) {
            const IntPoint& a = grown.outer[i];
            const IntPoint& b = grown.outer[(i + 1) % grown.outer.size()];
            perimeter += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        }
        // Both round crossing points to the integer grid: less than a unit per boundary point.
        EXPECT_NEAR(ours, clipperGrownArea(ring, d), perimeter) << "round " << round;
    }
}
