/*
 * Looks up the value of a group by its code, in two styles. The range versions go through firstOf
 * and throw when there is no usable value; the versions with a fallback return that instead.
 */
#include "groupgetters.h"
#include "lookup.h"

#include <nkgeo/d2/dxf/getters.h>

#include <algorithm>

namespace nkgeo::d2::dxf {

namespace {

// Only the first group with the code counts: if its value has another type this throws, even when
// a later group would fit. The reference points into the range and lasts only as long as that
// group.
template <class T> const T& firstOf(std::int32_t code, GroupIterator first, GroupIterator last)
{
    const auto it = std::find_if(first, last, [code](const Group& g) { return g.code == code; });
    if (it == last) {
        throw IdNotFoundException();
    }
    const T* value = std::get_if<T>(&it->value);
    if (!value) {
        throw WrongTypeException();
    }
    return *value;
}

} // namespace

const std::int32_t& getInt(std::int32_t code, GroupIterator first, GroupIterator last)
{
    return firstOf<std::int32_t>(code, first, last);
}

const double& getDouble(std::int32_t code, GroupIterator first, GroupIterator last)
{
    return firstOf<double>(code, first, last);
}

const std::string& getString(std::int32_t code, GroupIterator first, GroupIterator last)
{
    return firstOf<std::string>(code, first, last);
}

double getDouble(std::int32_t code, const GroupVector& groups, double fallback)
{
    const double* value = detail::firstValue<double>(code, groups);
    return value ? *value : fallback;
}

std::string getString(std::int32_t code, const GroupVector& groups, const std::string& fallback)
{
    const std::string* value = detail::firstValue<std::string>(code, groups);
    return value ? *value : fallback;
}

} // namespace nkgeo::d2::dxf
