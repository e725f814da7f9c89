#pragma once
// Record types whose class version goes into every script value.

#include <type_traits>

namespace nkqtbase {

// The class version of T goes into script values in every configuration of
// the output archive, not only in the one that writes all class versions.
// User-table rows opt in, so that tables written for scripts carry their
// version in their first row.
template <class T> struct WritesClassVersion : std::false_type {
};

} // namespace nkqtbase
