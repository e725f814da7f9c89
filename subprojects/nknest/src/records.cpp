#include <nknest/nestexception.h>
#include <nknest/records.h>

#include <cmath>
#include <limits>
#include <string>

namespace nknest {

NestingInputError::~NestingInputError() = default;

api::GlobalSettings::GlobalSettings(nkgeo::d2::Polygon boundary)
    : targetBoundary(std::move(boundary))
    , boundaryArea(std::abs(targetBoundary.signedArea()))
{
}

api::GlobalSettings::GlobalSettings(
    std::vector<std::int32_t> concepts, nkgeo::d2::Polygon boundary, double distance, double weightLimit)
    : angleConcepts(std::move(concepts))
    , targetBoundary(std::move(boundary))
    , boundaryArea(std::abs(targetBoundary.signedArea()))
    , maxWeight(weightLimit)
    , nestingDistance(distance)
{
}

std::int64_t timeLimitFromMilliseconds(std::int64_t milliseconds)
{
    if (milliseconds < 0) {
        throw NestingInputError("nesting timeout is negative: " + std::to_string(milliseconds) + " ms");
    }
    // In 64 bits, and saturated: a huge timeout is a very long one, not a wrapped short one.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max() / 1000;
    return milliseconds > largest ? std::numeric_limits<std::int64_t>::max() : milliseconds * 1000;
}

std::int64_t countPlacements(std::uint32_t partIndex, const SheetNesting& sheet)
{
    std::int64_t count = 0;
    for (const auto& placement : sheet.placements) {
        count += placement.partIndex == partIndex ? 1 : 0;
    }
    return count;
}

} // namespace nknest
