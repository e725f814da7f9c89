#pragma once
// The default press-brake tool groups: punches by radius, dies by opening width.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultUpperDieGroupTable();
rowapi::AnyTable defaultLowerDieGroupTable();

} // namespace kelo
