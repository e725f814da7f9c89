#pragma once
// The failure of converting a script value into the native type a script
// method takes. It carries only the type's name: the wrapper of the method
// turns it into the script error, so it needs no message and no hierarchy.

#include <string>
#include <typeinfo>

namespace kelo::backend::detail {

class ConversionException {
public:
    explicit ConversionException(const std::type_info& type);

    // The mangled name of the native type that the value did not convert to.
    const std::string& typeName() const noexcept { return m_typeName; }

private:
    std::string m_typeName;
};

// The readable form of a mangled type name; the name itself when it cannot be
// demangled.
std::string demangledTypeName(const std::string& mangledName);

} // namespace kelo::backend::detail
