#pragma once
// Looks made by the guards of built-ins without running a script's code: a
// property along a prototype chain, and built-in objects kept when the
// guards are installed, before a script can replace them.

#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4object_p.h>
#include <QtQml/private/qv4property_p.h>

#include <optional>

namespace kelo::backend {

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

} // namespace kelo::backend
