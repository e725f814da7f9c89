#pragma once
// The default packagings (boxes and pallets) and cost surcharges. Their names
// are translated when the table is built.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultPackagingTable();
rowapi::AnyTable defaultSurchargeTable();

} // namespace kelo
