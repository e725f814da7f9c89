/*
 * Builds the settings record, converts the time limit, counts placements and sheets, and turns
 * SheetNesting entries into api::Nesting ones. An entry stands for as many equal sheets as its
 * multiplicity says. The placement counts look at an entry once whatever its multiplicity, while
 * totalSheets adds the multiplicities up.
 */
#include <nknest/nestexception.h>
#include <nknest/records.h>

#include <cmath>
#include <limits>
#include <string>

namespace nknest {

NestingInputError::~NestingInputError() = default;
SumRefusedError::~SumRefusedError() = default;
InstanceCountRefusedError::~InstanceCountRefusedError() = default;

// The area is read from the member, as the parameter has been moved from by then; targetBoundary
// must therefore be declared before boundaryArea in the class. The absolute value makes either
// winding direction give the same area.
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

// The result is the input times 1000, so 1500 becomes 1500000, and zero stays zero.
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

std::int64_t countPlacements(std::uint32_t partIndex, const std::vector<api::Nesting>& nestings)
{
    std::int64_t count = 0;
    for (const auto& nesting : nestings) {
        for (const auto& placed : nesting.nestedParts) {
            count += placed.partIndex == partIndex ? 1 : 0;
        }
    }
    return count;
}

// A sheet with multiplicity 3 that holds the part twice adds 2 here, not 6.
std::int64_t countEntryPlacements(std::uint32_t partIndex, const std::vector<SheetNesting>& sheets)
{
    std::int64_t count = 0;
    for (const auto& sheet : sheets) {
        count += countPlacements(partIndex, sheet);
    }
    return count;
}

std::int64_t totalSheets(const std::vector<SheetNesting>& sheets)
{
    std::int64_t total = 0;
    for (const auto& sheet : sheets) {
        total += sheet.multiplicity;
    }
    return total;
}

std::vector<api::Nesting> toApiNestings(const std::vector<SheetNesting>& sheets)
{
    std::vector<api::Nesting> nestings;
    nestings.reserve(sheets.size());
    for (const auto& sheet : sheets) {
        api::Nesting nesting;
        // The settings hold a single boundary, so its index is 0 for each nesting.
        nesting.boundaryIndex = 0;
        nesting.nestedParts = sheet.placements;
        nesting.multiplicity = sheet.multiplicity;
        nestings.push_back(std::move(nesting));
    }
    return nestings;
}

} // namespace nknest
