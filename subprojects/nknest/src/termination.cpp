#include <nknest/termination.h>

#include <algorithm>
#include <cmath>

namespace nknest::ga {

Termination::Termination(
    std::int32_t generationLimit, std::int32_t stagnationLimit, std::uint64_t timeLimitUs, bool stopWhenComplete)
    : m_generationLimit(generationLimit)
    , m_stagnationLimit(stagnationLimit)
    , m_timeLimitUs(timeLimitUs)
    , m_stopWhenComplete(stopWhenComplete)
{
}

Termination::Termination(const Termination& other)
    : m_generationLimit(other.m_generationLimit)
    , m_stagnationLimit(other.m_stagnationLimit)
    , m_timeLimitUs(other.m_timeLimitUs)
    , m_stopWhenComplete(other.m_stopWhenComplete)
{
}

namespace {

// Stops once the generation number reaches the limit.
struct GenerationLimit {
    std::int32_t limit;

    bool reached(std::int32_t generation) const { return generation >= limit; }
};

// Stops when the best value has not become smaller for exactly the limit of
// generations; a smaller or undefined value starts the count again.
struct StagnationLimit {
    std::int32_t limit;
    double& best;
    std::int32_t& generationOfBest;

    bool reached(std::int32_t generation, double value) const
    {
        if (generation == 0 || value < best || std::isnan(value) || std::isnan(best)) {
            best = value;
            generationOfBest = generation;
            return false;
        }
        return generation - generationOfBest == limit;
    }
};

// Stops when more than the limit has passed since the first test.
struct TimeLimit {
    std::uint64_t limitUs;
    std::atomic<std::int64_t>& start;
    std::atomic<bool>& expired;

    bool reached() const
    {
        if (limitUs == 0) {
            return false;
        }
        if (expired.load(std::memory_order_acquire)) {
            return true;
        }
        const std::int64_t now
            = std::chrono::duration_cast<std::chrono::nanoseconds>(Termination::Clock::now().time_since_epoch())
                  .count();
        // The first caller, whichever thread, starts the clock; the others see
        // its reading, and read it without writing, so that threads testing
        // the limit at every placement do not take the value from each other.
        std::int64_t first = start.load(std::memory_order_acquire);
        if (first == 0 && start.compare_exchange_strong(first, now, std::memory_order_acq_rel)) {
            first = now;
        }
        const std::uint64_t elapsedUs = static_cast<std::uint64_t>(std::max<std::int64_t>(now - first, 0)) / 1000;
        if (elapsedUs > limitUs) {
            expired.store(true, std::memory_order_release);
            return true;
        }
        return false;
    }
};

// Stops when the best placement has placed every part instance.
struct CompleteNesting {
    static bool reached(std::uint64_t placed, std::uint64_t instances) { return placed == instances; }
};

} // namespace

bool Termination::expired() const
{
    return TimeLimit { m_timeLimitUs, m_start, m_expired }.reached();
}

bool Termination::operator()(std::int32_t generation, double best, std::uint64_t placed, std::uint64_t instances)
{
    bool stop = false;
    if (m_generationLimit != 0 && GenerationLimit { m_generationLimit }.reached(generation)) {
        stop = true;
    }
    if (m_stagnationLimit != 0
        && StagnationLimit { m_stagnationLimit, m_stagnationBest, m_stagnationGeneration }.reached(generation, best)) {
        stop = true;
    }
    // Evaluated even when another criterion decided, so that the clock starts at the first test.
    if (expired()) {
        stop = true;
    }
    if (m_stopWhenComplete && CompleteNesting::reached(placed, instances)) {
        stop = true;
    }
    return stop;
}

} // namespace nknest::ga
