#include "d3tod2/outlineloops.h"
#include "triangleoutline.h"

#include <nkgeo/d2/segmentloops.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace nkgeo;

namespace {

const d2::Polygon* largestCounterClockwise(const std::vector<d2::Polygon>& loops)
{
    const d2::Polygon* best = nullptr;
    for (const auto& loop : loops) {
        if (loop.orientation() == 1 && (best == nullptr || loop.signedArea() > best->signedArea())) {
            best = &loop;
        }
    }
    return best;
}

// The outline of a tessellated body closed from every projected triangle edge
// by the general loop walk must be the one the projection's own face tracing finds.
class TriangleOutline : public ::testing::TestWithParam<std::size_t> { };

TEST_P(TriangleOutline, SameOutlineAsTheProjection)
{
    const auto base = triangleoutline::fixtureTriangles("step/sm_hat_bracket_t2.step");
    if (base.empty()) {
        GTEST_SKIP() << "fixture step/sm_hat_bracket_t2.step is absent";
    }
    const auto triangles = triangleoutline::refined(base, GetParam());
    const d3::Camera3 camera { Point3d(300, 200, 500), Point3d(0, 0, 0), Vector3d(0, 0, 1) };
    const d2::Path edges = triangleoutline::projectedEdges(triangles, camera);
    ASSERT_GT(edges.size(), 0u);

    const auto start = std::chrono::steady_clock::now();
    const auto loops = d2::polygonsFromSegments(edges);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("triangles", static_cast<int>(triangles.size()));
    RecordProperty("milliseconds", static_cast<int>(seconds * 1000));

    const auto reference = d3tod2::detail::closedLoops(edges);
    const d2::Polygon* mine = largestCounterClockwise(loops);
    const d2::Polygon* theirs = largestCounterClockwise(reference);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Both snap end points within 0.001, but with different cluster rules and cut
    // tolerances (1e-4 here, exact there): on the slivers of a fine mesh the
    // corners may move by a few snap distances where clusters of sliver ends chain, nothing more.
    EXPECT_NEAR(mine->signedArea(), theirs->signedArea(), 1e-5 * theirs->signedArea());
    double farthest = 0;
    for (const auto& s : mine->segments) {
        farthest = std::max(farthest, d2::distance(s.from, theirs->segments, 1e-4));
    }
    for (const auto& s : theirs->segments) {
        farthest = std::max(farthest, d2::distance(s.from, mine->segments, 1e-4));
    }
    EXPECT_LT(farthest, 0.025);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TriangleOutline, ::testing::Values(2000u, 10000u, 50000u));

} // namespace
