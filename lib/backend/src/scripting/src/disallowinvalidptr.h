#pragma once
// Null-reference policy of the script-API archives.

#include <type_traits>

namespace kelo::backend {

// A script never hands a null reference to the script API: reading the null
// reference fails for every type. Writing a null pointer is not affected.
template <class T> struct DisallowInvalidPtr : std::true_type {
};

} // namespace kelo::backend
