#pragma once
// Forward policy of the script value archives.

#include <type_traits>

namespace kelo::backend {

// No value type is forwarded as it is yet.
template <class T> struct IsForward : std::false_type {
};

} // namespace kelo::backend
