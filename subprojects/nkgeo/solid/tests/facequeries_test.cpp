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
        CoordinateSystem3d tilt;
        tilt.rotationMatrix.entries = { 1, 0, 0, 0, c.cosine, s, 0, -s, c.cosine };
        EXPECT_EQ(areFacesParallel(nullptr, *plate, top, &tilt, *plate, top), c.parallel) << c.cosine;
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
