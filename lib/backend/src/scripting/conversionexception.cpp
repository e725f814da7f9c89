/*
 * Builds the exception from the type's mangled name, which demangledTypeName() makes readable when
 * asked.
 */
#include "scripting/conversionexception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace kelo::backend::detail {

ConversionException::ConversionException(const std::type_info& type)
    : NKexception(type.name())
{
}

ConversionException::~ConversionException() = default;

std::string demangledTypeName(const std::string& mangledName)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangledName.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return mangledName;
    }
    return demangled.get();
}

} // namespace kelo::backend::detail
