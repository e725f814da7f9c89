#pragma once
// The size limit of a table in the table storage: its blob may be 4 MiB long,
// not a byte more.

#include <kelo/base/data/usertables/anytable.h>

#include <QString>

namespace kelo::backend {

inline constexpr int tableSizeLimit = 4 * 1024 * 1024;

// True when the blob of `table` is longer than tableSizeLimit.
bool exceedsSizeLimit(const rowapi::AnyTable& table);

// What a commit reports when a table of `type` is too large: then no table
// is stored at all.
QString sizeLimitErrorText(rowapi::Type type);

} // namespace kelo::backend
