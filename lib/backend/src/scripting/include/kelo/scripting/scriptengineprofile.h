#pragma once
// How often and how long scripts call the native script API, per engine.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelo::backend {

struct FunctionCallProfileEntry {
    std::int64_t nanoseconds = 0;
    std::int32_t count = 0;
};

// Key: the script object's path, a dot and the method name ("util.translate",
// ".quit" for the root object). Never cleared while its engine lives.
using FunctionCallProfile = std::unordered_map<std::string, FunctionCallProfileEntry>;

// Times one script method call. Without profiling it reads no clock and
// builds no key; with profiling it records the call however the method is
// left.
class FunctionCallTimer {
public:
    FunctionCallTimer(
        FunctionCallProfile* profile, bool profiling, std::string_view modulePath, std::string_view method) noexcept
        : m_profile(profiling ? profile : nullptr)
        , m_modulePath(modulePath)
        , m_method(method)
    {
        if (m_profile != nullptr) {
            m_start = std::chrono::steady_clock::now();
        }
    }

    FunctionCallTimer(const FunctionCallTimer&) = delete;
    FunctionCallTimer& operator=(const FunctionCallTimer&) = delete;

    ~FunctionCallTimer()
    {
        if (m_profile != nullptr) {
            record();
        }
    }

private:
    void record();

    FunctionCallProfile* m_profile;
    std::string_view m_modulePath;
    std::string_view m_method;
    std::chrono::steady_clock::time_point m_start;
};

// The profile as a table, cheapest key first, and a closing line with the
// combined time in seconds.
std::string formatFunctionCallProfile(const FunctionCallProfile& profile);

} // namespace kelo::backend
