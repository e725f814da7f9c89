// Detection of several shared, immutable bodies at once from pool threads.
#include "support/sheetbodies.h"
#include "support/sheetsummary.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/oppositeelements.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkcad/sheet/sheetvalidity.h>
#include <nkcore/nkstd/pooled/pool.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

TEST(SheetDetectionConcurrency, EightModelsAtOnce)
{
    const char* files[] = {
        "step/sm_hat_bracket_t2.step",
        "step/sm_support_bracket_t1p2.step",
        "step/sm_lidar_support_t1p2.step",
        "step/sm_front_panel_t2.step",
        "step/sm_cover_t0p8.step",
        "generated/L90.step",
        "generated/hat4.step",
        "generated/box_120x80.step",
    };
    std::vector<std::shared_ptr<const nkgeo::d3::Brep>> breps;
    for (const char* f : files) {
        breps.push_back(sheetbodies::fixtureBrep(f));
        if (!breps.back()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(f);
        }
    }
    // The answers one at a time, then all at once on the same bodies.
    std::vector<std::string> alone;
    for (const auto& brep : breps) {
        const auto sheet = nkcad::detectSheet(*brep, true);
        alone.push_back(sheet ? sheetbodies::describe(sheetbodies::summarize(*sheet)) : "none");
    }
    // The program's worker pool, one thread per body.
    const auto detect = [&breps](std::size_t i) {
        const auto sheet = nkcad::detectSheet(*breps[i], true);
        return sheet ? sheetbodies::describe(sheetbodies::summarize(*sheet)) : std::string("none");
    };
    nkstd::pooled::Pool<std::size_t, std::string, decltype(detect)> pool(breps.size(), detect);
    std::vector<std::size_t> indices(breps.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = i;
    }
    const auto together = pool.run(indices);
    ASSERT_EQ(together.size(), alone.size());
    for (std::size_t i = 0; i < together.size(); ++i) {
        EXPECT_EQ(together[i], alone[i]) << files[i];
    }
}

// A finished sheet is read from several threads: its distance cache is the
// only thing that changes, and it is shared and locked.
TEST(SheetDetectionConcurrency, QueriesOfOneSheetFromManyThreads)
{
    const auto brep = sheetbodies::fixtureBrep("generated/hat4.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/hat4.step");
    }
    const auto detected = nkcad::detectSheet(*brep, true);
    ASSERT_TRUE(detected);
    const nkcad::Sheet sheet = *detected;
    std::vector<std::future<bool>> running;
    for (int i = 0; i < 8; ++i) {
        running.push_back(std::async(std::launch::async, [&sheet] {
            bool all = nkcad::isValidSheet(sheet);
            for (const auto e : sheet.surfaceGraph.edges()) {
                all = all && nkcad::counterpartEdge(sheet, e).has_value();
            }
            return all;
        }));
    }
    for (auto& r : running) {
        EXPECT_TRUE(r.get());
    }
}

} // namespace
