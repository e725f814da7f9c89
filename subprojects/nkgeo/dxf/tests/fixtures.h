#pragma once
// The shared drawing fixtures, found beside the checkout (or through KELO_FIXTURES).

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
    if (const char* env = std::getenv("KELO_FIXTURES")) {
        return env;
    }
    for (auto dir = std::filesystem::path(KELO_SOURCE_DIR); !dir.empty(); dir = dir.parent_path()) {
        const auto candidate = dir / ".." / "shared" / "fixtures";
        if (std::filesystem::is_directory(candidate)) {
            return candidate;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return {};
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
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace nkgeo::d2::dxf::fixtures
