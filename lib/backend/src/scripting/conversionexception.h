#pragma once
// The failure of converting a script value into the native type a script
// method takes.

#include "nkexception.h"

#include <string>
#include <typeinfo>

namespace kelo::backend::detail {

class ConversionException : public NKexception {
public:
    // The message is the type's mangled name.
    explicit ConversionException(const std::type_info& type);
    ~ConversionException() override;

    // The mangled name of the native type that the value did not convert to.
    const std::string& typeName() const noexcept { return what(); }
};

// The readable form of a mangled type name; the name itself when it cannot be
// demangled.
std::string demangledTypeName(const std::string& mangledName);

} // namespace kelo::backend::detail
