#pragma once
// Readable type names for the value archives' messages ("unsigned int", not
// the run-time type name "j").

#include <string>
#include <typeinfo>

namespace nkqtbase::detail::input {

// The demangled form of a run-time type name; the name itself when it does not
// demangle.
std::string demangledTypeName(const char* mangled);

template <class T> std::string readableTypeName()
{
    return demangledTypeName(typeid(T).name());
}

} // namespace nkqtbase::detail::input
