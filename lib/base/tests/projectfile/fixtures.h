#pragma once
// The shared fixture models: "shared/fixtures" beside an ancestor of this
// source folder or of the working folder, or where KELO_FIXTURES says.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelo::testing {

inline std::filesystem::path fixturesRoot()
{
    if (const char* env = std::getenv("KELO_FIXTURES")) {
        return env;
    }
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

// Empty when the file is absent.
inline std::string readFixture(const std::string& relative)
{
    const auto root = fixturesRoot();
    if (root.empty()) {
        return {};
    }
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kelo::testing
