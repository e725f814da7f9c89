#pragma once
// The default sheet cutting material mapping, laser cutting rates and sheet
// prices.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultSheetCuttingMaterialMappingTable();
rowapi::AnyTable defaultLaserSheetCuttingRateTable();
// One price per default sheet, in the order of the sheet table.
rowapi::AnyTable defaultSheetPriceTable();

} // namespace kelo
