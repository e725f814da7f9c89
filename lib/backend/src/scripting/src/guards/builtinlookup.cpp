/*
 * Walks prototype chains on the engine's internal objects, and keeps built-ins as properties of
 * the public QJSEngine, wrapped in QJSValue.
 */
#include "guards/builtinlookup.h"

#include <QJSEngine>
#include <QJSValue>
#include <QVariant>
#include <QtQml/private/qjsvalue_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>

namespace kelo::backend {

std::optional<QV4::PropertyAttributes> findProperty(
    const QV4::Object* object, QV4::PropertyKey key, QV4::Property* property)
{
    // The scope keeps the current object visible to the garbage collector during the walk.
    QV4::Scope scope(object->engine());
    QV4::ScopedObject current(scope, object);
    while (current) {
        // Checked before the property is read, since a proxy's traps are script code.
        if (current->vtable()->type == QV4::Managed::Type_ProxyObject) {
            return std::nullopt;
        }
        const QV4::PropertyAttributes attributes = current->getOwnProperty(key, property);
        if (!attributes.isEmpty()) {
            return attributes;
        }
        current = current->getPrototypeOf();
    }
    // Empty attributes mean the chain ended without the key, unlike std::nullopt, which leaves the
    // question open.
    return QV4::PropertyAttributes();
}

void keepBuiltin(QV4::ExecutionEngine* engine, const char* name, const QV4::Value& value)
{
    engine->jsEngine()->setProperty(name, QVariant::fromValue(QJSValue(engine, value.asReturnedValue())));
}

QV4::ReturnedValue keptBuiltin(QV4::ExecutionEngine* engine, const char* name)
{
    // An unset name yields an invalid QVariant, whose QJSValue is undefined.
    return QJSValuePrivate::convertedToValue(engine, engine->jsEngine()->property(name).value<QJSValue>());
}

} // namespace kelo::backend
