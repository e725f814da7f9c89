#include "besideprogram.h"

#include <unistd.h>

#include <array>
#include <utility>

namespace nkgeo::kit::detail {

namespace {

// The directory of the running program, with its slash; empty when unknown.
std::string programDirectory()
{
    std::array<char, 4096> path {};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

} // namespace

std::vector<std::string> placesBesideProgram(const char* name, const char* built)
{
    std::vector<std::string> places;
    const std::string directory = programDirectory();
    for (std::string path : { directory.empty() ? std::string() : directory + name, std::string(built) }) {
        if (!path.empty() && path.front() == '/') {
            places.push_back(std::move(path));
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

} // namespace nkgeo::kit::detail
