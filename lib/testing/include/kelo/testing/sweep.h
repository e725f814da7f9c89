#pragma once
// Fixture sweeps: tests that take every fixture model, or a long list of
// them, down one road of the program (a job, a service, an export, a
// document). The release build runs every case. Under the sanitizers a case
// costs many times as much and finds what the other cases of its road find
// there, so only the representatives run: at least one case for each road the
// sweep's cases take, marked in the sweep's table or, for the cases of a
// folder's listing, named beside it.

#include <kelo/testing/timefactor.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kelo::testing {

// A case's part in its sweep. Cases without a mark run in the release build only.
enum class SweepCase : bool { releaseOnly, representative };
inline constexpr SweepCase representative = SweepCase::representative;

// Whether a case of a sweep runs in this build.
constexpr bool runsInThisBuild(SweepCase mark)
{
    return !sanitizedBuild || mark == SweepCase::representative;
}

// The same for a case known by its name: under the sanitizers it runs when
// `representatives` (a list of names) holds it.
template <class Names> bool runsInThisBuild(std::string_view name, const Names& representatives)
{
    return !sanitizedBuild
        || std::find(std::begin(representatives), std::end(representatives), name) != std::end(representatives);
}

} // namespace kelo::testing
