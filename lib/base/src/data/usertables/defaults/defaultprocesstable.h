#pragma once
// The default process catalogue: 57 processes in two trees, manufacturing and
// semi-finished products. Names are translated when the table is built.

#include <kelo/base/data/usertables/anytable.h>

namespace kelo {

rowapi::AnyTable defaultProcessTable();

} // namespace kelo
