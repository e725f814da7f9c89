#pragma once
// One formatted log line, as a custom sink receives it.

#include <cstdint>
#include <string>

namespace nklog {

struct Message {
    // spdlog's level number: 0 trace, 1 debug, 2 info, 3 warning, 4 error, 5 critical.
    std::int32_t level = 0;
    // The complete line as the sink's formatter produced it, line end included.
    std::string text;
};

} // namespace nklog
