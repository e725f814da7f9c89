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

bool Termination::expired() const
{
    if (m_timeLimitUs == 0) {
        return false;
    }
    if (m_expired.load(std::memory_order_acquire)) {
        return true;
    }
    const std::int64_t now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    std::int64_t start = 0;
    // The first caller, whichever thread, starts the clock; the others see its reading.
    if (m_start.compare_exchange_strong(start, now, std::memory_order_acq_rel)) {
        start = now;
    }
    const std::uint64_t elapsedUs = static_cast<std::uint64_t>(std::max<std::int64_t>(now - start, 0)) / 1000;
    if (elapsedUs > m_timeLimitUs) {
        m_expired.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

bool Termination::operator()(std::int32_t generation, double best, std::uint64_t placed, std::uint64_t instances)
{
    bool stop = false;
    if (m_generationLimit != 0 && generation >= m_generationLimit) {
        stop = true;
    }
    if (m_stagnationLimit != 0) {
        if (generation == 0 || best < m_stagnationBest || std::isnan(best) || std::isnan(m_stagnationBest)) {
            m_stagnationBest = best;
            m_stagnationGeneration = generation;
        } else if (generation - m_stagnationGeneration == m_stagnationLimit) {
            stop = true;
        }
    }
    // Evaluated even when another criterion decided, so that the clock starts at the first test.
    if (expired()) {
        stop = true;
    }
    if (m_stopWhenComplete && placed == instances) {
        stop = true;
    }
    return stop;
}

} // namespace nknest::ga
