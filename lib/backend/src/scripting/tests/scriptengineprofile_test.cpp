// The function-call profile: recording, the table text and its print.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/scriptengineprofile.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

using kelo::backend::formatFunctionCallProfile;
using kelo::backend::FunctionCallProfile;
using kelo::backend::FunctionCallTimer;
using kelo::backend::MainScriptEngine;

namespace {

// Redirects std::clog while it lives.
class ClogCapture {
public:
    // m_text is declared ahead of m_old, so its buffer already exists when this initialiser hands
    // it to std::clog. The same call returns the buffer in use until then, which m_old keeps for
    // the destructor.
    ClogCapture()
        : m_old(std::clog.rdbuf(m_text.rdbuf()))
    {
    }
    // The destructor body runs before the members are destroyed, so std::clog has its old buffer
    // back before m_text goes and is not left pointing into a dead one.
    ~ClogCapture() { std::clog.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

TEST(FunctionCallProfile, OneShortKeyGivesTheNarrowestTable)
{
    // 999 ns are 0 us, combined and on average.
    const FunctionCallProfile profile { { ".quit", { 999, 1 } } };
    EXPECT_EQ(formatFunctionCallProfile(profile),
        "    .quit         1    Combined time:          0us    Average time:          0us\n"
        "\u03a3 Combined time:            0s\n");
}

TEST(FunctionCallProfile, RowsAreSortedByCombinedTimeAndSummedInSeconds)
{
    // Each entry holds nanoseconds, then calls: 1'500'000'000 ns over 3 calls print as 1500000us,
    // 500000us on average. An entry without calls must print 0us rather than divide by zero. Names
    // are right-aligned to the longest key plus four spaces.
    const FunctionCallProfile profile {
        { "io.net.http.get", { 1'500'000'000, 3 } },
        { "util.info", { 250'000'000, 1000 } },
        { "x.never", { 0, 0 } },
    };
    EXPECT_EQ(formatFunctionCallProfile(profile),
        "            x.never         0    Combined time:          0us    Average time:          0us\n"
        "          util.info      1000    Combined time:     250000us    Average time:        250us\n"
        "    io.net.http.get         3    Combined time:    1500000us    Average time:     500000us\n"
        "\u03a3 Combined time:         1.75s\n");
}

std::string lastLine(const std::string& text)
{
    // The search starts just before the closing newline and so finds the break ahead of the last
    // line. Without such a break rfind returns npos, and npos + 1 wraps to 0, which yields the
    // whole text.
    return text.substr(text.rfind('\n', text.size() - 2) + 1);
}

TEST(FunctionCallProfile, SecondsUseFiveSignificantDigits)
{
    // Exponent form from 100000 s on and below 0.0001 s.
    EXPECT_EQ(lastLine(formatFunctionCallProfile({ { "a.b", { 123'456'789'000'000, 1 } } })),
        "\u03a3 Combined time:   1.2346e+05s\n");
    EXPECT_EQ(lastLine(formatFunctionCallProfile({ { "a.b", { 99'999'000'000'000, 1 } } })),
        "\u03a3 Combined time:        99999s\n");
    EXPECT_EQ(
        lastLine(formatFunctionCallProfile({ { "a.b", { 50'000, 1 } } })), "\u03a3 Combined time:        5e-05s\n");
    EXPECT_EQ(
        lastLine(formatFunctionCallProfile({ { "a.b", { 100'000, 1 } } })), "\u03a3 Combined time:       0.0001s\n");
}

TEST(FunctionCallProfile, TimersRecordOnlyWhileProfiling)
{
    FunctionCallProfile profile;
    {
        // The inner braces end the timer's life before the profile is looked at, because the entry
        // is complete only once the timer is gone.
        FunctionCallTimer timer(&profile, false, "util", "info");
    }
    EXPECT_TRUE(profile.empty());
    {
        FunctionCallTimer timer(&profile, true, "util", "info");
    }
    {
        FunctionCallTimer timer(&profile, true, "util", "info");
    }
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile.at("util.info").count, 2);
    EXPECT_GE(profile.at("util.info").nanoseconds, 0);
}

TEST(FunctionCallProfile, TheEnginePrintsItsProfileOnlyWhenItHasEntries)
{
    MainScriptEngine quiet { false, false, {}, std::nullopt };
    kelo::testing::runText(quiet, "1", "kelo.util.info('x')");
    {
        ClogCapture clog;
        quiet.onPrintFunctionCallProfile();
        EXPECT_EQ(clog.text(), "");
    }

    // With profiling on but no call made yet, even the heading must stay away.
    MainScriptEngine profiled { false, true, {}, std::nullopt };
    {
        ClogCapture clog;
        profiled.onPrintFunctionCallProfile();
        EXPECT_EQ(clog.text(), "");
    }
    kelo::testing::runText(profiled, "1", "kelo.util.info('x'); kelo.sharedData.read()");
    ClogCapture clog;
    profiled.onPrintFunctionCallProfile();
    const std::string text = clog.text();
    EXPECT_EQ(text.rfind("Function call profile of invokables:\n", 0), 0u) << text;
    // The search begins at the name, because shorter names are padded on the left, and stops
    // before the times, which vary from run to run.
    EXPECT_NE(text.find("util.info         1    Combined time: "), std::string::npos) << text;
    EXPECT_NE(text.find("sharedData.read         1    Combined time: "), std::string::npos) << text;
    // Printing keeps the totals.
    EXPECT_EQ(profiled.functionCallProfile().size(), 2u);
}

} // namespace
