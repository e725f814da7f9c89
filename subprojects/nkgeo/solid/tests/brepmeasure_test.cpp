// Areas, closest points, surface recognition and intersections of real bodies,
// and the results the shared data computes once.
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <variant>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<Brep> brepOf(kit::Body body)
{
    return Brep::create(std::make_shared<const BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

double dot(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

// The distance is left squared, so the tolerances used with it are squared as well: 1e-18 allows
// 1e-9 in length, and 1e-12 allows 1e-6.
double dist2(const Point3d& a, const Point3d& b)
{
    const Vector3d d = a - b;
    return dot(d, d);
}

// The face of a box whose surface normal is (anti)parallel to the axis and whose centre has that coordinate.
FaceDescriptor boxFace(const Brep& box, int axis, double at)
{
    // Face parameters run from 0 to 1, so (0.5, 0.5) is the centre of a box face. Both conditions
    // are needed: at half height on the z axis the centres of the four side faces would match too,
    // and only the normal rules them out. The sign of the normal is ignored because a face's own
    // normal may point either way. If nothing matches, the test is marked as failed but goes on
    // with face 0.
    for (std::uint32_t f = 0; f < box.faceCount(); ++f) {
        const Point3d c = facePoint(box, FaceDescriptor(f), 0.5, 0.5);
        const double coords[3] = { c.x(), c.y(), c.z() };
        const Vector3d n = faceNormal(box, FaceDescriptor(f), 0.5, 0.5);
        const double ns[3] = { n.x(), n.y(), n.z() };
        if (std::abs(std::abs(ns[axis]) - 1.0) < 1e-12 && std::abs(coords[axis] - at) < 1e-12) {
            return FaceDescriptor(f);
        }
    }
    ADD_FAILURE() << "no face at " << at << " on axis " << axis;
    return FaceDescriptor(0);
}

} // namespace

TEST(BrepMeasure, AreasAndSharedResultsOfABox)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4));
    double sum = 0.0;
    for (std::uint32_t f = 0; f < box->faceCount(); ++f) {
        const double exact = faceArea(*box, FaceDescriptor(f));
        // The sides 2, 3 and 4 give faces of 6, 8 and 12, and the flat faces lose nothing when
        // meshed, so the mesh area has to match to 1e-9.
        EXPECT_TRUE(std::abs(exact - 6.0) < 1e-9 || std::abs(exact - 8.0) < 1e-9 || std::abs(exact - 12.0) < 1e-9)
            << exact;
        EXPECT_NEAR(polyFaceArea(*box, FaceDescriptor(f)), exact, 1e-9);
        sum += exact;
    }
    EXPECT_NEAR(area(*box), sum, 1e-9);
    EXPECT_NEAR(volume(*box), 24.0, 1e-9);
    EXPECT_NEAR(polyVolume(*box), 24.0, 1e-9);
    EXPECT_NEAR(dist2(centroid(*box), Point3d(1, 1.5, 2)), 0.0, 1e-18);
    const Box3d tight = tightBoundingBox(*box);
    EXPECT_NEAR(dist2(tight.lower, Point3d(0, 0, 0)), 0.0, 1e-18);
    EXPECT_NEAR(dist2(tight.upper, Point3d(2, 3, 4)), 0.0, 1e-18);
    const Box3d loose = boundingBox(*box);
    // This box only has to contain the body and may be larger, so it is checked with inequalities,
    // unlike the tight one above.
    EXPECT_LE(loose.lower.x(), 0.0);
    EXPECT_GE(loose.upper.z(), 4.0);
    // Comparing addresses shows that a copy reads the very same mesh instead of computing another.
    // The temporary copy may go away at once because `box` keeps the shared data alive.
    EXPECT_EQ(&polyBrep(*box), &polyBrep(*makeSharedBrep(*box)));
}

TEST(BrepMeasure, CurvedFacesAgainstTheirMeshes)
{
    const auto cylinder = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 2, 5));
    double lateral = 0.0;
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        const double exact = faceArea(*cylinder, FaceDescriptor(f));
        if (!isPlanar(*cylinder, FaceDescriptor(f))) {
            lateral = exact;
        }
        // The mesh's chords cut a little off every curved face.
        EXPECT_NEAR(polyFaceArea(*cylinder, FaceDescriptor(f)), exact, 0.02 * exact);
        // Chords lie inside the circle, so the mesh area may fall short of the exact one but never
        // exceed it beyond rounding.
        EXPECT_LE(polyFaceArea(*cylinder, FaceDescriptor(f)), exact + 1e-9);
    }
    EXPECT_NEAR(lateral, 2 * M_PI * 2 * 5, 1e-6);
    EXPECT_NEAR(volume(*cylinder), M_PI * 4 * 5, 1e-6);
    EXPECT_NEAR(polyVolume(*cylinder), M_PI * 4 * 5, 0.02 * M_PI * 4 * 5);
    // A face the mesh does not know sums nothing.
    EXPECT_EQ(polyFaceArea(*cylinder, FaceDescriptor(cylinder->faceCount() + 5)), 0.0);
}

TEST(BrepMeasure, MissingAndFailedResults)
{
    // The data is created non-const here so that its futures can be replaced before a Brep takes
    // it over as its shared results.
    auto data
        = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox(Point3d(0, 0, 0), 1, 1, 1)));
    // A default-constructed future has no state, which stands for a mesh that was never requested.
    // The mesh functions must report this as a no_state error instead of returning zero.
    data->polyBrep = std::shared_future<PolyBrep> {};
    std::promise<BrepSharedData::AreaVolumeCentroid> failing;
    data->areaVolumeCentroid = failing.get_future().share();
    // The failure is stored in the promise, and whoever asks the shared future gets it rethrown.
    failing.set_exception(std::make_exception_ptr(std::runtime_error("mass values failed")));
    const auto brep = Brep::create(data);
    try {
        polyFaceArea(*brep, FaceDescriptor(0));
        FAIL() << "no future error";
    } catch (const std::future_error& e) {
        EXPECT_EQ(e.code(), std::future_errc::no_state);
    }
    EXPECT_THROW(polyVolume(*brep), std::future_error);
    // The second round shows that the failure is not used up by the first caller: a shared future
    // rethrows the stored exception on every call, for the volume and the centroid alike.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(volume(*brep), std::runtime_error);
        EXPECT_THROW(centroid(*brep), std::runtime_error);
    }
    // The bounding box depends on neither of the two replaced results, so it still works.
    EXPECT_NO_THROW(boundingBox(*brep));
}

TEST(BrepMeasure, DerivativesAndClosestPoints)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4));
    const FaceDescriptor top = boxFace(*box, 2, 4.0);
    const auto [du, dv] = faceDerivatives(*box, top, 0.3, 0.6);
    const Vector3d n = faceNormal(*box, top, 0.3, 0.6);
    // The cross product of the derivatives gives the direction of the normal. Its dot product with
    // the unit normal equals its own length only if both point the same way. The check that it is
    // not zero comes first, because with a vanishing product the comparison would hold for
    // whatever normal came back.
    const Vector3d c { du.y() * dv.z() - du.z() * dv.y(), du.z() * dv.x() - du.x() * dv.z(),
        du.x() * dv.y() - du.y() * dv.x() };
    EXPECT_GT(dot(c, c), 0.0);
    EXPECT_NEAR(dot(c, n), std::sqrt(dot(c, c)), 1e-12);

    struct Case {
        Point3d query;
        Point3d nearest;
    };
    // Above the face, and beyond its corner: the search stays within the face's domain.
    for (const Case& k : { Case { Point3d(0.5, 1, 9), Point3d(0.5, 1, 4) },
             Case { Point3d(5, -1, 6), Point3d(2, 0, 4) }, Case { Point3d(1, 1.5, 4), Point3d(1, 1.5, 4) } }) {
        // The top face covers x from 0 to 2 and y from 0 to 3 at z = 4. The query (5, -1, 6) is
        // therefore held at the corner (2, 0, 4) instead of landing at (5, -1, 4) on the unbounded
        // plane.
        EXPECT_NEAR(dist2(closestFacePoint(*box, top, k.query), k.nearest), 0.0, 1e-14) << k.query.x();
        const Vector3d m = faceNormalAtClosestPoint(*box, top, k.query);
        EXPECT_NEAR(std::abs(m.z()), 1.0, 1e-12);
    }

    // A plane's normal at the nearest point is its normal anywhere, on a
    // placed box too, and whether the point is above the face or beside it.
    kit::Body turned = kit::makeBox(Point3d(0, 0, 0), 2, 3, 4);
    // The two axes are perpendicular unit vectors, so the box is turned without being stretched.
    // Its normals are then no longer simple axis directions, which makes the comparison below
    // meaningful.
    ASSERT_TRUE(kit::placeBody(turned, Point3d(1, -2, 3), Vector3d { 0.6, 0.8, 0 }, Vector3d { -0.48, 0.36, 0.8 }));
    const auto placed = brepOf(std::move(turned));
    for (std::uint32_t f = 0; f < placed->faceCount(); ++f) {
        const Vector3d n = faceNormal(*placed, FaceDescriptor(f), 0.5, 0.5);
        EXPECT_NEAR(dot(n, n), 1.0, 1e-12) << f;
        for (const Point3d& q :
            { Point3d(0, 0, 0), Point3d(9, -7, 2), facePoint(*placed, FaceDescriptor(f), 0.2, 0.9) }) {
            const Vector3d m = faceNormalAtClosestPoint(*placed, FaceDescriptor(f), q);
            // These comparisons are exact on purpose: for a plane the result must be the same
            // number for whichever query point, with no rounding from the search for the nearest
            // point.
            EXPECT_EQ(m.x(), n.x()) << f;
            EXPECT_EQ(m.y(), n.y()) << f;
            EXPECT_EQ(m.z(), n.z()) << f;
        }
    }

    const auto cylinder = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 2, 5));
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        if (!isPlanar(*cylinder, FaceDescriptor(f))) {
            const Point3d q = closestFacePoint(*cylinder, FaceDescriptor(f), Point3d(10, 0, 2));
            // The query is 10 from the axis at height 2, so the nearest point of the wall with
            // radius 2 is (2, 0, 2). The normal there lies along x with either sign.
            EXPECT_NEAR(dist2(q, Point3d(2, 0, 2)), 0.0, 1e-12);
            const Vector3d m = faceNormalAtClosestPoint(*cylinder, FaceDescriptor(f), Point3d(10, 0, 2));
            EXPECT_NEAR(std::abs(m.x()), 1.0, 1e-9);
        }
    }
    for (EdgeDescriptor e = 0; e < box->edgeCount(); ++e) {
        const Point3d a = edgePoint(*box, e, 0.0), b = edgePoint(*box, e, 1.0);
        const Vector3d h = b - a;
        // Beyond either end the nearest point is that end; beside the middle it is the middle.
        EXPECT_NEAR(dist2(closestEdgePoint(*box, e, a - h), a), 0.0, 1e-14);
        EXPECT_NEAR(dist2(closestEdgePoint(*box, e, b + h * 0.5), b), 0.0, 1e-14);
        const Point3d mid = edgePoint(*box, e, 0.5);
        // The offset is 0.01 along each axis, and the last term takes 0.01 back along the edge.
        // For an edge pointing in a positive direction this leaves a purely sideways shift, and
        // the midpoint is the answer. For one pointing the other way the shifts add up to 0.02
        // along the edge, a squared distance of 4e-4, which is why the tolerance is as wide as
        // 1e-3.
        EXPECT_NEAR(
            dist2(closestEdgePoint(*box, e, mid + Vector3d { 0.01, 0.01, 0.01 } - h * (0.01 / std::sqrt(dot(h, h)))),
                mid),
            0.0, 1e-3);
    }
}

TEST(BrepMeasure, SurfaceShapes)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4));
    for (std::uint32_t f = 0; f < box->faceCount(); ++f) {
        const FaceDescriptor face(f);
        const SurfaceShape shape = surfaceShape(*box, face, 1e-4);
        ASSERT_TRUE(shape.has_value());
        const auto* plane = std::get_if<PlaneShape>(&*shape);
        ASSERT_NE(plane, nullptr);
        const auto [du, dv] = faceDerivatives(*box, face, 0.5, 0.5);
        const Vector3d c { du.y() * dv.z() - du.z() * dv.y(), du.z() * dv.x() - du.x() * dv.z(),
            du.x() * dv.y() - du.y() * dv.x() };
        // The plane's normal follows the derivatives of the surface, not the outward side of the
        // body.
        EXPECT_NEAR(dot(plane->normal, c), std::sqrt(dot(c, c)), 1e-9);
        const Point3d p = facePoint(*box, face, 0.2, 0.9);
        // The sign convention is normal * p + offset = 0, so a plane at z = 4 with its normal
        // along +z has the offset -4.
        EXPECT_NEAR(dot(plane->normal, p.toVector()) + plane->offset, 0.0, 1e-12);
        EXPECT_TRUE(isSameShape(shape, shape, 1.0));
    }

    const auto cylinder = brepOf(kit::makeCylinder(Point3d(1, 2, 0), 2, 5));
    int cylinders = 0;
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        const SurfaceShape shape = surfaceShape(*cylinder, FaceDescriptor(f), 1e-4);
        if (isPlanar(*cylinder, FaceDescriptor(f))) {
            // A disc parametrised by its plane is still a plane.
            ASSERT_TRUE(shape.has_value());
            EXPECT_TRUE(std::holds_alternative<PlaneShape>(*shape));
            continue;
        }
        ++cylinders;
        ASSERT_TRUE(shape.has_value());
        const auto* c = std::get_if<CylinderShape>(&*shape);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->squaredRadius, 4.0, 1e-9);
        // The two stored points may lie anywhere along the axis, so the test asks whether they are
        // in line with known axis points rather than comparing coordinates.
        EXPECT_TRUE(areCollinear(c->center, c->axisPoint, Point3d(1, 2, 0), 1e-6));
        EXPECT_TRUE(areCollinear(c->center, c->axisPoint, Point3d(1, 2, 7), 1e-6));
        EXPECT_TRUE(isSameShape(shape, shape, 1.0));
        // The same cylinder found from another body, and a thinner one.
        const SurfaceShape moved = CylinderShape { Point3d(1, 2, 40), Point3d(1, 2, 39), 4.5 };
        // The distance limits the difference of the squared radii: 4.5 against 4 is within 1.0,
        // while 5.5 is not, although the radii themselves differ by only about 0.35. The axis is
        // held to a tighter limit, since a shift of 0.1 already makes the cylinders differ. Where
        // the points sit along the axis does not matter.
        EXPECT_TRUE(isSameShape(shape, moved, 1.0));
        EXPECT_FALSE(isSameShape(shape, CylinderShape { Point3d(1, 2, 40), Point3d(1, 2, 39), 5.5 }, 1.0));
        EXPECT_FALSE(isSameShape(shape, CylinderShape { Point3d(1.1, 2, 40), Point3d(1.1, 2, 39), 4 }, 1.0));
        EXPECT_FALSE(isSameShape(shape, PlaneShape { Vector3d { 0, 0, 1 }, 0 }, 1.0));
    }
    EXPECT_EQ(cylinders, 1);

    // No straight rows or columns on a sphere.
    const auto sphere = brepOf(kit::makeSphere(Point3d(0, 0, 0), 3));
    for (std::uint32_t f = 0; f < sphere->faceCount(); ++f) {
        EXPECT_FALSE(surfaceShape(*sphere, FaceDescriptor(f), 1e-4).has_value());
    }
    // The apex of a cone on a sampled row or column leaves nothing to measure.
    const auto cone = brepOf(kit::makeCone(Point3d(0, 0, 0), 2, 0, 3));
    for (std::uint32_t f = 0; f < cone->faceCount(); ++f) {
        if (!isPlanar(*cone, FaceDescriptor(f))) {
            const SurfaceShape s = surfaceShape(*cone, FaceDescriptor(f), 1e-4);
            // An empty result or another shape is accepted here; what must not happen is that the
            // cone is taken for a cylinder.
            EXPECT_FALSE(s.has_value() && std::holds_alternative<CylinderShape>(*s));
        }
    }
}

TEST(BrepMeasure, PlaneComparison)
{
    const SurfaceShape a = PlaneShape { Vector3d { 0, 0, 1 }, -4 };
    struct Case {
        PlaneShape other;
        double d;
        bool same;
    };
    // The limit itself is excluded: offsets -4 and -5 differ by exactly 1.0 and do not match.
    // Normal (0, 0, -1) with offset 4 describes the same set of points, yet counts as different
    // because the normals point in opposite directions.
    for (const Case& k : { Case { { Vector3d { 0, 0, 1 }, -4.5 }, 1.0, true },
             Case { { Vector3d { 0, 0, 1 }, -5.0 }, 1.0, false }, Case { { Vector3d { 0, 0, -1 }, 4 }, 1.0, false },
             Case { { Vector3d { 0, 0, 1 }, -4.001 }, 1e-4, false } }) {
        EXPECT_EQ(isSameShape(a, k.other, k.d), k.same) << k.other.offset;
    }
    // A surface that was not recognised matches nothing, however generous the distance.
    EXPECT_FALSE(isSameShape(SurfaceShape {}, a, 1.0));
}

TEST(BrepMeasure, Intersections)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4));
    const FaceDescriptor top = boxFace(*box, 2, 4.0), bottom = boxFace(*box, 2, 0.0), side = boxFace(*box, 0, 2.0);
    const IntersectionPoints meet = intersectFaces(*box, top, side);
    ASSERT_TRUE(meet.found);
    // The top and the side meet along the edge x = 2, z = 4. Any point of that edge is a valid
    // answer, so y is left open. The two returned points, one for each face, must coincide.
    EXPECT_NEAR(meet.first.z(), 4.0, 1e-9);
    EXPECT_NEAR(meet.first.x(), 2.0, 1e-9);
    EXPECT_NEAR(dist2(meet.first, meet.second), 0.0, 1e-12);
    EXPECT_FALSE(intersectFaces(*box, top, bottom).found);

    int crossing = 0, apart = 0;
    for (EdgeDescriptor a = 0; a < box->edgeCount(); ++a) {
        for (EdgeDescriptor b = a + 1; b < box->edgeCount(); ++b) {
            const auto [a0, a1] = box->edgeVertices(a);
            const auto [b0, b1] = box->edgeVertices(b);
            // Edges of a box touch only at a common vertex, so comparing vertex indices gives the
            // expected answer without any geometry.
            const bool share = a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
            const IntersectionPoints p = intersectEdges(*box, a, b);
            EXPECT_EQ(p.found != 0, share) << a << " " << b;
            (share ? crossing : apart) += 1;
            if (p.found) {
                EXPECT_NEAR(dist2(p.first, p.second), 0.0, 1e-12);
            }
        }
    }
    // Three edges meet at each of the 8 vertices and form 3 pairs there, which gives 24. Twelve
    // edges make 12 * 11 / 2 = 66 pairs in all, so 42 remain apart.
    EXPECT_EQ(crossing, 24);
    EXPECT_EQ(apart, 42);
}
