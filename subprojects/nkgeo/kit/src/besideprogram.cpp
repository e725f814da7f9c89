/*
 * Builds an ordered list of absolute candidate paths for a named file and picks the first that
 * access() grants. Two of the places are directories, one held in process-wide state and one read
 * from the running executable, so the setter must run before the first lookup meant to use it.
 */
#include "besideprogram.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

namespace nkgeo::kit::detail {

namespace {

// Made on first use: the reading child sets it before the program's statics exist.
std::string& startingProgramDirectory()
{
    static std::string directory;
    return directory;
}

} // namespace

std::string programDirectory()
{
    std::array<char, 4096> path {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

void setStartingProgramDirectory(std::string directory)
{
    startingProgramDirectory() = std::move(directory);
}

std::vector<std::string> placesBesideProgram(const char* name, const char* built)
{
    std::vector<std::string> places;
    // An unknown directory gives an empty path, not the bare name, so the loop below skips it
    // instead of looking in the current directory.
    const auto inDirectory
        = [name](const std::string& directory) { return directory.empty() ? std::string() : directory + name; };
    for (const std::string& path :
        { inDirectory(startingProgramDirectory()), inDirectory(programDirectory()), std::string(built) }) {
        if (path.empty() || path.front() != '/') {
            continue;
        }
        // One place under two spellings ("kit/./x", "kit//x") is one place.
        std::string place = std::filesystem::path(path).lexically_normal().string();
        if (std::find(places.begin(), places.end(), place) == places.end()) {
            places.push_back(std::move(place));
        }
    }
    return places;
}

std::string besideProgram(const char* name, const char* built, int mode)
{
    for (const std::string& path : placesBesideProgram(name, built)) {
        if (::access(path.c_str(), mode) == 0) {
            return path;
        }
    }
    return {};
}

std::string placesText(const std::vector<std::string>& places)
{
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        // The last entry gets " and " and the middle ones a comma: three places give "", ", " and
        // " and " in turn.
        text += i == 0 ? "" : i + 1 == places.size() ? " and " : ", ";
        text += places[i];
    }
    return text;
}

} // namespace nkgeo::kit::detail
