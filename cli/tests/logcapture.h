#pragma once
// Collects what the default logger receives while it lives, at the levels it
// wrote before, as "<level>: <message>" lines.

#include <kelo/testing/logcapture.h>

#include <string>
#include <vector>

namespace kelo::cli::testing {

class LogCapture {
public:
    // Levels as spdlog names them.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& line : m_capture.lines()) {
            if (line.level >= m_capture.levelBefore()) {
                const auto level = spdlog::level::to_string_view(line.level);
                result.push_back(std::string(level.data(), level.size()) + ": " + line.message);
            }
        }
        return result;
    }

private:
    kelo::testing::LogCapture m_capture;
};

} // namespace kelo::cli::testing
