#pragma once
// The shared public models: KELO_FIXTURES, else the first folder named
// shared/fixtures beside an ancestor of this source folder or of the working
// folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixtures {

inline std::filesystem::path root()
{
    if (const char* env = std::getenv("KELO_FIXTURES")) {
        return env;
    }
    // The source path may be relative to the build folder, so the working
    // folder (a build folder inside the checkout) is walked up as well.
    std::error_code error;
    for (const auto& start :
        { std::filesystem::absolute(__FILE__, error).parent_path(), std::filesystem::current_path(error) }) {
        for (auto dir = start; !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path()) {
            const auto candidate = dir / "shared" / "fixtures";
            if (std::filesystem::is_directory(candidate)) {
                return candidate;
            }
        }
    }
    return {};
}

// The same, found from the source folder that the build names: __FILE__ is
// relative to the build folder with some generators.
inline std::filesystem::path sourceRoot()
{
    if (const char* env = std::getenv("KELO_FIXTURES")) {
        return env;
    }
#ifdef NKGEO_SOLID_TEST_DATA
    for (auto dir = std::filesystem::path(NKGEO_SOLID_TEST_DATA); dir != dir.parent_path(); dir = dir.parent_path()) {
        const auto candidate = dir / "shared" / "fixtures";
        if (std::filesystem::is_directory(candidate)) {
            return candidate;
        }
    }
#endif
    return root();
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
