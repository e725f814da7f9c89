#include <nkqtbase/qvariantinputarchive_typename.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace nkqtbase::detail::input {

std::string demangledTypeName(const char* mangled)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    if (status != 0 || demangled == nullptr) {
        return mangled;
    }
    return demangled.get();
}

} // namespace nkqtbase::detail::input
