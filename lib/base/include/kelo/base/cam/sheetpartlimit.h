#pragma once
// How many part copies one sheet of a nesting may hold: each sheet's search
// keeps every copy in each member of its population, so a small part asked
// for in a large count on a large sheet would take gigabytes. A nesting whose
// sheet would hold more (each part's count, at most as many copies as the
// sheet's area takes) is refused before anything is made for it.

#include <cstdint>

namespace kelo::cam {

// Program setting (native settings store); a value that is no positive number leaves the default. A
// sheet's search of the default population takes some 12 KiB a copy: the default keeps one below 300 MB.
inline constexpr const char* maxSheetPartsSettingKey = "nesting/max_sheet_parts";
inline constexpr std::int64_t defaultMaxSheetParts = 20000;

std::int64_t configuredMaxSheetParts();

} // namespace kelo::cam
