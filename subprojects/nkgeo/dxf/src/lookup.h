#pragma once
// Lookups without exceptions for the hot paths: most entities lack most optional groups, and
// a thrown exception per missing group would dominate the import of a large drawing.

#include <nkgeo/d2/dxf/group.h>

#include <algorithm>
#include <cstdint>
#include <variant>

namespace nkgeo::d2::dxf::detail {

// The value of the first group with `code`, or null when there is none or it holds another kind.
template <class T> const T* firstValue(std::int32_t code, const GroupVector& groups)
{
    const auto it = std::find_if(groups.begin(), groups.end(), [code](const Group& g) { return g.code == code; });
    return it == groups.end() ? nullptr : std::get_if<T>(&it->value);
}

} // namespace nkgeo::d2::dxf::detail
