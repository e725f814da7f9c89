#pragma once
// Wide script sources for tests: an item written many times over.

#include <string>

namespace kelo::testing {

// `item` n times, joined by `separator`, each '#' in it the item's index.
inline std::string repeated(const std::string& item, int n, const std::string& separator = {})
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        std::string one = item;
        for (std::size_t at = one.find('#'); at != std::string::npos; at = one.find('#')) {
            one.replace(at, 1, std::to_string(i));
        }
        text += (i ? separator : "") + one;
    }
    return text;
}

} // namespace kelo::testing
