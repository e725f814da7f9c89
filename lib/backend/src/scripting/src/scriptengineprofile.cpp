#include <kelo/scripting/scriptengineprofile.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kelo::backend {

void FunctionCallTimer::record()
{
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    std::string key;
    key.reserve(m_modulePath.size() + 1 + m_method.size());
    key.append(m_modulePath).append(1, '.').append(m_method);
    auto& entry = (*m_profile)[std::move(key)];
    entry.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    entry.count += 1;
}

std::string formatFunctionCallProfile(const FunctionCallProfile& profile)
{
    struct Row {
        const std::string* key;
        std::int64_t nanoseconds;
        std::int32_t count;
    };
    std::size_t longestKey = 0;
    std::vector<Row> rows;
    rows.reserve(profile.size());
    for (const auto& [key, entry] : profile) {
        longestKey = std::max(longestKey, key.size());
        rows.push_back(Row { &key, entry.nanoseconds, entry.count });
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.nanoseconds < b.nanoseconds; });

    std::string text;
    std::int64_t totalMicroseconds = 0;
    for (const Row& row : rows) {
        const std::int64_t microseconds = row.nanoseconds / 1000;
        const std::int64_t average = row.count != 0 ? microseconds / row.count : 0;
        totalMicroseconds += microseconds;
        fmt::format_to(std::back_inserter(text), "{:>{}}{:>10}    Combined time: {:>10}us    Average time: {:>10}us\n",
            *row.key, longestKey + 4, row.count, microseconds, average);
    }
    // printf's %g is the reference for the seconds: 5 significant digits,
    // trailing zeros dropped.
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%12.5g", static_cast<double>(totalMicroseconds) * 0.000001);
    text += "\u03a3 Combined time: ";
    text += seconds;
    text += "s\n";
    return text;
}

} // namespace kelo::backend
