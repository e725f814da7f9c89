#pragma once
// Lookup of the first group of a code among an item's groups, with a value
// for a group that is missing or holds another kind.

#include <nkgeo/d2/dxf/group.h>

#include <cstdint>
#include <string>

namespace nkgeo::d2::dxf {

// The value of the first group with `code`; `fallback` when there is none or
// that first group holds another kind.
double getDouble(std::int32_t code, const GroupVector& groups, double fallback);
std::string getString(std::int32_t code, const GroupVector& groups, const std::string& fallback);

} // namespace nkgeo::d2::dxf
