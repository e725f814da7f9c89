#include <nknest/nestexception.h>
#include <nknest/records.h>

#include <cmath>

namespace nknest {

NestingInputError::~NestingInputError() = default;

api::GlobalSettings::GlobalSettings(nkgeo::d2::Polygon boundary)
    : targetBoundary(std::move(boundary))
    , boundaryArea(std::abs(targetBoundary.signedArea()))
{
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
