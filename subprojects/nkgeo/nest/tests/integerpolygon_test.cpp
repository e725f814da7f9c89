// Integer polygons from contours, on real parts of the ESICUP instances too.
#include <kelo/testing/esicupfixture.h>
#include <kelo/testing/fixtures.h>
#include <nkgeo/nest/integerpolygon.h>
#include <nkgeo/nest/polygonfrompoints.h>
#include <nkgeo/nest/ringrepair.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d2;

namespace {

// Corners run counterclockwise from (x0, y0). A NaN x0 reaches all four x values, which the last
// check of the first test relies on.
Polygon squarePolygon(double x0, double y0, double a)
{
    return polygonFromPoints({ { x0, y0 }, { x0 + a, y0 }, { x0 + a, y0 + a }, { x0, y0 + a } }, 1.0);
}

} // namespace

TEST(IntegerPolygon, SidesOrientationAndTinyContours)
{
    // At scale 1 the square spans 0.5 to 3.5. With inside false it rounds outwards to 0 and 4,
    // with inside true inwards to 1 and 3.
    const IntPolygonizedRing out = toIntegerPolygon(squarePolygon(0.5, 0.5, 3), 0.1, 1.0, false);
    // The notch pass starts its output at the last point.
    EXPECT_EQ(out.ring, (IntRing { { 0, 4 }, { 0, 0 }, { 4, 0 }, { 4, 4 } }));
    EXPECT_EQ(out.origins.size(), 4u);
    const IntPolygonizedRing in = toIntegerPolygon(squarePolygon(0.5, 0.5, 3), 0.1, 1.0, true);
    EXPECT_EQ(in.ring, (IntRing { { 1, 3 }, { 1, 1 }, { 3, 1 }, { 3, 3 } }));

    // Rounded inwards, 0.5 falls to 0 and the four corners meet in one point, so no ring is left.
    // Rounded outwards, it becomes a unit square.
    EXPECT_TRUE(toIntegerPolygon(squarePolygon(0, 0, 0.5), 0.1, 1.0, true).ring.empty());
    EXPECT_FALSE(toIntegerPolygon(squarePolygon(0, 0, 0.5), 0.1, 1.0, false).ring.empty());

    const Polygon clockwise = polygonFromPoints({ { 0.0, 0.0 }, { 0.0, 10.0 }, { 10.0, 10.0 }, { 10.0, 0.0 } }, 1.0);
    const IntPolygonizedRing cw = toIntegerPolygon(clockwise, 0.1, 10.0, false);
    EXPECT_EQ(orientation(cw.ring), -1);
    // The integer area is doubled and signed: a side of 10 at scale 10 is 100 units, and the
    // clockwise winding makes the value negative.
    EXPECT_EQ(std::abs(area(cw.ring)), 2 * 100 * 100);

    InnerOuterPolygon iop;
    iop.outerPolygon = squarePolygon(0, 0, 10);
    iop.innerPolygons.push_back(
        polygonFromPoints({ { 5.0, 5.0 }, { 5.0, 5.4 }, { 5.4, 5.4 }, { 5.4, 5.0 } }, 1.0)); // clockwise, tiny
    // An enclosing polygon rounds its holes smaller: 5.4 falls back to 5, the hole shrinks to a
    // point and is dropped, while the outer ring stays.
    EXPECT_TRUE(toIntegerPolygonWithHoles(iop, 0.1, 1.0, false).holes.empty());
    EXPECT_FALSE(toIntegerPolygonWithHoles(iop, 0.1, 1.0, false).outer.ring.empty());
    // With inside true the hole ring encloses its hole and so stays.
    EXPECT_EQ(toIntegerPolygonWithHoles(iop, 0.1, 1.0, true).holes.size(), 1u);
    EXPECT_TRUE(toIntegerPolygon(squarePolygon(std::nan(""), 0, 3), 0.1, 1.0, false).ring.empty());
}

TEST(IntegerPolygon, RoundingNotchesGo)
{
    // A straight edge whose middle point rounds inward by one unit on an enclosing ring.
    ScaledIntRing r;
    r.ring = { { 0, 0 }, { 5, 1 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    r.origins = { { 0, false }, { 0, false }, { 1, false }, { 2, false }, { 3, false } };
    r.sourceIndices = { 0, 1, 2, 3, 4 };
    // The turn at (5, 0.3) has the cross product 5 * (-0.3) - 0.3 * 5 = -3, so the dent belongs to
    // the contour itself.
    const std::vector<Point2d> doubles { { 0.0, 0.0 }, { 5.0, 0.3 }, { 10.0, 0.0 }, { 10.0, 10.0 }, { 0.0, 10.0 } };
    // Concave at (5, 1) in integers although the contour turns that way by a cross product beyond 1e-5: it stays.
    EXPECT_EQ(removeRoundingNotches(r, doubles, false).ring.size(), 5u);
    // Here the source points lie in line, with cross product 0, so the dent at (5, 1) comes from
    // rounding alone and the point goes.
    const std::vector<Point2d> straight { { 0.0, 0.0 }, { 5.0, 0.0 }, { 10.0, 0.0 }, { 10.0, 10.0 }, { 0.0, 10.0 } };
    const IntPolygonizedRing cleaned = removeRoundingNotches(r, straight, false);
    EXPECT_EQ(cleaned.ring, (IntRing { { 0, 10 }, { 0, 0 }, { 10, 0 }, { 10, 10 } }));
    EXPECT_EQ(cleaned.origins.size(), cleaned.ring.size());
}

TEST(IntegerPolygon, NearestPointOnChain)
{
    const IntRing chain { { 0, 0 }, { 100, 0 }, { 100, 100 } };
    EXPECT_EQ(nearestIntegerPointOnChain(chain, Point2d(100.0, 0.0)), (IntPoint { 100, 0 }));
    // The foot on the bottom segment is (40.7, 0), 3.2 away, against 59.3 to the right side. The
    // tolerance on x leaves open how it is rounded.
    const IntPoint p = nearestIntegerPointOnChain(chain, Point2d(40.7, 3.2));
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(p.x, 40, 1);
    // The closing segment from (100, 100) back to (0, 0) is not examined.
    const IntPoint q = nearestIntegerPointOnChain(chain, Point2d(50.0, 50.0));
    // (50, 50) lies on that closing line, but both examined segments are 50 away, so a point on
    // either one is accepted.
    EXPECT_TRUE(q.y == 0 || q.x == 100);
    // A single point makes no segment, and the result is then the origin, not the point itself.
    EXPECT_EQ(nearestIntegerPointOnChain(IntRing { { 3, 3 } }, Point2d(1.0, 1.0)), (IntPoint { 0, 0 }));
}

TEST(IntegerPolygon, EveryEsicupPartBecomesASimpleRingWithinTolerance)
{
    int parts = 0;
    for (const char* name : kelo::testing::esicupInstanceNames) {
        const auto instance = kelo::testing::readEsicupFixture(name);
        if (!instance) {
            // GTEST_FAIL returns from the test, so the instance is not dereferenced when it could
            // not be read.
            GTEST_FAIL() << kelo::testing::fixtureAbsent("nesting/" + std::string(name) + ".json");
        }
        const double scale = nestingScaleRange / instance->stripHeight;
        const auto points = [](const kelo::testing::EsicupRing& ring) {
            std::vector<Point2d> out;
            for (const auto& p : ring) {
                out.push_back({ p[0], p[1] });
            }
            return out;
        };
        for (const kelo::testing::EsicupItem& item : instance->items) {
            InnerOuterPolygon iop;
            iop.outerPolygon = polygonFromPoints(points(item.shape), 1.0);
            for (const auto& hole : item.holes) {
                iop.innerPolygons.push_back(polygonFromPoints(points(hole), 1.0));
            }
            const IntPolygonizedPolygon ip = toIntegerPolygonWithHoles(iop, 0.1, scale, false);
            ASSERT_FALSE(ip.outer.ring.empty()) << name << " " << item.id;
            EXPECT_TRUE(isSimple(ip.outer.ring)) << name << " " << item.id;
            const double original = iop.outerPolygon.area();
            // Halving undoes the doubled integer area, and the squared scale brings it back to the
            // units of the instance.
            const double converted = std::abs(double(area(ip.outer.ring))) / 2 / (scale * scale);
            double perimeter = 0;
            for (const Segment& s : iop.outerPolygon.segments) {
                perimeter += s.length;
            }
            // Enclosing: never smaller, and larger by at most a rounding unit along the boundary.
            EXPECT_GE(converted, original * (1 - 1e-9)) << name << " " << item.id;
            EXPECT_LE(converted - original, perimeter * 1.5 / scale + 1e-9) << name << " " << item.id;
            ++parts;
        }
    }
    // Guards against a run that passes because hardly any items were read.
    EXPECT_GT(parts, 100);
}
