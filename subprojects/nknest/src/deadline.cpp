/*
 * Keeps a call's end as one optional point on a steady clock, and without that point passed()
 * stays false.
 */
#include "deadline.h"

namespace nknest::detail {

Deadline::Deadline(std::int64_t limitUs)
{
    if (limitUs <= 0) {
        return;
    }
    const auto now = Clock::now();
    // A limit beyond the clock's range is no limit; it would overflow the end.
    const auto room = std::chrono::duration_cast<std::chrono::microseconds>(Clock::time_point::max() - now).count();
    if (limitUs < room) {
        m_end = now + std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(limitUs));
    }
}

bool Deadline::passed() const
{
    return m_end && Clock::now() >= *m_end;
}

Deadline Deadline::forSearchesOnly() const
{
    Deadline copy = *this;
    copy.m_stopsTables = false;
    return copy;
}

std::uint64_t Deadline::remainingUs() const
{
    // The same 0 as for a passed end; limited() tells the two apart.
    if (!m_end) {
        return 0;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*m_end - Clock::now()).count();
    if (left > 0) {
        return static_cast<std::uint64_t>(left);
    }
    // The cast drops fractions, so 400 ns left count as 0 above; a second look at the clock tells
    // them from a passed end and gives 1.
    return Clock::now() >= *m_end ? 0 : 1;
}

TimeRanOut::TimeRanOut()
    : std::runtime_error("nesting time ran out while the no-fit tables were made")
{
}

} // namespace nknest::detail
