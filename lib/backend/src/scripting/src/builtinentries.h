#pragma once
// The call entries of the script engine's own built-in functions, replaced by
// guards that check a call before they hand it to the built-in's own code.
// The function stays the engine's object (its name, length and native
// source), so that every road to it (a call by any name, `call`, `apply`,
// Reflect, bind, a proxy) goes through the guard, and no object a script can
// reach stands between the check and the built-in.

#include <QString>
#include <QtQml/private/qv4functionobject_p.h>

#include <atomic>
#include <optional>

namespace kelo::backend {

// A built-in's own call entry: the same in every engine, kept by the first
// engine that replaces it.
using BuiltinEntry = std::atomic<QV4::VTable::Call>;

// Replaces the call entry of holder[name], a built-in function, by guard and
// keeps the built-in's own in original. False, logged, where holder[name] is
// no built-in function.
bool guardBuiltin(QV4::ExecutionEngine* engine, const QV4::Object& holder, QV4::StringOrSymbol* name,
    QV4::VTable::Call guard, BuiltinEntry& original);
bool guardBuiltin(QV4::ExecutionEngine* engine, const QV4::Object& holder, const QString& name, QV4::VTable::Call guard,
    BuiltinEntry& original);

// The attributes of key on object or the first object of its prototype
// chain that has it, its value or accessors in property, found without
// running script: nothing where a proxy is on the way, no attributes where
// no object has the key.
std::optional<QV4::PropertyAttributes> findProperty(
    const QV4::Object* object, QV4::PropertyKey key, QV4::Property* property);

// A built-in object kept with the public engine when the guards are
// installed, before a script can replace it, under a name of the guards'.
void keepBuiltin(QV4::ExecutionEngine* engine, const char* name, const QV4::Value& value);
// The object kept under name; undefined where none is.
QV4::ReturnedValue keptBuiltin(QV4::ExecutionEngine* engine, const char* name);

// Calls the built-in's own code.
inline QV4::ReturnedValue callBuiltin(const BuiltinEntry& original, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    return original.load(std::memory_order_relaxed)(function, thisObject, argv, argc);
}

} // namespace kelo::backend
