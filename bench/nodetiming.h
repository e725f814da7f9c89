#pragma once
// Runs a script under node, the yardstick of some benchmarks, and takes the
// figure it prints: a time in seconds, measured by the script itself.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kelo::bench {

inline std::optional<double> nodeSeconds(const std::string& script)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelo-node-bench-XXXXXX.js").string();
    const int fd = ::mkstemps(pattern.data(), 3);
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    std::ofstream(pattern) << script;
    const std::string command = "'" KELO_NODE_PATH "' '" + pattern + "'";
    std::optional<double> seconds;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof(line), pipe) != nullptr) {
            char* end = nullptr;
            const double value = std::strtod(line, &end);
            if (end != line && value > 0) {
                seconds = value;
            }
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(pattern);
    return seconds;
}

} // namespace kelo::bench
