// Bend drawings of one shared part from several threads at once: the calls
// share only the part and its body, whose mesh is computed once for all.
#include "support/sheetbodies.h"

#include <nkcad/bendmeasurement/bendmeasurement.h>
#include <nkcad/sheet/partdetection.h>

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

TEST(BendMeasurementConcurrency, CallsOnOnePartAgree)
{
    // A fresh body per run, so that the threads meet its first tessellation.
    const auto brep = sheetbodies::brepOf(sheetbodies::profile(2, 2, 40, { 20, 25, 30, 25, 20 }, { 40, -70, 70, -40 }));
    auto parts = nkcad::detectSheetParts(*brep, true);
    ASSERT_FALSE(parts.empty());
    const nkcad::Part& part = parts.front();

    std::vector<std::future<std::vector<nkcad::MeasurementView>>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&part] { return nkcad::bendMeasurementScenes(part, 30); }));
    }
    std::vector<std::vector<nkcad::MeasurementView>> results;
    for (auto& run : runs) {
        results.push_back(run.get());
    }
    ASSERT_FALSE(results.front().empty());
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), results.front().size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].camera, results.front()[i].camera);
            EXPECT_EQ(result[i].scene, results.front()[i].scene);
        }
    }
}

} // namespace
