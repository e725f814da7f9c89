#pragma once
// Time limits in tests. A limit that a test sets only so that broken work
// stops (a server's run limit, a child's CPU limit, a wait for an answer) is
// what an idle machine needs for a release build, multiplied by the build's
// time factor: the sanitizers slow the work down several times, and a test
// machine may be loaded three times over. No test depends on how fast the
// machine is.

#include <chrono>

#ifndef KELO_TEST_TIME_FACTOR
#error "KELO_TEST_TIME_FACTOR is set by the build for every target that links kelo_testing"
#endif

namespace kelo::testing {

// How many times longer than a release build on an idle machine this build's
// work may take (3 in the release build, more under the sanitizers).
inline constexpr int timeFactor = KELO_TEST_TIME_FACTOR;

// True in the AddressSanitizer/UBSan and ThreadSanitizer builds.
inline constexpr bool sanitizedBuild = KELO_TEST_SANITIZED != 0;

// A duration stretched by the build's time factor.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> scaled(std::chrono::duration<Rep, Period> limit)
{
    return limit * timeFactor;
}

// Whole seconds stretched by the build's time factor, for settings and options
// that take seconds.
constexpr int scaledSeconds(int seconds)
{
    return seconds * timeFactor;
}

} // namespace kelo::testing
