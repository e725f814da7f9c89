#pragma once
// Tables keyed by the sheet thickness in tenths of a millimetre: the entry of
// the smallest tabulated thickness at or above a thickness, or the largest one
// below it when there is none.

#include <boost/throw_exception.hpp>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <unordered_map>

namespace nkcam::manufacturer::trumpf::laser {

// The integer part of thickness * 10 + 0.5; a thickness that is negative or
// not a number throws nkcam::Exception.
std::int32_t thicknessTableKey(double thickness);

// Keys n up to 1000, then 1000 down to 1, then 0; keys above 1000 are never
// found. A table without any of them throws std::out_of_range.
template <class Key, class T> const T& nearestThicknessEntry(double thickness, const std::unordered_map<Key, T>& table)
{
    const std::int32_t n = thicknessTableKey(thickness);
    if (n <= 1000) {
        for (std::int32_t k = n; k <= 1000; ++k) {
            if (const auto it = table.find(static_cast<Key>(k)); it != table.end()) {
                return it->second;
            }
        }
    }
    for (std::int32_t k = 1000; k >= 0; --k) {
        if (const auto it = table.find(static_cast<Key>(k)); it != table.end()) {
            return it->second;
        }
    }
    boost::throw_exception(std::out_of_range("Unable to find key in unordered_map."));
}

// A row of a table sorted by its integer key `key`: the first row whose key is
// not below the thickness key; above the last key, the last row.
template <class Row> const Row& thicknessRow(double thickness, std::span<const Row> rows)
{
    const std::int32_t n = thicknessTableKey(thickness);
    for (const Row& row : rows) {
        if (row.key >= n) {
            return row;
        }
    }
    if (rows.empty()) {
        boost::throw_exception(std::out_of_range("A thickness table without rows."));
    }
    return rows.back();
}

} // namespace nkcam::manufacturer::trumpf::laser
