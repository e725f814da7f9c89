// The laser technology lookups hold constant tables and shared regular
// expressions only: calls from many threads at once give the single-thread results.
#include <gtest/gtest.h>
#include <nkcam/cuttingtime.h>
#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lstextraction.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;

// Computes four lookup results on one thread, then repeats the same lookups from eight threads,
// 200 rounds each, and counts the rounds that differ. The expected values are complete before the
// first thread starts and are only read afterwards, so the atomic counter is the only test state
// that the threads write.
TEST(LaserTechnologyThreads, ConcurrentLookupsAgree)
{
    const auto expectedMaterial = materialFromText("X5CrNi18-10 1.4301");
    const double expectedRadius = nozzleRadiusFromDesignation("EAQ95");
    const ApproachSettings expectedApproach = approachSettingsFor(8.0, "", GasType::O2, 0);
    const double expectedSpeed = defaultCutTechnology(3.0, "L49").cuttingSpeeds[0];
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (materialFromText("X5CrNi18-10 1.4301") != expectedMaterial
                    || nozzleRadiusFromDesignation("EAQ95") != expectedRadius
                    || approachSettingsFor(8.0, "", GasType::O2, 0) != expectedApproach
                    || defaultCutTechnology(3.0, "L49").cuttingSpeeds[0] != expectedSpeed) {
                    // The conditions are joined by ||, so a round counts once however many lookups
                    // differ; the total can reach at most 1600.
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        // Joining comes before the counter is read, and destroying a joinable std::thread would
        // end the process.
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
