#pragma once
// The end of a nesting call's time: started when the call starts, so that the
// preparation of the parts and their no-fit tables count against the same
// limit as the searches that follow them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace nknest::detail {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // No limit.
    Deadline() = default;
    // `limitUs` microseconds from now; 0 means no limit.
    explicit Deadline(std::int64_t limitUs);

    bool limited() const { return m_end.has_value(); }
    bool passed() const;
    // The time has passed and the tables being made are given up.
    bool stopsTables() const { return m_stopsTables && passed(); }
    // The same end for the searches, while tables are always made whole: for
    // the later sheets of a call that has laid a sheet already, which keep
    // their first layout however late they come.
    Deadline forSearchesOnly() const;
    // Microseconds left, at least 1 while the time has not passed, 0 once it
    // has; the limit itself for a call without one is never asked for.
    std::uint64_t remainingUs() const;

private:
    std::optional<Clock::time_point> m_end;
    bool m_stopsTables = true;
};

// Thrown by the table building when the call's time ran out before the tables
// were complete; the nesting entry turns it into a run without layouts.
class TimeRanOut : public std::runtime_error {
public:
    TimeRanOut();
};

} // namespace nknest::detail
