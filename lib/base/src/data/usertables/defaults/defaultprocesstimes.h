#pragma once
// The default hourly rates of the processes and their setup and unit time
// fallbacks.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultProcessRateTable();
rowapi::AnyTable defaultProcessSetupTimeFallbackTable();
rowapi::AnyTable defaultProcessUnitTimeFallbackTable();

} // namespace kelo
