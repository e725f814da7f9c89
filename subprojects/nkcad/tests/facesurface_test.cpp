// Plane and cylinder recognition with the CAD tolerance, and the edge predicates.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/facesurface.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nkgeo::Point3d;
using nkgeo::Vector3d;
using nkgeo::d3::CylinderShape;
using nkgeo::d3::EdgeUseDescriptor;
using nkgeo::d3::FaceDescriptor;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::PlaneShape;

// Gives the first face that is not planar, which on a cylinder is its side. Without one, the
// result is the largest unsigned value, an index beyond the faces of the body.
FaceDescriptor firstCurvedFace(const nkgeo::d3::Brep& brep)
{
    for (unsigned f = 0; f < brep.faceCount(); ++f) {
        if (!nkgeo::d3::isPlanar(brep, FaceDescriptor(f))) {
            return FaceDescriptor(f);
        }
    }
    return FaceDescriptor(~0u);
}

TEST(FaceSurface, RecognisesPlanesAndCylindersOfBothFaceUses)
{
    const auto cylinder = sheetbodies::brepOf(nkgeo::kit::makeCylinder(Point3d(0, 0, 0), 10, 20));
    const FaceDescriptor side = firstCurvedFace(*cylinder);
    const auto shape = nkcad::recognizeFaceSurface(*cylinder, side);
    ASSERT_TRUE(shape);
    // Index 1 of the variant is the cylinder and index 0 the plane. The assertion stops the test
    // before std::get would throw on the other alternative.
    ASSERT_EQ(shape->index(), 1u);
    EXPECT_NEAR(std::get<CylinderShape>(*shape).squaredRadius, 100, 1e-6);
    // Each face has two uses, numbered 2f and 2f + 1, so face 2 would have the uses 4 and 5. This
    // takes the odd one, and the surface must not depend on which side of the face is asked.
    const auto back = nkcad::recognizeFaceUseSurface(*cylinder, FaceUseDescriptor(2 * side.value() + 1));
    EXPECT_TRUE(nkcad::isSameSurface(shape, back));

    const auto box = sheetbodies::brepOf(nkgeo::kit::makeBox(Point3d(0, 0, 0), 1, 2, 3));
    const auto plane = nkcad::recognizeFaceSurface(*box, FaceDescriptor(0));
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->index(), 0u);
    EXPECT_FALSE(nkcad::isSameSurface(plane, shape));
    EXPECT_FALSE(nkcad::isSameSurface(shape, plane));
    EXPECT_FALSE(nkcad::recognizeFaceSurface(*box, FaceDescriptor(99))) << "a face the body does not have";
    EXPECT_FALSE(nkcad::isSameSurface(std::nullopt, plane));
}

TEST(FaceSurface, SameSurfaceToleranceAppliesToSquaredRadii)
{
    struct Case {
        double r1;
        double r2;
        bool same;
    };
    // The squares differ by 100.8016 - 100 = 0.8016 in the first case, which passes, and by 102.01
    // - 100 = 2.01 in the second, which does not.
    for (const Case c : { Case { 10.0, 10.04, true }, Case { 10.0, 10.1, false } }) {
        const nkgeo::d3::SurfaceShape a = CylinderShape { Point3d(0, 0, 0), Point3d(0, 0, 1), c.r1 * c.r1 };
        // The same axis, fitted the other way round.
        const nkgeo::d3::SurfaceShape b = CylinderShape { Point3d(0, 0, 5), Point3d(0, 0, 4), c.r2 * c.r2 };
        EXPECT_EQ(nkcad::isSameSurface(a, b), c.same) << c.r1 << " " << c.r2;
    }
    // Both describe z = 0 with opposite normals. Unlike the direction of a cylinder's axis, the
    // direction of a plane's normal counts.
    const nkgeo::d3::SurfaceShape up = PlaneShape { Vector3d(0, 0, 1), 0 };
    const nkgeo::d3::SurfaceShape down = PlaneShape { Vector3d(0, 0, -1), 0 };
    EXPECT_FALSE(nkcad::isSameSurface(up, down));
}

TEST(FaceSurface, EdgePredicates)
{
    // The radius lies 5e-7 above 2.0, which still matches below, and 2e-6 under 2.0000025, which
    // does not. The two checks enclose the tolerance from both sides.
    const auto cylinder = sheetbodies::brepOf(nkgeo::kit::makeCylinder(Point3d(0, 0, 0), 2.0000005, 5));
    const auto box = sheetbodies::brepOf(nkgeo::kit::makeBox(Point3d(0, 0, 0), 1, 1, 1));
    // The loop runs to twice the number of coedges because each coedge has two edge uses. If no
    // circle is found it falls back to use 0; were that a straight edge, the check against
    // 2.0000025 would fail, as straight edges match any radius.
    const auto circularUse = [&](const nkgeo::d3::Brep& brep) {
        for (unsigned e = 0; e < 2 * brep.topology().coedgeEdges.size(); ++e) {
            if (nkgeo::d3::isCircular(brep, brep.edgeOf(EdgeUseDescriptor(e)))) {
                return EdgeUseDescriptor(e);
            }
        }
        return EdgeUseDescriptor(0);
    };
    const EdgeUseDescriptor arc = circularUse(*cylinder);
    EXPECT_TRUE(nkcad::matchesCircleRadius(*cylinder, 2.0)(arc));
    EXPECT_FALSE(nkcad::matchesCircleRadius(*cylinder, 2.0000025)(arc));
    EXPECT_TRUE(nkcad::matchesCircleRadius(*box, 2.0)(EdgeUseDescriptor(0))) << "a straight edge always matches";

    EXPECT_FALSE(nkcad::isEdgeUseInEdgeSet(*box, {})(EdgeUseDescriptor(0)));
    // The set holds edges, not edge uses, so the use is mapped to its edge first, and the
    // predicate has to do the same with its argument.
    const auto edge = box->edgeOf(EdgeUseDescriptor(3));
    EXPECT_TRUE(nkcad::isEdgeUseInEdgeSet(*box, { edge })(EdgeUseDescriptor(3)));
}

} // namespace
