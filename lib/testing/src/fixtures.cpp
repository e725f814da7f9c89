#include <kelo/testing/fixtures.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kelo::testing {

std::filesystem::path fixturesRoot()
{
    if (const char* env = std::getenv("KELO_FIXTURES")) {
        return env;
    }
    // The checkout is the surest start; a test run from another folder, or a
    // program copied elsewhere, still finds them from where it runs.
    std::error_code error;
    const std::filesystem::path starts[] = {
        KELO_TESTING_SOURCE_DIR,
        std::filesystem::current_path(error),
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path(),
    };
    for (const auto& start : starts) {
        for (auto dir = start; !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path()) {
            const auto candidate = dir / "shared" / "fixtures";
            if (std::filesystem::is_directory(candidate, error)) {
                return candidate;
            }
        }
    }
    return {};
}

std::filesystem::path fixturePath(const std::string& relative)
{
    const auto root = fixturesRoot();
    if (root.empty()) {
        return {};
    }
    auto path = root / relative;
    std::error_code error;
    return std::filesystem::exists(path, error) ? path : std::filesystem::path {};
}

std::vector<std::string> stepFixtureFiles()
{
    std::vector<std::string> files;
    const auto root = fixturesRoot();
    std::error_code error;
    for (const char* folder : { "step", "generated" }) {
        if (root.empty() || !std::filesystem::is_directory(root / folder, error)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFixture(const std::string& relative)
{
    const auto path = fixturePath(relative);
    if (path.empty()) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace kelo::testing
