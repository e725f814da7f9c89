#pragma once
// The failure of converting a script value into the native type a script
// method takes. It carries the type's name and, where the loader knows them,
// the value it was given and the place inside that value where reading
// stopped: the wrapper of the method turns it into the script error, so it
// needs no message and no hierarchy.

#include <string>
#include <string_view>
#include <typeinfo>

namespace kelo::backend::detail {

class ConversionException {
public:
    // source: the script argument as the method received it (compared by
    // address only, to tell which argument failed); field: the member path
    // inside it ("content[2].name", empty for the argument itself); found:
    // the script kind of the value met there ("number", "undefined", ...).
    explicit ConversionException(
        const std::type_info& type, const void* source = nullptr, std::string field = {}, std::string found = {});

    // The mangled name of the native type that the value did not convert to.
    const std::string& typeName() const noexcept { return m_typeName; }
    const void* source() const noexcept { return m_source; }
    const std::string& field() const noexcept { return m_field; }
    const std::string& found() const noexcept { return m_found; }

private:
    std::string m_typeName;
    const void* m_source;
    std::string m_field;
    std::string m_found;
};

// A script value nested deeper than a conversion takes it: the wrapper of the
// method turns it into a RangeError with the message.
class NestedTooDeep {
public:
    explicit NestedTooDeep(int maxDepth);

    const std::string& message() const noexcept { return m_message; }

private:
    std::string m_message;
};

// The readable form of a mangled type name; the name itself when it cannot be
// demangled.
std::string demangledTypeName(const std::string& mangledName);

// Where a failed argument sits among the script method's arguments.
struct ArgumentPlace {
    // 1-based; 0 when unknown.
    int position = 0;
    int count = 0;
};

// The script error for a failed conversion: "Error converting script
// argument of type " and the script type the method documents for the
// argument, then which argument (position and name) and which field of it
// held what, then " for function \"<method>\"". Without documentation the
// native type is named by a script word for it ("string", "Scene[]").
std::string conversionErrorMessage(
    std::string_view objectPath, std::string_view method, const ConversionException& failure, ArgumentPlace place);

} // namespace kelo::backend::detail
