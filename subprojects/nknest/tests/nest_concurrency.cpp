// Runs in the thread-sanitizer build: no-fit regions and fitness evaluations
// on pooled workers, and the time limit striking while workers evaluate.

#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

nknest::api::InputIop part(std::vector<nkgeo::Point2d> outer, int count, std::vector<double> rotations)
{
    nkgeo::d2::InnerOuterPolygon iop;
    iop.outerPolygon = nkgeo::d2::polygonFromPoints(outer, 1.0);
    return nknest::preparePart(iop, count, count, std::move(rotations), 0);
}

std::vector<nknest::api::InputIop> someParts()
{
    std::vector<nknest::api::InputIop> parts;
    // Enough distinct variants for the pooled no-fit jobs.
    for (int k = 0; k < 6; ++k) {
        const double w = 10 + 3 * k;
        parts.push_back(part(
            { { 0, 0 }, { w, 0 }, { w, 8 }, { 4, 8 }, { 4, 16 }, { 0, 16 } }, 2, { 0, M_PI / 2, M_PI, 3 * M_PI / 2 }));
    }
    return parts;
}

} // namespace

TEST(NestConcurrency, PooledSearchesInParallelCalls)
{
    // The log's registry is made on first use inside the prebuilt log library,
    // whose start-up guard the thread checker cannot see: make it here, before
    // the searches log from several threads at once.
    spdlog::default_logger_raw();
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 150, 0 }, { 150, 60 }, { 0, 60 } }, 1.0));
    settings.populationSize = 10;
    settings.eliteCount = 2;
    settings.generationLimit = 3;
    settings.stagnationLimit = 0;
    settings.threadCount = 4;
    // Short enough to strike during some evaluations in the instrumented build.
    settings.timeLimit = 20000;
    const auto parts = someParts();
    std::vector<std::thread> callers;
    std::vector<std::size_t> placed(2, 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        callers.emplace_back([&, i] {
            const auto result = nknest::nest(parts, settings, 1);
            for (const auto& n : result.nestings) {
                placed[i] += n.nestedParts.size();
            }
        });
    }
    for (auto& t : callers) {
        t.join();
    }
    for (std::size_t n : placed) {
        EXPECT_LE(n, 12u);
    }
}

TEST(NestConcurrency, BlocksArePreNestedSideBySide)
{
    spdlog::default_logger_raw();
    // A sixteenth of the sheet holds several copies of each part: every part
    // is pre-nested as a block, each by a small search of its own.
    nknest::api::GlobalSettings settings(
        nkgeo::d2::polygonFromPoints({ { 0, 0 }, { 400, 0 }, { 400, 200 }, { 0, 200 } }, 1.0));
    settings.populationSize = 8;
    settings.eliteCount = 2;
    settings.generationLimit = 2;
    settings.stagnationLimit = 0;
    settings.timeLimit = 0;
    settings.threadCount = 4;
    std::vector<nknest::api::InputIop> parts {
        part({ { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 } }, 25, { 0 }),
        part({ { 0, 0 }, { 6, 0 }, { 6, 2 }, { 0, 2 } }, 50, { 0 }),
        part({ { 0, 0 }, { 8, 0 }, { 8, 3 }, { 3, 3 }, { 3, 6 }, { 0, 6 } }, 20, { 0 }),
    };
    const auto result = nknest::nest(parts, settings, 1);
    std::size_t placed = 0;
    for (const auto& n : result.nestings) {
        placed += n.nestedParts.size();
    }
    EXPECT_EQ(placed, 95u);
}
