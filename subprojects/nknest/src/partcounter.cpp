/*
 * Keeps count of how many instances of each part are still wanted and turns that into the demand
 * for a sheet. What addPlaced books lowers what remaining returns, and both allowsRepeat and
 * chooseInstanceCounts work from that difference. updateInstanceCounts stores the latest choice as
 * pairs of part index and count, and countsByPartIndex spreads values listed in the order of such
 * pairs over one slot per part.
 */
#include <nknest/partcounter.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace nknest {

// `in` must not be null, because its part count sizes `placed`.
PartCounter::PartCounter(std::shared_ptr<const nesting::Input> in)
    : input(std::move(in))
    , placed(input->parts.size(), 0)
{
}

std::int64_t PartCounter::remaining(std::size_t part) const
{
    // 64 bits: a count near the 32-bit limit less a negative placed count must not wrap.
    return std::int64_t { input->parts[part].maxCount } - placed[part];
}

void PartCounter::addPlaced(std::uint32_t partIndex, std::int32_t count)
{
    // Summed in 64 bits and capped at 2147483647, so a large count saturates instead of
    // overflowing.
    placed[partIndex] = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t { placed[partIndex] } + count, std::numeric_limits<std::int32_t>::max()));
}

bool PartCounter::allowsRepeat(const SheetNesting& sheet) const
{
    // One more copy of the sheet must fit what remains of each part: 3 remaining against 4 on the
    // sheet gives false.
    for (std::size_t i = 0; i < input->parts.size(); ++i) {
        if (remaining(i) < countPlacements(static_cast<std::uint32_t>(i), sheet)) {
            return false;
        }
    }
    return true;
}

std::vector<std::pair<std::int32_t, std::int32_t>> PartCounter::chooseInstanceCounts(
    const nkgeo::d2::Polygon& boundary) const
{
    const std::size_t n = input->parts.size();
    std::vector<std::pair<double, double>> demand(n, { 0.0, 0.0 });
    for (std::size_t i = 0; i < n; ++i) {
        // Excluded parts keep a demand of zero and so drop out of the result.
        if (std::find(excluded.begin(), excluded.end(), static_cast<std::int32_t>(i)) == excluded.end()) {
            demand[i] = { static_cast<double>(remaining(i)), input->parts[i].area };
        }
    }
    const double capacity = std::abs(boundary.signedArea());
    std::vector<std::pair<double, double>> chosen = demand;
    double f = 1.0;
    // Each pass scales the full demand by 1, 1/2, 1/4 and so on, and stops before storing a demand
    // that fits. `chosen` is therefore the last one that still exceeds the sheet: 10 parts of area
    // 3 on a capacity of 8 go 30, 15, 6, and 5 parts are chosen.
    for (int pass = 0; pass < 7; ++pass) {
        std::vector<std::pair<double, double>> scaled = demand;
        double total = 0.0;
        for (auto& [count, area] : scaled) {
            count = std::floor(count * f);
            total += count * area;
        }
        if (scaled.empty() || capacity >= total) {
            break;
        }
        chosen = std::move(scaled);
        f /= 2.0;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> result;
    for (std::size_t i = 0; i < n; ++i) {
        const double count = std::min(chosen[i].first, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
        const auto c = static_cast<std::int32_t>(count);
        if (c > 0) {
            result.emplace_back(static_cast<std::int32_t>(i), c);
        }
    }
    return result;
}

std::vector<std::pair<std::int32_t, std::int32_t>> PartCounter::updateInstanceCounts(const nkgeo::d2::Polygon& boundary)
{
    instanceCounts = chooseInstanceCounts(boundary);
    return instanceCounts;
}

std::vector<std::int32_t> countsByPartIndex(std::size_t partCount,
    const std::vector<std::pair<std::int32_t, std::int32_t>>& demand, const std::vector<std::int32_t>& values)
{
    if (values.size() != demand.size()) {
        throw std::invalid_argument("counts by part index: " + std::to_string(values.size()) + " values for "
            + std::to_string(demand.size()) + " demand pairs");
    }
    std::vector<std::int32_t> counts(partCount, 0);
    for (std::size_t i = 0; i < demand.size(); ++i) {
        const std::int32_t part = demand[i].first;
        if (part < 0 || static_cast<std::size_t>(part) >= partCount) {
            throw std::out_of_range("counts by part index: demand pair " + std::to_string(i) + " names part "
                + std::to_string(part) + " of " + std::to_string(partCount));
        }
        // If two pairs name the same part, the later value wins; parts without a pair stay 0.
        counts[static_cast<std::size_t>(part)] = values[i];
    }
    return counts;
}

} // namespace nknest
