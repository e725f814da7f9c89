#include <nkcore/deadline.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkstd/pooled/inorder.h>
#include <nkcore/nkstd/pooled/pool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Square {
    int operator()(const int x) const { return x * x; }
};

using SquarePool = nkstd::pooled::Pool<int, int, Square>;

std::vector<int> iota(std::size_t n, int first = 0)
{
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<int> squares(const std::vector<int>& v)
{
    std::vector<int> out;
    for (const int x : v) {
        out.push_back(x * x);
    }
    return out;
}

TEST(PooledPool, EveryInputIsProcessedOnceIntoItsOwnSlot)
{
    struct Case {
        std::size_t threads;
        std::size_t items;
    };
    // 0 threads gives one worker; the empty batch and more workers than items
    // still end, with every worker reporting.
    const Case cases[] = { { 0, 0 }, { 0, 50 }, { 1, 1 }, { 3, 0 }, { 8, 3 }, { 4, 1000 }, { 16, 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.items << " items");
        auto calls = std::make_shared<std::vector<std::atomic<int>>>(c.items);
        auto count = [calls](const int i) {
            ++(*calls)[static_cast<std::size_t>(i)];
            return i * 3;
        };
        nkstd::pooled::Pool<int, int, decltype(count)> pool(c.threads, count);
        const std::vector<int> inputs = iota(c.items);
        const std::vector<int> out = pool.run(inputs);
        ASSERT_EQ(out.size(), c.items);
        for (std::size_t i = 0; i < c.items; ++i) {
            EXPECT_EQ(out[i], static_cast<int>(i) * 3);
            EXPECT_EQ((*calls)[i].load(), 1);
        }
    }
}

// Counts the threads that ever ran the callable. A thread_local flag rather
// than thread ids: the ids of ended threads are reused.
struct ThreadCounter {
    std::atomic<int>* threads;
    std::atomic<int>* onCaller;
    std::thread::id caller;
    int operator()(const int x) const
    {
        static thread_local bool counted = false;
        if (!counted) {
            counted = true;
            ++*threads;
        }
        if (std::this_thread::get_id() == caller) {
            ++*onCaller;
        }
        // Long enough that every started worker gets a share.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return x;
    }
};

TEST(PooledPool, WorkersStartOnceAndAZeroCountGivesOne)
{
    for (const std::size_t count : { 0, 1, 3 }) {
        SCOPED_TRACE(count);
        std::atomic<int> threads = 0;
        std::atomic<int> onCaller = 0;
        {
            nkstd::pooled::Pool<int, int, ThreadCounter> pool(
                count, ThreadCounter { &threads, &onCaller, std::this_thread::get_id() });
            for (int batch = 0; batch < 20; ++batch) {
                pool.run(iota(16));
            }
        }
        EXPECT_GE(threads.load(), 1);
        EXPECT_LE(threads.load(), static_cast<int>(std::max<std::size_t>(count, 1)));
        EXPECT_EQ(onCaller.load(), 0);
    }
}

TEST(PooledPool, ConsecutiveBatchesReturnResultsForTheirOwnInputs)
{
    SquarePool pool(4, Square {});
    // Lengths go up and down so that a stale slot or index would show.
    const std::size_t lengths[] = { 10, 100, 0, 7, 64, 1, 300, 5 };
    int first = 0;
    for (int round = 0; round < 20; ++round) {
        for (const std::size_t n : lengths) {
            const std::vector<int> inputs = iota(n, first);
            EXPECT_EQ(pool.run(inputs), squares(inputs));
            first += 100;
        }
    }
}

TEST(PooledPool, ResultsDoNotDependOnTheWorkerCount)
{
    auto mix = [](const std::string& s) { return std::hash<std::string> {}(s) ^ s.size(); };
    std::vector<std::string> inputs;
    for (int i = 0; i < 500; ++i) {
        inputs.push_back(std::string(static_cast<std::size_t>(i % 37), 'a') + std::to_string(i));
    }
    nkstd::pooled::Pool<std::string, std::size_t, decltype(mix)> one(1, mix);
    nkstd::pooled::Pool<std::string, std::size_t, decltype(mix)> eight(8, mix);
    EXPECT_EQ(one.run(inputs), eight.run(inputs));
}

TEST(PooledPool, DestroyingAnUnusedPoolStopsItsWorkersWithoutCallingTheCallable)
{
    std::atomic<int> calls = 0;
    auto count = [&calls](const int x) {
        ++calls;
        return x;
    };
    for (const std::size_t threads : { 0, 1, 8, 32 }) {
        nkstd::pooled::Pool<int, int, decltype(count)> pool(threads, count);
    }
    EXPECT_EQ(calls.load(), 0);
}

// A callable whose third copy fails, as a worker that cannot be set up would.
struct FailsOnThirdCopy {
    std::atomic<int>* copies;
    std::atomic<int>* alive;
    explicit FailsOnThirdCopy(std::atomic<int>* copies_, std::atomic<int>* alive_)
        : copies(copies_)
        , alive(alive_)
    {
        ++*alive;
    }
    FailsOnThirdCopy(const FailsOnThirdCopy& other)
        : copies(other.copies)
        , alive(other.alive)
    {
        if (++*copies == 3) {
            throw std::runtime_error("no more workers");
        }
        ++*alive;
    }
    FailsOnThirdCopy(FailsOnThirdCopy&& other) noexcept
        : copies(other.copies)
        , alive(other.alive)
    {
        ++*alive;
    }
    FailsOnThirdCopy& operator=(const FailsOnThirdCopy&) = delete;
    ~FailsOnThirdCopy() { --*alive; }
    int operator()(const int x) const { return x; }
};

TEST(PooledPool, AFailedConstructionStopsTheWorkersAlreadyStarted)
{
    std::atomic<int> copies = 0;
    std::atomic<int> alive = 0;
    {
        const FailsOnThirdCopy callable(&copies, &alive);
        using FailingPool = nkstd::pooled::Pool<int, int, FailsOnThirdCopy>;
        // Without the clean-up, the two joinable threads would end the process.
        EXPECT_THROW(FailingPool(8, callable), std::runtime_error);
        // Only the caller's object is left: the started workers have ended.
        EXPECT_EQ(alive.load(), 1);
    }
    EXPECT_EQ(alive.load(), 0);
}

// Throws for selected inputs, with an exception of its own or of the system's
// family (which has no standard base).
struct Failing {
    std::shared_ptr<std::atomic<int>> calls;
    int operator()(const int x) const
    {
        ++*calls;
        if (x == -1) {
            throw std::runtime_error("bad input");
        }
        if (x == -2) {
            throw NKexception("not a standard exception");
        }
        return x + 1;
    }
};

TEST(PooledPool, AFailingElementIsRethrownFromRunAfterTheBatch)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    nkstd::pooled::Pool<int, int, Failing> pool(4, Failing { calls });

    std::vector<int> inputs = iota(100);
    inputs[37] = -1;
    EXPECT_THROW(pool.run(inputs), std::runtime_error);
    // The rest of the batch was still processed.
    EXPECT_EQ(calls->load(), 100);

    inputs[37] = -2;
    try {
        pool.run(inputs);
        ADD_FAILURE() << "no exception";
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "not a standard exception");
    }

    // Every element fails: one exception comes out, and the pool goes on.
    EXPECT_THROW(pool.run(std::vector<int>(50, -1)), std::runtime_error);

    const std::vector<int> good = iota(40);
    const std::vector<int> out = pool.run(good);
    ASSERT_EQ(out.size(), good.size());
    for (std::size_t i = 0; i < good.size(); ++i) {
        EXPECT_EQ(out[i], good[i] + 1);
    }
}

TEST(PooledPool, TheFirstFailureWins)
{
    // One worker takes the elements in order, so the first failure is the
    // first element that throws.
    auto calls = std::make_shared<std::atomic<int>>(0);
    nkstd::pooled::Pool<int, int, Failing> pool(1, Failing { calls });
    EXPECT_THROW(pool.run({ 1, -1, 2, -2, 3 }), std::runtime_error);
    EXPECT_THROW(pool.run({ 1, -2, 2, -1, 3 }), NKexception);
}

TEST(PooledInOrder, ResultsAndFailuresComeAsFromALoopInOrder)
{
    for (const std::size_t threads : { 1, 4 }) {
        SCOPED_TRACE(threads);
        const auto squares = nkstd::pooled::inOrder(100, threads, [](std::size_t i) { return i * i; });
        ASSERT_EQ(squares.size(), 100u);
        for (std::size_t i = 0; i < squares.size(); ++i) {
            EXPECT_EQ(squares[i], i * i);
        }
        // Step 7 fails only once step 40 has failed: a loop would still have
        // stopped at 7, so 7's failure comes out.
        std::atomic<bool> laterFailed { false };
        try {
            (void)nkstd::pooled::inOrder(60, threads, [&](std::size_t i) {
                if (i == 40) {
                    laterFailed = true;
                    throw std::runtime_error("step 40");
                }
                if (i == 7) {
                    for (int spin = 0; threads > 1 && !laterFailed && spin < 200000; ++spin) {
                        std::this_thread::yield();
                    }
                    throw std::runtime_error("step 7");
                }
                return static_cast<int>(i);
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "step 7");
        }
    }
}

TEST(PooledInOrder, StepsRunUnderTheCallersRunStop)
{
    const auto stop = std::make_shared<nkcore::RunStop>();
    const nkcore::ScopedRunStop scoped(stop);
    const auto seen = nkstd::pooled::inOrder(16, 4, [](std::size_t) { return nkcore::currentRunStop().get(); });
    for (const auto* each : seen) {
        EXPECT_EQ(each, stop.get());
    }
    // A stop of the run ends the steps below the workers too.
    stop->requestStop("stopped by the test");
    EXPECT_THROW((void)nkstd::pooled::inOrder(16, 4,
                     [](std::size_t i) {
                         nkcore::checkDeadline();
                         return i;
                     }),
        nkcore::DeadlineExceeded);
}

} // namespace
