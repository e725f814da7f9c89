#pragma once
// The public models among the fixtures: the checkout's folder "fixtures", or
// the folder KELO_FIXTURES names.

#include <kelo/testing/fixtures.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixtures {

inline std::filesystem::path root()
{
    return kelo::testing::fixturesRoot();
}

// The same, found from the source folder that the build names: __FILE__ is
// relative to the build folder with some generators.
inline std::filesystem::path sourceRoot()
{
    return kelo::testing::fixturesRoot();
}

// Empty when the file is absent.
inline std::string read(const std::string& relative, std::filesystem::path base = root())
{
    if (base.empty()) {
        return {};
    }
    std::ifstream in(base / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace fixtures
