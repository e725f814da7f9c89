#pragma once
// The native argument types of a script object's methods, declared once per
// object: every method takes its script values as QVariant, and this table
// says which native type each argument is read as. The bodies read through
// it and the help takes its type texts from it, so the two cannot differ.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace kelo::backend {

// A method name usable as a template argument.
template <std::size_t N> struct ScriptMethodName {
    // NOLINTNEXTLINE(google-explicit-constructor): written as a plain literal
    constexpr ScriptMethodName(const char (&text)[N]) { std::copy_n(text, N, value); }

    constexpr std::string_view view() const { return std::string_view(value, N - 1); }

    char value[N] {};
};

// One method: its name and the native types of its arguments, in order.
template <ScriptMethodName Name, class... Arguments> struct ScriptMethod {
    static constexpr std::string_view name = Name.view();
    using ArgumentTypes = std::tuple<Arguments...>;
    static constexpr std::size_t argumentCount = sizeof...(Arguments);
};

// All methods of one object, in the order it declares them.
template <class... Methods> struct ScriptMethodList {
    using MethodTypes = std::tuple<Methods...>;
    static constexpr std::size_t methodCount = sizeof...(Methods);

    // The index of the method called name; methodCount when there is none.
    static constexpr std::size_t indexOf(std::string_view name)
    {
        constexpr std::string_view names[] = { Methods::name..., std::string_view() };
        std::size_t i = 0;
        while (i < methodCount && names[i] != name) {
            ++i;
        }
        return i;
    }
};

// The table of Object: its member ScriptMethods, or a specialisation where
// the object's header is public and the argument types are not.
template <class Object, class = void> struct ScriptMethodsOf {
};

template <class Object> struct ScriptMethodsOf<Object, std::void_t<typename Object::ScriptMethods>> {
    using type = typename Object::ScriptMethods;
};

template <class Object> using ScriptMethodTable = typename ScriptMethodsOf<Object>::type;

// The native type of argument I of Object's method Name; a name or place the
// table does not hold does not build.
template <class Object, ScriptMethodName Name, std::size_t I> struct ScriptArgumentOf {
    static constexpr std::size_t method = ScriptMethodTable<Object>::indexOf(Name.view());
    static_assert(method < ScriptMethodTable<Object>::methodCount, "the method is not in the object's table");
    using Method = std::tuple_element_t<method, typename ScriptMethodTable<Object>::MethodTypes>;
    static_assert(I < Method::argumentCount, "the method has no such argument");
    using type = std::tuple_element_t<I, typename Method::ArgumentTypes>;
};

template <class Object, ScriptMethodName Name, std::size_t I>
using ScriptArgument = typename ScriptArgumentOf<Object, Name, I>::type;

} // namespace kelo::backend

namespace kelo::backend {

// An argument that no native type stands for: the method reads it by hand,
// and the help writes the text given here.
template <ScriptMethodName Text> struct WrittenScriptType {
};

} // namespace kelo::backend
