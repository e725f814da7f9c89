/*
 * Resolves fixture paths against one folder, looked up anew on each call, so a changed
 * KELO_FIXTURES takes effect at once. The lookups build on each other, from folder to existing
 * root to existing file to content, and absence travels up as an empty path or string. The message
 * builder starts from the unchecked folder instead, because it has to name a path that may not
 * exist.
 */
#include <kelo/testing/fixtures.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kelo::testing {

std::filesystem::path fixturesFolder()
{
    if (const char* env = std::getenv("KELO_FIXTURES"); env && *env) {
        return env;
    }
    return std::filesystem::path(KELO_TESTING_SOURCE_DIR) / "fixtures";
}

std::filesystem::path fixturesRoot()
{
    auto folder = fixturesFolder();
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a folder that cannot be
    // examined counts as absent.
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path {};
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

std::string fixtureAbsent(const std::string& relative)
{
    const auto folder = fixturesFolder();
    const char* env = std::getenv("KELO_FIXTURES");
    const std::string origin = env && *env ? "the folder KELO_FIXTURES names" : "the checkout's folder \"fixtures\"";
    std::error_code error;
    if (relative.empty() || !std::filesystem::is_directory(folder, error)) {
        return "fixtures folder " + folder.string() + " is absent (" + origin + ")";
    }
    const auto path = folder / relative;
    // Reached when the folder exists but a listing of it, say of "step", gave the test nothing.
    if (std::filesystem::is_directory(path, error)) {
        return "fixture folder " + path.string() + " holds none of the fixtures looked for";
    }
    if (std::filesystem::exists(path, error)) {
        return "fixture " + path.string() + " is there but was not read";
    }
    return "fixture " + path.string() + " is absent (" + origin + ")";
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
            // The match is case-sensitive, and subfolders are not entered.
            if (entry.path().extension() == ".step") {
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    // Directory iteration has no specified order; sorting makes the list repeatable and puts
    // "generated/" before "step/".
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFixture(const std::string& relative)
{
    const auto path = fixturePath(relative);
    if (path.empty()) {
        return {};
    }
    // Binary mode keeps the bytes as stored; an empty file gives the same result as an absent one.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace kelo::testing
