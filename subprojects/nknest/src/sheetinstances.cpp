/*
 * Caps maxCount by area; a negative count gives 0, and without a positive partArea maxCount alone
 * decides.
 */
#include "sheets.h"

#include <nknest/sheetinstances.h>

#include <algorithm>

namespace nknest {

std::int64_t sheetInstances(double sheetArea, double partArea, std::int32_t maxCount)
{
    return std::max<std::int64_t>(0, std::min(maxCount, detail::copiesThatFit(sheetArea, partArea)));
}

} // namespace nknest
