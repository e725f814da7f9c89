// The batched samples are the one-at-a-time values to the last bit: checks
// that compare them against thresholds must not change their answer.
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/facesamples.h>
#include <nkgeo/d3/prebrep.h>
#include <nkgeo/d3/stepimport.h>

#include <gtest/gtest.h>

using namespace nkgeo;
using namespace nkgeo::d3;

// Evaluates each face of two imported STEP parts at a fixed list of parameter pairs, in one
// batched call and then pair by pair, and requires the points and normals to be equal without a
// tolerance.
TEST(FaceSamples, SameAsOneAtATime)
{
    // The pairs 0.251 and 0.249 straddle a quarter, and (-0.1, 1.2) lies outside the unit square,
    // so parameters beyond 0..1 must be treated alike as well.
    const std::vector<Point2d> uv { { 0.0, 0.0 }, { 0.251, 0.25 }, { 0.249, 0.25 }, { 0.5, 0.501 }, { 0.75, 0.75 },
        { 1.0, 1.0 }, { -0.1, 1.2 } };
    for (const char* file : { "step/plate_kb_back_t2p5_tilted.step", "step/ns_thermoformed_cover_t3.step" }) {
        SCOPED_TRACE(file);
        const std::string text = fixtures::read(file);
        if (text.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        const auto brep = readStep(text)->collectPreBreps().at(0)->brep();
        ASSERT_TRUE(brep);
        for (std::uint32_t i = 0; i < brep->faceCount(); ++i) {
            const FaceDescriptor f(i);
            const auto points = facePoints(*brep, f, uv);
            const auto normals = faceNormals(*brep, f, uv);
            // A wrong size ends the test here, before the loop indexes points and normals by k.
            ASSERT_EQ(points.size(), uv.size());
            ASSERT_EQ(normals.size(), uv.size());
            for (std::size_t k = 0; k < uv.size(); ++k) {
                EXPECT_EQ(points[k], facePoint(*brep, f, uv[k].x(), uv[k].y())) << "face " << i << " sample " << k;
                EXPECT_EQ(normals[k], faceNormal(*brep, f, uv[k].x(), uv[k].y())) << "face " << i << " sample " << k;
            }
        }
    }
}
