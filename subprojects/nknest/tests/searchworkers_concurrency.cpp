// The threads that evaluate a generation: every individual without a fitness
// gets its own evaluation once, kept values stay, a failure reaches the caller
// and leaves the team usable. Runs in the thread-sanitizer build too.

#include "searchworkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using nknest::detail::Individual;
using nknest::detail::SearchResult;
using nknest::detail::SearchWorkers;

// Individual i carries i in its first order gene; its value is 10 i, and i is
// kept as its value where it arrives with a fitness.
std::vector<Individual> population(std::size_t size, std::size_t keptEvery)
{
    std::vector<Individual> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i].genes.order = { static_cast<std::uint16_t>(i) };
        if (keptEvery != 0 && i % keptEvery == 0) {
            out[i].fitness = SearchResult { static_cast<double>(i), {}, 0 };
        }
    }
    return out;
}

} // namespace

TEST(SearchWorkers, EvaluatesEachIndividualWithoutFitnessOnce)
{
    struct Case {
        unsigned threads;
        std::size_t size;
        std::size_t keptEvery;
    };
    // No individual, fewer individuals than threads, all kept, and 0 threads (the caller alone).
    const Case cases[]
        = { { 0, 5, 0 }, { 1, 40, 3 }, { 4, 0, 0 }, { 4, 3, 0 }, { 4, 150, 7 }, { 8, 20, 1 }, { 15, 150, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.size << " individuals");
        auto calls = std::make_shared<std::vector<std::atomic<int>>>(c.size);
        std::mutex threadsMutex;
        std::set<std::thread::id> threads;
        SearchWorkers workers(c.threads, [&](const nknest::ga::Chromosome& genes, nknest::detail::EvaluationScratch&) {
            ++(*calls)[genes.order.front()];
            {
                std::lock_guard lock(threadsMutex);
                threads.insert(std::this_thread::get_id());
            }
            return SearchResult { 10.0 * genes.order.front(), {}, 1 };
        });
        // Consecutive generations reuse the team.
        for (int generation = 0; generation < 3; ++generation) {
            for (auto& calls : *calls) {
                calls = 0;
            }
            auto individuals = population(c.size, c.keptEvery);
            workers.evaluate(individuals);
            for (std::size_t i = 0; i < c.size; ++i) {
                const bool kept = c.keptEvery != 0 && i % c.keptEvery == 0;
                ASSERT_TRUE(individuals[i].fitness.has_value()) << i;
                EXPECT_EQ(individuals[i].fitness->value, kept ? double(i) : 10.0 * double(i)) << i;
                EXPECT_EQ((*calls)[i].load(), kept ? 0 : 1) << i;
            }
        }
        EXPECT_LE(threads.size(), std::max(c.threads, 1u));
        if (c.threads <= 1 && !threads.empty()) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(SearchWorkers, AFailureReachesTheCallerAndTheTeamStaysUsable)
{
    for (const unsigned threads : { 1u, 4u }) {
        SCOPED_TRACE(threads);
        std::atomic<int> calls = 0;
        std::atomic<bool> failing = true;
        SearchWorkers workers(threads, [&](const nknest::ga::Chromosome& genes, nknest::detail::EvaluationScratch&) {
            ++calls;
            if (failing && genes.order.front() % 5 == 2) {
                throw std::runtime_error("no place");
            }
            return SearchResult { 1.0, {}, 1 };
        });
        auto individuals = population(30, 0);
        EXPECT_THROW(workers.evaluate(individuals), std::runtime_error);
        // The rest of the batch still ran.
        EXPECT_EQ(calls.load(), 30);
        failing = false;
        auto again = population(30, 0);
        workers.evaluate(again);
        for (const auto& individual : again) {
            ASSERT_TRUE(individual.fitness.has_value());
            EXPECT_EQ(individual.fitness->value, 1.0);
        }
    }
}
