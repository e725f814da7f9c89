// Long work is announced once it has run for the threshold and its end is
// logged with its duration; shorter work logs nothing. The times are given,
// so nothing here depends on the machine's speed.
#include <kelo/testing/logcapture.h>
#include <nkcore/longwork.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using nkcore::LongWorkClock;
using nkcore::LongWorkLog;

TEST(LongWork, AnnouncedAtTheThresholdAndEndedWithItsDuration)
{
    struct Case {
        const char* name;
        std::vector<LongWorkClock::duration> polls; // after the start
        LongWorkClock::duration end;
        std::vector<std::string> lines;
    };
    const std::string work = "STEP model read (20971520 bytes)";
    const std::vector<Case> cases {
        { "short work", { 1s, 2900ms }, 2999ms, {} },
        { "short work never polled", {}, 1s, {} },
        { "announced at the threshold, once", { 1s, 3s, 4s, 100s }, 130500ms,
            { work + " started 3.0 s ago and goes on", work + " ended after 130.5 s" } },
        { "announced late by a busy poller", { 2s, 7s }, 9s,
            { work + " started 7.0 s ago and goes on", work + " ended after 9.0 s" } },
        // The end comes before any poll found it long: both lines at the end.
        { "long work that no poll saw", { 1s }, 5s, { work + " started 5.0 s ago", work + " ended after 5.0 s" } },
        { "ending exactly at the threshold", {}, 3s, { work + " started 3.0 s ago", work + " ended after 3.0 s" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kelo::testing::LogCapture capture;
        const auto start = LongWorkClock::time_point {} + 1000s;
        LongWorkLog log("STEP model read", "20971520 bytes", start);
        EXPECT_EQ(log.announceAt(), start + nkcore::longWorkThreshold);
        for (const auto poll : c.polls) {
            log.poll(start + poll);
        }
        log.finish(start + c.end);
        EXPECT_EQ(capture.messages(spdlog::level::info), c.lines);
        EXPECT_EQ(capture.lines().size(), c.lines.size());
    }
}

TEST(LongWork, TheThresholdIsTheLogsOwn)
{
    const kelo::testing::LogCapture capture;
    const auto start = LongWorkClock::time_point {} + 10s;
    LongWorkLog log("Nesting", "12 parts", start, 10s);
    log.poll(start + 9s);
    EXPECT_FALSE(log.announced());
    log.poll(start + 10s);
    EXPECT_TRUE(log.announced());
    log.finish(start + 12s);
    EXPECT_EQ(capture.messages(spdlog::level::info),
        (std::vector<std::string> {
            "Nesting (12 parts) started 10.0 s ago and goes on", "Nesting (12 parts) ended after 12.0 s" }));
}

// A scope whose threshold has passed at once: whether the watching thread
// announced it first or its end does, it has one start line and one end line.
TEST(LongWork, AScopeLogsItsStartAndEndOnce)
{
    for (int round = 0; round < 20; ++round) {
        const kelo::testing::LogCapture capture;
        {
            const nkcore::LongWork work("PDF document", "3 rows", 0s);
        }
        const std::vector<std::string> lines = capture.messages(spdlog::level::info);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0].rfind("PDF document (3 rows) started ", 0), 0U) << lines[0];
        EXPECT_EQ(lines[1].rfind("PDF document (3 rows) ended after ", 0), 0U) << lines[1];
    }
}

} // namespace
