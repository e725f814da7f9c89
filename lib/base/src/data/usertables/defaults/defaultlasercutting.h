#pragma once
// The default laser sheet cutting speeds, pierce times and minimum contour
// areas by cutting material, gas and thickness.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultLaserSheetCuttingSpeedTable();
rowapi::AnyTable defaultLaserSheetCuttingPierceTimeTable();
rowapi::AnyTable defaultLaserSheetCuttingMinAreaTable();

} // namespace kelo
