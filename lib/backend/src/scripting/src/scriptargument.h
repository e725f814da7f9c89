#pragma once
// Reads a script method's argument as the native type the object's table
// declares for it, so that what a body reads and what the help says it
// takes are one declaration.

#include "apireadonlyvector.h"
#include "fromqvariant.h"
#include "scriptmethods.h"

#include <kelo/scripting/apireferencer.h>

#include <QVariant>

#include <cstddef>
#include <vector>

namespace kelo::backend {

// Argument I of Object's method Name; referencer resolves object references.
template <class Object, ScriptMethodName Name, std::size_t I>
ScriptArgument<Object, Name, I> readScriptArgument(ApiReferencer* referencer, const QVariant& value)
{
    return detail::fromQVariant<ScriptArgument<Object, Name, I>>(referencer, value);
}

template <class Object, ScriptMethodName Name, std::size_t I>
ScriptArgument<Object, Name, I> readScriptArgument(const QVariant& value)
{
    return detail::fromQVariant<ScriptArgument<Object, Name, I>>(value);
}

// The elements of a read-only list argument, in a vector the body may change.
template <class T> std::vector<T> elementsOf(const ApiReadonlyVector<T>& list)
{
    return std::vector<T>(list.begin(), list.end());
}

} // namespace kelo::backend
