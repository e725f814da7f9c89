#include <nkgeo/d2/dxf/getters.h>

#include <algorithm>

namespace nkgeo::d2::dxf {

namespace {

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
    try {
        return getDouble(code, groups.begin(), groups.end());
    } catch (const GetterExeception&) {
        return fallback;
    }
}

std::string getString(std::int32_t code, const GroupVector& groups, const std::string& fallback)
{
    try {
        return getString(code, groups.begin(), groups.end());
    } catch (const GetterExeception&) {
        return fallback;
    }
}

} // namespace nkgeo::d2::dxf
