#include <kelo/scripting/conversionexception.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace kelo::backend::detail {

ConversionException::ConversionException(const std::type_info& type)
    // Some platforms mark names of types with internal linkage with a leading '*'.
    : m_typeName(type.name()[0] == '*' ? type.name() + 1 : type.name())
{
}

std::string demangledTypeName(const std::string& mangledName)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangledName.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !demangled) {
        return mangledName;
    }
    return demangled.get();
}

} // namespace kelo::backend::detail
