/*
 * Checks how a run is stopped and how threads learn of it: by request, by a deadline that passes,
 * through nested scopes and through callbacks. The scopes change per-thread state, so each test
 * leaves its thread without a current run, which the first test relies on at its start.
 */
#include <kelo/testing/timefactor.h>
#include <nkcore/deadline.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using nkcore::DeadlineExceeded;
using nkcore::RunStop;

TEST(Deadline, ChecksThrowOnlyInsideARunThatIsToStop)
{
    EXPECT_EQ(nkcore::currentRunStop(), nullptr);
    EXPECT_NO_THROW(nkcore::checkDeadline());
    auto stop = std::make_shared<RunStop>();
    {
        const nkcore::ScopedRunStop run(stop);
        EXPECT_EQ(nkcore::currentRunStop(), stop);
        EXPECT_NO_THROW(nkcore::checkDeadline());
        stop->requestStop("time limit of 5 s exceeded");
        // The first request wins; the text caught below must still be the earlier one.
        stop->requestStop("a later reason");
        try {
            nkcore::checkDeadline();
            ADD_FAILURE() << "no throw";
        } catch (const DeadlineExceeded& e) {
            EXPECT_EQ(e.what(), "time limit of 5 s exceeded");
        }
        // Another thread works for no run.
        std::thread([] { EXPECT_NO_THROW(nkcore::checkDeadline()); }).join();
    }
    EXPECT_EQ(nkcore::currentRunStop(), nullptr);
    EXPECT_NO_THROW(nkcore::checkDeadline());
}

TEST(Deadline, ScopesNestAndRestore)
{
    auto outer = std::make_shared<RunStop>();
    auto inner = std::make_shared<RunStop>();
    const nkcore::ScopedRunStop a(outer);
    {
        const nkcore::ScopedRunStop b(inner);
        EXPECT_EQ(nkcore::currentRunStop(), inner);
    }
    // Leaving the block destroys b, which puts back the run that was current when it was made, not
    // an empty one.
    EXPECT_EQ(nkcore::currentRunStop(), outer);
}

TEST(Deadline, ATimePointIsDueByItself)
{
    auto stop = std::make_shared<RunStop>(RunStop::Clock::now() + std::chrono::milliseconds(50));
    EXPECT_FALSE(stop->stopRequested());
    ASSERT_TRUE(stop->deadline());
    const nkcore::ScopedRunStop run(stop);
    // The check is called in a loop until it throws, so the test does not depend on which call
    // notices the deadline.
    nkcore::DeadlineCheck check(100);
    const auto start = std::chrono::steady_clock::now();
    bool thrown = false;
    // Only against a deadline that never comes.
    while (!thrown && std::chrono::steady_clock::now() - start < kelo::testing::scaled(std::chrono::seconds(10))) {
        try {
            check();
        } catch (const DeadlineExceeded& e) {
            thrown = true;
            // Nobody called requestStop, so the text is the one reason() falls back to for a
            // passed deadline.
            EXPECT_FALSE(e.what().empty());
        }
    }
    EXPECT_TRUE(thrown);
    // start is taken a little after the 50 ms deadline was set, so slightly less than 50 ms may
    // remain; the bound of 40 ms leaves room for that.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(stop->stopRequested());
}

TEST(Deadline, CallbacksRunOnceAtTheRequestAndNotAfterRemoval)
{
    RunStop stop;
    std::atomic<int> kept { 0 };
    std::atomic<int> removed { 0 };
    stop.onStop([&kept] { ++kept; });
    const auto id = stop.onStop([&removed] { ++removed; });
    stop.removeOnStop(id);
    std::thread requester([&stop] { stop.requestStop("stop"); });
    requester.join();
    // The callbacks were dropped after the first request, so kept stays at 1 and the reason stays
    // "stop".
    stop.requestStop("again");
    EXPECT_EQ(kept.load(), 1);
    EXPECT_EQ(removed.load(), 0);
    // Registered after the request: runs at once.
    int late = 0;
    stop.onStop([&late] { ++late; });
    EXPECT_EQ(late, 1);
    EXPECT_EQ(stop.reason(), "stop");
}

} // namespace
