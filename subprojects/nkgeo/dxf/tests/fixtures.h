/*
 * Finds and loads the drawings the tests run on; a missing "dxf" folder gives an empty list, which
 * callers must check, since a loop over no files would pass.
 */
#pragma once
// The drawing fixtures: the checkout's folder "fixtures" (or the one KELO_FIXTURES names).

#include <kelo/testing/fixtures.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nkgeo::d2::dxf::fixtures {

inline std::filesystem::path fixturesDir()
{
    return kelo::testing::fixturesRoot();
}

inline std::vector<std::filesystem::path> dxfFixtures()
{
    std::vector<std::filesystem::path> files;
    const auto dir = fixturesDir();
    if (dir.empty() || !std::filesystem::is_directory(dir / "dxf")) {
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir / "dxf")) {
        if (entry.path().extension() == ".dxf") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; the seeded damage test needs a fixed one to repeat
    // its inputs.
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF pairs as stored.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace nkgeo::d2::dxf::fixtures
