#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/bodyops.h>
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

namespace {

// The face of the body whose middle lies on the plane z = height with a
// normal along z.
FaceDescriptor horizontalFaceAt(const Brep& brep, double height)
{
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const FaceDescriptor face(f);
        const Vector3d n = faceNormal(brep, face, 0.5, 0.5);
        if (std::abs(std::abs(n.z()) - 1.0) < 1e-9 && std::abs(facePoint(brep, face, 0.5, 0.5).z() - height) < 1e-9) {
            return face;
        }
    }
    ADD_FAILURE() << "no face at z = " << height;
    return FaceDescriptor(0);
}

} // namespace

// A plate's top face moved up onto the bottom face of a second plate above it:
// they overlap as one rectangle (four edges) wherever the plates' outlines
// overlap with some area, and not where they are apart or touch only along an
// edge or at a corner; a hole in the overlap gives it more edges.
TEST(BrepGeometry, OverlapsAfterOffset)
{
    struct Case {
        double x, y, width, depth;
        bool overlaps;
    };
    const Case cases[] = {
        { 2, 3, 10, 10, true }, { -5, -5, 10, 10, true }, { 0, 0, 10, 10, true },
        { 2, 2, 4, 4, true }, // inside the lower plate's face
        { -2, -2, 14, 14, true }, // covering it
        { 9, -3, 5, 20, true }, // a strip across one side
        { 20, 0, 10, 10, false }, { 10, 0, 10, 10, false }, // touching along an edge
        { 10, 10, 5, 5, false }, // touching at a corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " (" << c.width << " x " << c.depth << ")");
        const auto pair = brepOf(kit::makeCompound(
            { kit::makeBox(Point3d(0, 0, 0), 10, 10, 1), kit::makeBox(Point3d(c.x, c.y, 3), c.width, c.depth, 1) }));
        const FaceDescriptor top = horizontalFaceAt(*pair, 1), bottom = horizontalFaceAt(*pair, 3);
        EXPECT_EQ(overlapsAfterOffset(*pair, top, bottom), c.overlaps);
        EXPECT_EQ(overlapsAfterOffset(*pair, bottom, top), c.overlaps);
    }
    // A hole in the lower plate under the upper one: the common part is a
    // rectangle with a hole, bounded by more than four edges.
    kit::Body holed = kit::makeBox(Point3d(0, 0, 0), 10, 10, 1);
    ASSERT_TRUE(kit::booleanOperation(holed, kit::makeCylinder(Point3d(5, 5, -1), 1, 3), kit::BooleanType::subtract));
    const auto withHole = brepOf(kit::makeCompound({ holed, kit::makeBox(Point3d(2, 2, 3), 6, 6, 1) }));
    EXPECT_FALSE(overlapsAfterOffset(*withHole, horizontalFaceAt(*withHole, 1), horizontalFaceAt(*withHole, 3)));
    // A face without an offset here (a cylinder's wall): whether the faces
    // meet at all decides.
    const auto cylinder = brepOf(
        kit::makeCompound({ kit::makeCylinder(Point3d(0, 0, 0), 1, 2), kit::makeBox(Point3d(5, 5, 5), 1, 1, 1) }));
    std::vector<FaceDescriptor> walls;
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        if (!isPlanar(*cylinder, FaceDescriptor(f))) {
            walls.push_back(FaceDescriptor(f));
        }
    }
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_TRUE(overlapsAfterOffset(*cylinder, walls[0], horizontalFaceAt(*cylinder, 2)));
    EXPECT_FALSE(overlapsAfterOffset(*cylinder, walls[0], horizontalFaceAt(*cylinder, 6)));
}
