#pragma once
// When the genetic search stops: a generation limit, a stagnation limit, a
// wall-clock limit and "every instance placed", each of which may be off.
//
// The driver thread makes the full test between generations; the pooled
// workers only ask expired() before each evaluation. The clock start and the
// expiry flag are atomic, the stagnation record belongs to the driver thread,
// so concurrent tests neither race nor change what the driver decides.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace nknest::ga {

class Termination {
public:
    using Clock = std::chrono::steady_clock;

    // A limit of 0 turns its criterion off.
    Termination(
        std::int32_t generationLimit, std::int32_t stagnationLimit, std::uint64_t timeLimitUs, bool stopWhenComplete);
    // A copy has the limits but a fresh clock and stagnation record.
    Termination(const Termination& other);
    Termination& operator=(const Termination&) = delete;

    // Driver thread only. `best` is the best fitness so far, `placed` the
    // instances its placement holds, `instances` all of them.
    bool operator()(std::int32_t generation, double best, std::uint64_t placed, std::uint64_t instances);

    // Any thread: the time limit has struck (starts the clock on first use).
    bool expired() const;

private:
    std::int32_t m_generationLimit;
    std::int32_t m_stagnationLimit;
    std::uint64_t m_timeLimitUs;
    bool m_stopWhenComplete;

    double m_stagnationBest = std::numeric_limits<double>::max();
    std::int32_t m_stagnationGeneration = 0;

    // Nanoseconds since the clock's epoch, 0 until the first test.
    mutable std::atomic<std::int64_t> m_start { 0 };
    mutable std::atomic<bool> m_expired { false };
};

} // namespace nknest::ga
