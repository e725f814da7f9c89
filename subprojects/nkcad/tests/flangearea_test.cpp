// The outlines of the features on a flange, drawn in the flange's own 2D
// coordinates: a plate with a countersunk hole and a pocket, both sunk from
// the top, detected as the import detects a flat part.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/flangearea.h>
#include <nkcad/sheet/bendframes.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/partdetection.h>
#include <nkcad/sheet/sheetgraph.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using nkgeo::Point3d;
namespace kit = nkgeo::kit;

void cut(kit::Body& body, kit::Body tool)
{
    ASSERT_TRUE(kit::solidBooleanOperation(body, std::move(tool), kit::BooleanType::subtract));
}

// A point of the face frame's plane in the body's coordinates.
nkgeo::Vector3d lifted(const nkcad::Frame& frame, const nkgeo::Point2d& p)
{
    const auto o = nkcad::frameOrigin(frame);
    const auto x = nkcad::frameX(frame);
    const auto y = nkcad::frameY(frame);
    nkgeo::Vector3d q;
    for (std::size_t k = 0; k < 3; ++k) {
        q[k] = o[k] + p[0] * x[k] + p[1] * y[k];
    }
    return q;
}

double distance2d(const nkgeo::Vector3d& p, double x, double y)
{
    return std::hypot(p[0] - x, p[1] - y);
}

} // namespace

// 60 x 30 x 2 plate; a 90 degree countersink at (15, 15) opening with radius 3
// in the top face over a hole of radius 2, and a pocket 8 x 6 at (35, 10)
// sunk 0.8 into the top face. Both outlines lie on the top flange: the
// opening circle, and the pocket's rectangle.
TEST(ProjectFeatures, OutlinesOfThePocketAndTheCountersinkOnTheirFlange)
{
    kit::Body body = sheetbodies::plate(60, 30, 2);
    cut(body, kit::makeCone(Point3d(15, 15, 1), 2, 4, 2));
    cut(body, kit::makeCylinder(Point3d(15, 15, -1), 2, 4));
    cut(body, kit::makeBox(Point3d(35, 10, 1.2), 8, 6, 3));
    const auto brep = sheetbodies::brepOf(std::move(body));
    auto parts = nkcad::detectSheetParts(*brep, true);
    ASSERT_EQ(parts.size(), 1u);
    const nkcad::Part& part = parts.front();
    ASSERT_TRUE(part.isSheet());
    std::optional<std::int32_t> pocketIndex;
    std::optional<std::int32_t> countersinkIndex;
    for (std::uint32_t i = 0; i < part.featureCount(); ++i) {
        if (std::holds_alternative<nkcad::Pocket>(part.feature(i))) {
            pocketIndex = static_cast<std::int32_t>(i);
        } else if (std::holds_alternative<nkcad::Countersinking>(part.feature(i))) {
            countersinkIndex = static_cast<std::int32_t>(i);
        }
    }
    ASSERT_TRUE(pocketIndex && countersinkIndex);

    std::size_t records = 0;
    for (const bool firstSide : { true, false }) {
        const auto& graph = firstSide ? part.sheet().surfaceGraph : part.sheet().lowerSurfaceGraph;
        for (const auto v : graph.vertices()) {
            SCOPED_TRACE(std::to_string(v) + (firstSide ? " first side" : " second side"));
            const auto& faceUses = nkcad::vertexFaceUses(graph, v);
            ASSERT_FALSE(faceUses.empty());
            const auto frame = nkcad::faceUseFrame(*brep, faceUses.front());
            // The flange that holds the features is the top face.
            const bool top = std::abs(nkcad::frameOrigin(frame)[2] - 2.) < 1e-9
                && nkgeo::d3::faceNormal(*brep, faceUses.front(), 0.5, 0.5).z() > 0.5;
            const auto features = nkcad::bendgraph::projectFeatures(part, v, firstSide);
            if (!top) {
                EXPECT_TRUE(features.empty());
                continue;
            }
            records += features.size();
            ASSERT_EQ(features.size(), 2u);
            // In element order.
            const bool countersinkFirst = *countersinkIndex < *pocketIndex;
            const auto& countersink = features[countersinkFirst ? 0 : 1];
            const auto& pocket = features[countersinkFirst ? 1 : 0];
            EXPECT_EQ(countersink.elementIndex, *countersinkIndex);
            EXPECT_EQ(pocket.elementIndex, *pocketIndex);

            // The opening: arcs of radius 3 about (15, 15) making one full turn.
            ASSERT_FALSE(countersink.outline.empty());
            double turn = 0;
            for (const auto& s : countersink.outline) {
                ASSERT_TRUE(s.isArc());
                EXPECT_NEAR(s.radius, 3., 1e-6);
                const auto c = lifted(frame, s.center);
                EXPECT_NEAR(distance2d(c, 15, 15), 0., 1e-6);
                EXPECT_NEAR(c[2], 2., 1e-9);
                EXPECT_NEAR(distance2d(lifted(frame, s.from), 15, 15), 3., 1e-6);
                turn += std::abs(s.sweepAngle());
            }
            EXPECT_NEAR(turn, 2 * std::numbers::pi, 1e-6);

            // The pocket's opening: the four sides of its rectangle, closed.
            ASSERT_EQ(pocket.outline.size(), 4u);
            const double corners[4][2] = { { 35, 10 }, { 43, 10 }, { 43, 16 }, { 35, 16 } };
            double length = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto& s = pocket.outline[k];
                EXPECT_TRUE(s.isLine());
                EXPECT_EQ(s.to, pocket.outline[(k + 1) % 4].from);
                const auto p = lifted(frame, s.from);
                EXPECT_NEAR(p[2], 2., 1e-9);
                bool corner = false;
                for (const auto& q : corners) {
                    corner = corner || distance2d(p, q[0], q[1]) < 1e-6;
                }
                EXPECT_TRUE(corner) << p[0] << ", " << p[1];
                length += std::hypot(s.to[0] - s.from[0], s.to[1] - s.from[1]);
            }
            EXPECT_NEAR(length, 28., 1e-6);
        }
    }
    // Reported once, for the top flange on its own side only.
    EXPECT_EQ(records, 2u);
}
