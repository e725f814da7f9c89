#pragma once
// The text a signature gives a native argument type: "number", "string",
// "readonly Readonly<Segment>[]", "((Segment)[])[]", "Polygon|Assembly".
// Chosen at compile time by the type: a type that scripts have no name for
// does not build. Records are named by KELO_SCRIPT_TYPE_NAME.

#include "apireadonlyvector.h"
#include "apivariant.h"
#include "scriptmethods.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kelo::backend {

template <class T, class = void> struct ScriptTypeText;

// The type text of one parameter value type.
template <class T> std::string parameterTypeText()
{
    return ScriptTypeText<T>::text();
}

template <class T> std::string scriptTypeText()
{
    return parameterTypeText<T>();
}

template <class T> struct ScriptTypeText<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static std::string text() { return "number"; }
};

template <> struct ScriptTypeText<bool> {
    static std::string text() { return "boolean"; }
};

template <> struct ScriptTypeText<QString> {
    static std::string text() { return "string"; }
};

template <> struct ScriptTypeText<QByteArray> {
    static std::string text() { return "ArrayBuffer"; }
};

// A list the method only reads.
template <class T> struct ScriptTypeText<ApiReadonlyVector<T>> {
    static std::string text()
    {
        // Appended piece by piece, as in the alternatives below.
        std::string text = "readonly Readonly<";
        text += scriptTypeText<T>();
        text += ">[]";
        return text;
    }
};

// A plain list; the parentheses keep a union or a list inside unambiguous.
template <class T> struct ScriptTypeText<std::vector<T>> {
    static std::string text() { return '(' + scriptTypeText<T>() + ")[]"; }
};

// The alternatives one after the other, without blanks.
template <class... Ts> struct ScriptTypeText<ApiVariant<Ts...>> {
    static std::string text()
    {
        // Appended piece by piece: GCC 12 warns falsely of an overflow
        // (-Wstringop-overflow) where a literal is put before a temporary string.
        std::string joined;
        const auto append = [&joined](const std::string& alternative) {
            if (!joined.empty()) {
                joined += '|';
            }
            joined += alternative;
        };
        (append(scriptTypeText<Ts>()), ...);
        return joined;
    }
};

// A signature does not mark an argument that may be left out.
template <class T> struct ScriptTypeText<std::optional<T>> {
    static std::string text() { return scriptTypeText<T>(); }
};

template <ScriptMethodName Text> struct ScriptTypeText<WrittenScriptType<Text>> {
    static std::string text() { return std::string(Text.view()); }
};

} // namespace kelo::backend

// Names a native record by the script type it stands for; at namespace scope.
#define KELO_SCRIPT_TYPE_NAME(TYPE, NAME)                                                                              \
    template <> struct kelo::backend::ScriptTypeText<TYPE> {                                                           \
        static std::string text() { return NAME; }                                                                     \
    }
