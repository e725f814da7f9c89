/*
 * Checks how bodies are compared, how circular edges are recognised, and how curves are built,
 * placed and sampled into polylines. Bodies come from the kit's primitives and are wrapped in an
 * IndexedBody, whose edge numbers the edge queries take. Expected values follow from the chosen
 * dimensions, and curve ends are read at parameters 0 and 1.
 */
#include <nkgeo/d3/bodycomparison.h>
#include <nkgeo/d3/edgecurve.h>
#include <nkgeo/d3/kitvalueops.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/bodytext.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// The unit axes leave the orientation alone, so the copy differs from the body only by a shift of
// dx along x.
kit::Body moved(const kit::Body& body, double dx)
{
    kit::Body copy(body);
    kit::transformInPlane(copy, Point2d(dx, 0), Vector2d { 1, 0 }, Vector2d { 0, 1 });
    return copy;
}

} // namespace

TEST(BodyComparison, ExactAndWithinTolerance)
{
    const kit::Body cylinder = kit::makeCylinder(Point3d(0, 0, 0), 2, 3);
    const kit::IndexedBody a(cylinder);
    // Indexed separately from its own copy of the body, so equality can't rest on both sides being
    // the same object.
    const kit::IndexedBody same { kit::Body(cylinder) };
    EXPECT_TRUE(bodiesEqual(a, a));
    EXPECT_TRUE(bodiesEqual(a, a, 1e-6));
    EXPECT_TRUE(bodiesEqual(a, same));
    // A shift of 0.5e-4 is a difference for the exact comparison but lies within 1e-4; the shift
    // of 2e-4 below lies outside it.
    const kit::IndexedBody half { moved(cylinder, 0.5e-4) };
    EXPECT_FALSE(bodiesEqual(a, half));
    EXPECT_TRUE(bodiesEqual(a, half, 1e-4));
    const kit::IndexedBody twice { moved(cylinder, 2e-4) };
    EXPECT_FALSE(bodiesEqual(a, twice, 1e-4));
    // Even a wide tolerance must not let a box pass for a cylinder.
    const kit::IndexedBody box { kit::makeBox(Point3d(0, 0, 0), 1, 1, 1) };
    EXPECT_FALSE(bodiesEqual(a, box, 1.0));
}

TEST(BodyComparison, FacesInAnotherOrder)
{
    const kit::Body one = kit::makeBox(Point3d(0, 0, 0), 1, 1, 1);
    const kit::Body two = kit::makeBox(Point3d(3, 0, 0), 1, 1, 1);
    // The same two boxes in opposite order: without a tolerance the order counts, with one the
    // faces are matched wherever they stand.
    const kit::IndexedBody ab { kit::makeCompound({ one, two }) };
    const kit::IndexedBody ba { kit::makeCompound({ two, one }) };
    EXPECT_FALSE(bodiesEqual(ab, ba));
    EXPECT_TRUE(bodiesEqual(ab, ba, 1e-6));
}

TEST(EdgeCurve, CircleTest)
{
    const kit::IndexedBody cylinder { kit::makeCylinder(Point3d(1, 2, 0), 2, 3) };
    int circles = 0;
    for (std::uint32_t e = 0; e < cylinder.topology().edges.size(); ++e) {
        const auto c = d3::classifyEdgeCurve(cylinder, e);
        if (c.isCircle) {
            ++circles;
            EXPECT_NEAR(c.radius, 2.0, 1e-9);
            EXPECT_NEAR(c.center.x(), 1.0, 1e-9);
            EXPECT_NEAR(c.center.y(), 2.0, 1e-9);
        } else {
            // An edge that is no circle reports a radius of exactly zero, not a leftover value.
            EXPECT_EQ(c.radius, 0.0);
        }
    }
    EXPECT_EQ(circles, 2);
    const kit::IndexedBody box { kit::makeBox(Point3d(0, 0, 0), 1, 1, 1) };
    for (std::uint32_t e = 0; e < box.topology().edges.size(); ++e) {
        EXPECT_FALSE(d3::classifyEdgeCurve(box, e).isCircle);
        EXPECT_NEAR(edgeCurveLength(box, e), 1.0, 1e-9);
    }
}

TEST(EdgeCurve, ArcsStoredAsSplinesAreCircles)
{
    // A disc's circle as a B-spline copy is still found to be a circle.
    kit::Body disc(1e-4);
    kit::addDiscFace(disc, Point2d(0, 0), 3.0);
    const kit::IndexedBody indexed(disc);
    // The disc's edge is turned into a spline and a new face is built from that alone, so the
    // circle has to be recognised from the curve's shape rather than its stored type.
    const kit::Curve spline = kit::edgeBSplineCurve(indexed, 0);
    ASSERT_FALSE(spline.isNull());
    kit::Body rebuilt(1e-4);
    ASSERT_TRUE(kit::addFacesFromCurves(rebuilt, { spline }, 1e-4).success);
    const kit::IndexedBody splineDisc(rebuilt);
    const auto circle = d3::classifyEdgeCurve(splineDisc, 0);
    EXPECT_TRUE(circle.isCircle);
    EXPECT_NEAR(circle.radius, 3.0, 1e-6);
    std::vector<Point3d> points;
    for (int i = 0; i <= 40; ++i) {
        // The angle runs from 0 to 45 degrees in 41 points on an ellipse with half axes 3 and 4.
        // At i = 40 it is pi / 4, so the curve has to end at x = 3 cos(pi / 4), about 2.121.
        const double a = 0.25 * M_PI * i / 40.0;
        points.push_back(Point3d(3 * std::cos(a), 4 * std::sin(a), 0.0));
    }
    // Approximated through more than nine points.
    const kit::Curve ellipse = interpolatedCurve(points, {}, 1e-6);
    ASSERT_FALSE(ellipse.isNull());
    const Point3d end = kit::curvePoint(ellipse, 1.0);
    EXPECT_NEAR(end.x(), 3 * std::cos(0.25 * M_PI), 1e-6);
}

TEST(EdgeCurve, SegmentCurves)
{
    // A clockwise quarter arc runs from -90 to 0 degrees.
    const d2::Segment cw(Point2d(1, 0), Point2d(0, -1), Point2d(0, 0), d2::Segment::Type::arcCw);
    // The segment goes from (1, 0) to (0, -1), but the curve starts at (0, -1): parameter 0 is the
    // segment's end point. Code that walks along the curve can't assume the segment's direction.
    const kit::Curve c = segmentCurve(cw);
    const Point3d start = kit::curvePoint(c, 0.0), end = kit::curvePoint(c, 1.0);
    EXPECT_NEAR(start.x(), 0.0, 1e-12);
    EXPECT_NEAR(start.y(), -1.0, 1e-12);
    EXPECT_NEAR(end.x(), 1.0, 1e-12);
    EXPECT_NEAR(end.y(), 0.0, 1e-12);
    // Points that all coincide give no curve, reported as a null curve rather than an exception.
    std::vector<Point3d> same { Point3d(1, 1, 1), Point3d(1, 1, 1) };
    EXPECT_TRUE(interpolatedCurve(same, {}, 1e-4).isNull());
    std::vector<Point3d> collinear { Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(2, 0, 0) };
    EXPECT_FALSE(interpolatedCurve(collinear, {}, 1e-4).isNull());
    // The call changes the caller's vector: the middle point of the straight run is dropped and
    // the two ends remain. Indexes into the points don't hold after it.
    EXPECT_EQ(collinear.size(), 2u);
}

TEST(KitValueOps, PolylinesAndPlacements)
{
    const kit::IndexedBody cylinder { kit::makeCylinder(Point3d(0, 0, 0), 2, 3) };
    std::uint32_t circle = 0;
    // The search has no upper bound and relies on the cylinder having a circular edge.
    while (!d3::classifyEdgeCurve(cylinder, circle).isCircle) {
        ++circle;
    }
    // The last argument caps the segment length; the largest finite double switches the cap off.
    // The points are compared exactly, so sampling must not depend on the direction of travel.
    const auto forward = d3::edgeCurvePolyline(cylinder, circle, 0.0, 1.0, 1e-3, 1.7976931348623157e308);
    auto backward = d3::edgeCurvePolyline(cylinder, circle, 1.0, 0.0, 1e-3, 1.7976931348623157e308);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    const auto capped = d2::edgeCurvePolyline(cylinder, circle, 0.0, 0.5, 1e-3, 0.1);
    for (std::size_t i = 1; i < capped.size(); ++i) {
        EXPECT_LE(std::hypot(capped[i].x() - capped[i - 1].x(), capped[i].y() - capped[i - 1].y()), 0.1 + 1e-12);
    }
    // The frame with origin (10, 0, 0), x axis (0, 1, 0) and y axis (-1, 0, 0) maps (1, 0, 0) to (10, 1, 0).
    kit::Curve line = kit::lineCurve(Point3d(0, 0, 0), Point3d(1, 0, 0));
    CoordinateSystem3d frame;
    frame.origin = Vector3d { 10, 0, 0 };
    // The entries hold the axes one after another: x axis, y axis, z axis. Read row by row
    // instead, the same numbers would send (1, 0, 0) to (10, -1, 0).
    frame.rotationMatrix.entries = { 0, 1, 0, -1, 0, 0, 0, 0, 1 };
    ASSERT_TRUE(d3::transformKitCurve(line, frame));
    const Point3d end = kit::curvePoint(line, 1.0);
    EXPECT_NEAR(end.x(), 10, 1e-12);
    EXPECT_NEAR(end.y(), 1, 1e-12);
    EXPECT_NEAR(end.z(), 0, 1e-12);
}
