#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

} // namespace

TEST(BrepGeometry, FacesOfABox)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4));
    EXPECT_EQ(tolerance(*box), 1e-4);
    for (std::uint32_t f = 0; f < box->faceCount(); ++f) {
        const FaceDescriptor face(f);
        EXPECT_TRUE(isPlanar(*box, face));
        EXPECT_EQ(faceParameterBox(*box, face), (Box2d { Point2d(0, 0), Point2d(1, 1) }));
        const Vector3d n = faceNormal(*box, face, 0.5, 0.5);
        EXPECT_NEAR(dot(n, n), 1.0, 1e-12);
        const Vector3d back = faceNormal(*box, FaceUseDescriptor(2 * f + 1), 0.5, 0.5);
        EXPECT_NEAR(dot(n, back), -1.0, 1e-12);
        // The box centre lies on the outward side of exactly the outward face uses.
        const Point3d centre(1, 1.5, 2);
        const std::uint32_t outside
            = box->faceUseShell(FaceUseDescriptor(2 * f)) == box->regionShells(0)[0] ? 2 * f : 2 * f + 1;
        EXPECT_FALSE(isPointInFront(*box, FaceUseDescriptor(outside), centre));
        EXPECT_TRUE(isPointInFront(*box, FaceUseDescriptor(outside ^ 1u), centre));
        // Points on the plane are in front of both sides.
        const Point3d onPlane = facePoint(*box, face, 0.25, 0.75);
        EXPECT_TRUE(isPointInFront(*box, FaceUseDescriptor(2 * f), onPlane));
        EXPECT_TRUE(isPointInFront(*box, FaceUseDescriptor(2 * f + 1), onPlane));
    }
}

TEST(BrepGeometry, ParameterBoxSpansTheFace)
{
    // The face parameters are normalised over the face's own parameter box,
    // so the box in those parameters is the unit square, and its corners are
    // the corners of the face: on a box of unequal sides and on the strips
    // and the quarter cylinder of a bent sheet, every corner of the box lands
    // on a vertex of the face and every vertex is such a corner.
    for (const auto& body : { brepOf(kit::makeBox(Point3d(0, 0, 0), 2, 3, 4)), brepOf(kit::makeBentSheet(5, 7, 2)) }) {
        for (std::uint32_t f = 0; f < body->faceCount(); ++f) {
            const FaceDescriptor face(f);
            const Box2d box = faceParameterBox(*body, face);
            EXPECT_EQ(box, (Box2d { Point2d(0, 0), Point2d(1, 1) }));
            std::vector<Point3d> corners;
            for (const Point2d c : { box.lower, Point2d(box.upper.x(), box.lower.y()), box.upper,
                     Point2d(box.lower.x(), box.upper.y()) }) {
                corners.push_back(facePoint(*body, face, c.x(), c.y()));
            }
            std::vector<Point3d> vertices;
            for (const auto eu : body->edgeUses(body->outerLoopUse(FaceUseDescriptor(2 * f)))) {
                vertices.push_back(edgePoint(*body, body->edgeOf(eu), 0.0));
                vertices.push_back(edgePoint(*body, body->edgeOf(eu), 1.0));
            }
            const auto near = [](const Point3d& p, const std::vector<Point3d>& among) {
                return std::any_of(among.begin(), among.end(), [&](const Point3d& q) {
                    const Vector3d d = p - q;
                    return dot(d, d) < 1e-18;
                });
            };
            for (const Point3d& c : corners) {
                EXPECT_TRUE(near(c, vertices)) << "face " << f << ": " << c.x() << ", " << c.y() << ", " << c.z();
            }
            for (const Point3d& v : vertices) {
                EXPECT_TRUE(near(v, corners)) << "face " << f << ": " << v.x() << ", " << v.y() << ", " << v.z();
            }
        }
    }
}

TEST(BrepGeometry, EdgesOfACylinder)
{
    const auto cylinder = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 2, 5));
    int circular = 0, linear = 0;
    for (EdgeDescriptor e = 0; e < cylinder->edgeCount(); ++e) {
        if (isCircular(*cylinder, e)) {
            ++circular;
            EXPECT_NEAR(circleRadius(*cylinder, e), 2.0, 1e-9);
            const Point3d centre = circleCenter(*cylinder, e);
            EXPECT_NEAR(std::hypot(centre.x(), centre.y()), 0.0, 1e-9);
            EXPECT_TRUE(std::abs(centre.z()) < 1e-9 || std::abs(centre.z() - 5.0) < 1e-9) << centre.z();
            EXPECT_NEAR(edgeLength(*cylinder, e), 4.0 * M_PI, 1e-6);
            const auto points = tessellateEdge(*cylinder, e, 0.0, 1.0, 1e-3);
            for (const auto& p : points) {
                EXPECT_NEAR(std::hypot(p.x(), p.y()), 2.0, 1e-9);
            }
        }
        if (isLinear(*cylinder, e)) {
            ++linear;
            EXPECT_NEAR(edgeLength(*cylinder, e), 5.0, 1e-9);
        }
    }
    EXPECT_EQ(circular, 2);
    EXPECT_EQ(linear, 1);
    EXPECT_TRUE(isEqual(*cylinder, *cylinder));
    EXPECT_TRUE(isEqual(*cylinder, *cylinder, 1e-6));
}

TEST(BrepGeometry, Collinearity)
{
    EXPECT_TRUE(areCollinear(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(5, 0, 0), 1e-4));
    EXPECT_FALSE(areCollinear(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(5, 1, 0), 1e-4));
    EXPECT_TRUE(areCollinear(Point3d(0, 0, 0), Point3d(0, 0, 0), Point3d(5, 1, 0), 1e-4));
    const Point3d p = projectPointOntoLine(Point3d(2, 3, 0), Point3d(0, 0, 0), Point3d(4, 0, 0));
    EXPECT_EQ(p, Point3d(2, 0, 0));
}
