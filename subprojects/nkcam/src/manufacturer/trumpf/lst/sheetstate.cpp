#include <nkcam/manufacturer/trumpf/lst/sheetstate.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf::laser {

IntervalConflict::IntervalConflict(std::uint32_t minimumLength, std::uint32_t sampleCount,
    nkgeo::d1::IndexInterval overlapInterval, nkgeo::d1::IndexInterval gapInterval)
    : m_minimumLength(minimumLength)
    , m_sampleCount(sampleCount)
    , m_overlap(overlapInterval)
    , m_gap(gapInterval)
{
}

bool IntervalConflict::operator()(nkgeo::d1::IndexInterval interval) const
{
    if (!nkgeo::d1::disjoint(interval, m_overlap)) {
        return true;
    }
    const std::uint32_t n = m_sampleCount;
    const std::uint32_t s = interval.first.value();
    const std::uint32_t e = interval.second.value();
    const std::uint32_t length = s == e ? n : (s < e ? e - s : e - s + n);
    const std::uint32_t required = std::max(length, m_minimumLength);
    // Both ways round: an interval that begins right after the other one ends
    // is as close as one that ends right before it begins.
    auto forward = [n](std::uint32_t from, std::uint32_t to) { return to >= from ? to - from : to + (n - from); };
    const std::uint32_t after = forward(e, m_gap.first.value());
    const std::uint32_t before = forward(m_gap.second.value(), s);
    return std::min(after, before) < required;
}

} // namespace nkcam::manufacturer::trumpf::laser
