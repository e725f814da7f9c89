// Curves mapped through an unbend volume on several threads at once: the
// approximation's shared tables are built by whichever thread comes first, and
// every thread gets the same curve, point for point.
#include <nkgeo/d3tod2/facearea.h>
#include <nkgeo/kit/bspline.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/volume/unbendvolume.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace nkgeo;

namespace {

// The result is flat, 51 points for each curve in the order of the curves, so two runs can be
// compared as whole vectors.
std::vector<Point3d> mapAll(const volume::IwUnbendVolume& v, const std::vector<kit::Curve>& curves)
{
    std::vector<Point3d> points;
    for (const auto& c : curves) {
        const kit::Curve image = d3tod2::mappedCurve(c, v);
        for (int i = 0; i <= 50; ++i) {
            // A null image still adds its 51 placeholder points, which keeps the length the same
            // whether or not a mapping fails.
            points.push_back(image.isNull() ? Point3d(-1, -1, -1) : kit::curvePoint(image, i / 50.0));
        }
    }
    return points;
}

} // namespace

TEST(MappedCurveConcurrency, EightThreadsGetTheSameImages)
{
    // The poles computed below satisfy x = 5 sin a and z = 5 - 5 cos a, so they lie at distance 5
    // from the line x = 0, z = 5.
    const volume::IwUnbendVolume v(Point3d(0, 0, 5), Vector3d { 0, 1, 0 }, Vector3d { 0, 0, -1 }, 5.0, 0.01);
    std::vector<Point3d> poles;
    for (int i = 0; i <= 6; ++i) {
        const double a = -0.8 + 1.6 * i / 6.0;
        poles.emplace_back(5.0 * std::sin(a), 3.0 * i, 5.0 - 5.0 * std::cos(a));
    }
    const std::vector<kit::Curve> curves { kit::makeBsplineCurve(3, poles, { 0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1 }),
        kit::lineCurve(Point3d(-2, 0, 0.5), Point3d(2, 4, 0.5)), kit::lineCurve(Point3d(1, 0, 0), Point3d(1, 8, 0)) };
    // Sized before any thread starts, so each thread writes to an element of its own and the
    // vector never reallocates under them.
    std::vector<std::vector<Point3d>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&, i] { results[i] = mapAll(v, curves); });
    }
    for (auto& t : threads) {
        t.join();
    }
    // This comes after the threads on purpose: an earlier mapping here could build the shared
    // tables before they start. It also rules out a match between placeholder points alone.
    for (const auto& c : curves) {
        ASSERT_FALSE(d3tod2::mappedCurve(c, v).isNull());
    }
    const std::vector<Point3d> expected = mapAll(v, curves);
    for (const auto& r : results) {
        EXPECT_EQ(r, expected);
    }
}
