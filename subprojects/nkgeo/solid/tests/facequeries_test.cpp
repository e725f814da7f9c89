#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facequeries.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

std::shared_ptr<Brep> brepOf(kit::Body body)
{
    return Brep::create(std::make_shared<const BrepSharedData>(std::make_unique<BrepTopology>(std::move(body))));
}

// The face whose centre normal is parallel to n.
FaceDescriptor faceAlong(const Brep& brep, const Vector3d& n)
{
    for (std::uint32_t f = 0; f < brep.faceCount(); ++f) {
        const Vector3d m = faceNormal(brep, FaceDescriptor(f), 0.5, 0.5);
        if (std::abs(m.x() * n.x() + m.y() * n.y() + m.z() * n.z()) > 0.999 && isPlanar(brep, FaceDescriptor(f))) {
            const Point3d p = facePoint(brep, FaceDescriptor(f), 0.5, 0.5);
            if (p.x() * n.x() + p.y() * n.y() + p.z() * n.z() > 0.0 || (n.x() + n.y() + n.z()) < 0.0) {
                return FaceDescriptor(f);
            }
        }
    }
    return FaceDescriptor(0xFFFFFFFF);
}

// A 10 x 10 plate, 2 thick, with a square 2 x 2 hole about (4, 4).
std::shared_ptr<Brep> plateWithSquareHole()
{
    using namespace nkgeo::d2;
    const Path outer { Segment(Point2d(0, 0), Point2d(10, 0)), Segment(Point2d(10, 0), Point2d(10, 10)),
        Segment(Point2d(10, 10), Point2d(0, 10)), Segment(Point2d(0, 10), Point2d(0, 0)) };
    const Path hole { Segment(Point2d(3, 3), Point2d(3, 5)), Segment(Point2d(3, 5), Point2d(5, 5)),
        Segment(Point2d(5, 5), Point2d(5, 3)), Segment(Point2d(5, 3), Point2d(3, 3)) };
    const Area area = createArea(InnerOuterPolygon { Polygon(outer), { Polygon(hole) } });
    return brepOf(kit::makePrism(*area.body(), 2.0));
}

double dot3(const Vector3d& a, const Vector3d& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

} // namespace

TEST(FaceQueries, ParallelFacesAndTheirDistance)
{
    const auto plate = brepOf(kit::makeBox(Point3d(0, 0, 0), 10, 10, 2));
    const FaceDescriptor top = faceAlong(*plate, Vector3d { 0, 0, 1 });
    const FaceDescriptor bottom = faceAlong(*plate, Vector3d { 0, 0, -1 });
    ASSERT_NE(top, bottom);
    EXPECT_TRUE(areFacesParallel(nullptr, *plate, top, nullptr, *plate, bottom));
    const double d = distanceBetweenParallelFaces(nullptr, *plate, top, nullptr, *plate, bottom);
    EXPECT_NEAR(std::abs(d), 2.0, 1e-12);
    EXPECT_NEAR(std::abs(distanceBetweenParallelFaces(nullptr, *plate, bottom, nullptr, *plate, top)), 2.0, 1e-12);
    const FaceDescriptor side = faceAlong(*plate, Vector3d { 1, 0, 0 });
    EXPECT_FALSE(areFacesParallel(nullptr, *plate, top, nullptr, *plate, side));
    EXPECT_EQ(distanceBetweenParallelFaces(nullptr, *plate, top, nullptr, *plate, side), 0.0);
    // A copy of the plate stacked 5 higher by its node's parent: top to top is 5 along the top's normal.
    const auto stack = Assembly::create();
    stack->coordinateSystem.origin = Vector3d { 0, 0, 5 };
    const auto upper = Assembly::create(), lower = Assembly::create();
    stack->addSubAssembly(upper);
    EXPECT_NEAR(distanceBetweenParallelFaces(lower.get(), *plate, top, upper.get(), *plate, top), 5.0, 1e-12);
    EXPECT_NEAR(distanceBetweenParallelFaces(upper.get(), *plate, top, lower.get(), *plate, top), -5.0, 1e-12);
    EXPECT_EQ(distanceBetweenParallelFaces(upper.get(), *plate, top, upper.get(), *plate, top), 0.0);
    // A cylinder face is never parallel to a plane.
    const auto cylinder = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 1, 1));
    for (std::uint32_t f = 0; f < cylinder->faceCount(); ++f) {
        if (!isPlanar(*cylinder, FaceDescriptor(f))) {
            EXPECT_FALSE(areFacesParallel(nullptr, *cylinder, FaceDescriptor(f), nullptr, *plate, top));
        }
    }
}

TEST(FaceQueries, ParallelWithinTheBodyTolerance)
{
    const auto plate = brepOf(kit::makeBox(Point3d(0, 0, 0), 10, 10, 2));
    const FaceDescriptor top = faceAlong(*plate, Vector3d { 0, 0, 1 });
    struct Case {
        double cosine;
        bool parallel;
    };
    for (const Case c : { Case { 1.0 - 0.5e-4, true }, Case { 1.0 - 2e-4, false } }) {
        // A frame that tilts the second body so that the normals enclose the given cosine.
        const double s = std::sqrt(1.0 - c.cosine * c.cosine);
        // The tilt sits on the parent of the second body's node.
        const auto root = Assembly::create();
        root->coordinateSystem.rotationMatrix.entries = { 1, 0, 0, 0, c.cosine, s, 0, -s, c.cosine };
        const auto leaf = Assembly::create();
        root->addSubAssembly(leaf);
        EXPECT_EQ(areFacesParallel(nullptr, *plate, top, leaf.get(), *plate, top), c.parallel) << c.cosine;
        // One node for both bodies maps neither.
        EXPECT_TRUE(areFacesParallel(leaf.get(), *plate, top, leaf.get(), *plate, top));
    }
}

TEST(FaceQueries, EdgesAndPlacements)
{
    const auto box = brepOf(kit::makeBox(Point3d(0, 0, 0), 4, 2, 1));
    const auto cylinder = brepOf(kit::makeCylinder(Point3d(0, 0, 0), 1, 1));
    for (EdgeDescriptor e = 0; e < cylinder->edgeCount(); ++e) {
        if (isCircular(*cylinder, e)) {
            EXPECT_FALSE(areEdgesParallel(nullptr, *cylinder, e, nullptr, *box, 0));
            EXPECT_EQ(closestPointOnLinearEdge(nullptr, *cylinder, e, Point3d(5, 5, 5)), Point3d(0, 0, 0));
        }
    }
    int parallel = 0;
    for (EdgeDescriptor e = 0; e < box->edgeCount(); ++e) {
        parallel += areEdgesParallel(nullptr, *box, 0, nullptr, *box, e) ? 1 : 0;
    }
    EXPECT_EQ(parallel, 4);
    const FaceDescriptor top = faceAlong(*box, Vector3d { 0, 0, 1 });
    const Vector3d n = faceNormal(*box, top, 0.5, 0.5);
    const auto same = rotateFaceNormalOnto(nullptr, *box, top, n);
    EXPECT_EQ(same.rotationMatrix, (Matrix<double, 3, 3>::identity()));
    const auto flipped = rotateFaceNormalOnto(nullptr, *box, top, n * -1.0);
    const Point3d centre = facePoint(*box, top, 0.5, 0.5);
    const Point3d kept = apply(flipped, centre);
    EXPECT_NEAR(kept.x(), centre.x(), 1e-12);
    EXPECT_NEAR(kept.y(), centre.y(), 1e-12);
    EXPECT_NEAR(kept.z(), centre.z(), 1e-12);
    EXPECT_EQ(firstBoundaryEdgeUseIn(*box, { FaceUseDescriptor(0) }, {}, {}), -1);
    const auto uses = box->edgeUses(box->outerLoopUse(FaceUseDescriptor(0)));
    EXPECT_EQ(firstBoundaryEdgeUseIn(*box, { FaceUseDescriptor(0) }, {}, { uses[2], uses[1] }),
        static_cast<std::int32_t>(uses[1].value()));
    // A single use's extent is its start and end.
    const auto [from, to] = edgeUsesExtent({ uses[0] }, *box);
    EXPECT_EQ(from, edgePoint(*box, box->edgeOf(uses[0]), box->isReversed(uses[0]) ? 1.0 : 0.0));
    EXPECT_EQ(to, edgePoint(*box, box->edgeOf(uses[0]), box->isReversed(uses[0]) ? 0.0 : 1.0));
}

TEST(FaceQueries, OutwardDirectionOfAnEdgeUseCrossesTheEdgeInThePlane)
{
    // Every edge use of every face use of a holed plate: a unit vector in the
    // face plane, across the edge, pointing away from the face: out of the
    // outer boundary, into the hole across the hole's boundary. Both uses of a
    // face give the same direction (normal and use direction both turn).
    const auto plate = plateWithSquareHole();
    int outward = 0, inward = 0;
    for (std::uint32_t f = 0; f < plate->faceCount(); ++f) {
        ASSERT_TRUE(isPlanar(*plate, FaceDescriptor(f)));
        const Point3d centre = facePoint(*plate, FaceDescriptor(f), 0.5, 0.5);
        const auto [front, back] = Brep::faceUses(FaceDescriptor(f));
        for (const FaceUseDescriptor fu : { front, back }) {
            const Vector3d n = faceNormal(*plate, fu, 0.5, 0.5);
            std::vector<std::pair<LoopUseDescriptor, bool>> loops { { plate->outerLoopUse(fu), true } };
            for (const auto lu : plate->innerLoopUses(fu)) {
                loops.emplace_back(lu, false);
            }
            for (const auto& [lu, outer] : loops) {
                for (const auto eu : plate->edgeUses(lu)) {
                    const EdgeDescriptor e = plate->edgeOf(eu);
                    const Vector3d dir = edgeUseOutwardDirection(*plate, eu, fu);
                    EXPECT_NEAR(dot3(dir, dir), 1.0, 1e-9);
                    EXPECT_NEAR(dot3(dir, n), 0.0, 1e-9);
                    const Point3d a = edgePoint(*plate, e, 0.0), b = edgePoint(*plate, e, 1.0);
                    EXPECT_NEAR(dot3(dir, b - a), 0.0, 1e-9);
                    // The face's outer boundary is convex about its centre.
                    const Point3d mid = edgePoint(*plate, e, 0.5);
                    const double away = outer ? dot3(dir, mid - centre) : dot3(dir, Point3d(4, 4, mid.z()) - mid);
                    ASSERT_GT(std::abs(away), 1e-6) << "face " << f;
                    ++(away > 0 ? outward : inward);
                    // The same coedge seen from the other side of the face.
                    const Vector3d other
                        = edgeUseOutwardDirection(*plate, EdgeUseDescriptor(eu.value() ^ 1u), Brep::otherFaceUse(fu));
                    EXPECT_NEAR(dot3(other, dir), 1.0, 1e-9) << "face " << f;
                }
            }
        }
    }
    EXPECT_EQ(inward, 0) << outward << " away from the face, " << inward << " into it";
    EXPECT_EQ(outward + inward, 2 * (10 * 4 + 2 * 4)) << "ten faces of four edges, two with a hole of four";
}

TEST(FaceQueries, PlacingAFaceAgainstAnother)
{
    // Face A (the top of a box at the origin) is put against every face of a
    // second box placed by its node's parent: afterwards the two normals are
    // opposed and A's centre lies in B's plane. The placements of B include
    // the case where A's normal already points the way it has to and the
    // case where it points the opposite way (half turn).
    const auto a = brepOf(kit::makeBox(Point3d(0, 0, 0), 4, 2, 1));
    const auto b = brepOf(kit::makeBox(Point3d(1, 1, 1), 3, 3, 3));
    const FaceDescriptor top = faceAlong(*a, Vector3d { 0, 0, 1 });
    const Vector3d na = faceNormal(*a, top, 0.5, 0.5);
    const Point3d pa = facePoint(*a, top, 0.5, 0.5);
    const double r = std::sqrt(0.5);
    const std::vector<std::array<double, 9>> rotations {
        { 1, 0, 0, 0, 1, 0, 0, 0, 1 },
        { 1, 0, 0, 0, 0, -1, 0, 1, 0 },
        { r, -r, 0, r, r, 0, 0, 0, 1 },
        { 0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6 },
    };
    for (std::size_t k = 0; k < rotations.size(); ++k) {
        const auto root = Assembly::create();
        root->coordinateSystem.origin = Vector3d { 7, -3, 11 };
        std::copy(rotations[k].begin(), rotations[k].end(), root->coordinateSystem.rotationMatrix.entries.begin());
        const auto leaf = Assembly::create();
        root->addSubAssembly(leaf);
        const auto frame = globalFrame(*leaf);
        for (std::uint32_t f = 0; f < b->faceCount(); ++f) {
            const FaceDescriptor fb(f);
            const Vector3d nb = apply(frame, faceNormal(*b, fb, 0.5, 0.5));
            const Point3d pb = apply(frame, facePoint(*b, fb, 0.5, 0.5));
            for (const Assembly* nodeA :
                { static_cast<const Assembly*>(nullptr), static_cast<const Assembly*>(leaf.get()) }) {
                const CoordinateSystem3d t = placeFaceAgainstFace(nodeA, *a, top, leaf.get(), *b, fb);
                const auto frameA = nodeA ? frame : CoordinateSystem3d {};
                const Vector3d moved = apply(t, apply(frameA, na));
                EXPECT_NEAR(dot3(moved, nb), -1.0, 1e-9) << "rotation " << k << " face " << f;
                EXPECT_NEAR(dot3(apply(t, apply(frameA, pa)) - pb, nb), 0.0, 1e-9) << "rotation " << k << " face " << f;
            }
        }
    }
}
