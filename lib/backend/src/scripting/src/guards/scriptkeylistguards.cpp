#include "guards/scriptkeylistguards.h"

#include "guards/builtinwalk.h"
#include "guards/scriptstackguards.h"

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4arraydata_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4objectiterator_p.h>
#include <QtQml/private/qv4objectproto_p.h>
#include <QtQml/private/qv4scopedvalue_p.h>
#include <QtQml/private/qv4string_p.h>
#include <QtQml/private/qv4stringobject_p.h>
#include <QtQml/private/qv4typedarray_p.h>

namespace kelo::backend {

namespace {

// An object of at most this many own properties is listed by the engine: a
// fraction of a second whatever it makes of each.
constexpr qint64 quickKeys = qint64(1) << 16;

// Whether the object has few own properties: its named ones, its elements
// and the characters of its text counted as the engine keeps them. A proxy's
// keys are its trap's answer, which the engine asks for; an object of any
// other kind of its own is listed here.
bool fewKeys(const QV4::Object* object)
{
    const QV4::VTable* kind = object->vtable();
    if (kind->type == QV4::Managed::Type_ProxyObject) {
        return true;
    }
    const bool plainKind = kind->ownPropertyKeys == QV4::Object::staticVTable()->ownPropertyKeys
        || object->isArrayObject() || object->isStringObject() || object->as<QV4::TypedArray>();
    if (!plainKind) {
        return false;
    }
    qint64 keys = object->internalClass()->size;
    if (const QV4::Heap::ArrayData* elements = object->d()->arrayData) {
        keys += elements->length();
    }
    if (object->isStringObject()) {
        keys += static_cast<const QV4::Heap::StringObject*>(object->d())->string->length();
    }
    if (const QV4::TypedArray* typed = object->as<QV4::TypedArray>()) {
        keys += typed->length();
    }
    return keys <= quickKeys;
}

enum class KeyList { keys, values, entries, names, descriptors, ownKeys };

// The list of the built-in `kind` of the object, made as the engine makes it
// with the same walk of its keys; undefined once the run is interrupted.
template <KeyList kind> QV4::ReturnedValue listKeys(QV4::ExecutionEngine* engine, QV4::Object* object)
{
    QV4::Scope scope(engine);
    BuiltinWalk walk(engine);
    if (kind == KeyList::descriptors) {
        QV4::ScopedObject descriptors(scope, engine->newObject());
        QV4::ObjectIterator it(scope, object, QV4::ObjectIterator::WithSymbols);
        QV4::ScopedProperty property(scope);
        QV4::PropertyAttributes attributes;
        QV4::ScopedPropertyKey key(scope);
        QV4::ScopedObject entry(scope);
        for (;;) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            key = it.next(property, &attributes);
            if (!key->isValid()) {
                return descriptors.asReturnedValue();
            }
            entry = QV4::ObjectPrototype::fromPropertyDescriptor(engine, property, attributes);
            descriptors->put(key, entry);
        }
    }
    QV4::ScopedArrayObject list(scope, engine->newArrayObject());
    const uint flags = kind == KeyList::ownKeys ? QV4::ObjectIterator::WithSymbols
        : kind == KeyList::names                ? QV4::ObjectIterator::NoFlags
                                                : QV4::ObjectIterator::EnumerableOnly;
    QV4::ObjectIterator it(scope, object, flags);
    QV4::ScopedValue name(scope);
    QV4::ScopedValue value(scope);
    QV4::ScopedPropertyKey key(scope);
    QV4::ScopedProperty property(scope);
    QV4::PropertyAttributes attributes;
    QV4::ScopedArrayObject entry(scope);
    for (;;) {
        if (walk.stopped()) {
            return QV4::Encode::undefined();
        }
        switch (kind) {
        case KeyList::keys:
            // The engine reads each value too (a getter runs).
            name = it.nextPropertyNameAsString(value);
            break;
        case KeyList::values:
            key = it.next(property, &attributes);
            if (key->isValid()) {
                value = object->getValue(property->value, attributes);
            }
            break;
        case KeyList::entries:
        case KeyList::names:
            name = it.nextPropertyNameAsString();
            break;
        case KeyList::ownKeys:
            key = it.next();
            if (key->isValid()) {
                // The key as a text or symbol, an index as its number's text.
                name = key->isArrayIndex() ? QV4::Value::fromUInt32(key->asArrayIndex()).toString(engine)
                                           : key->asStringOrSymbol();
            }
            break;
        case KeyList::descriptors:
            break;
        }
        const bool done = kind == KeyList::values || kind == KeyList::ownKeys ? !key->isValid() : name->isNull();
        if (done) {
            break;
        }
        switch (kind) {
        case KeyList::values:
            list->push_back(value);
            break;
        case KeyList::entries:
            entry = engine->newArrayObject();
            entry->push_back(name);
            list->push_back(entry);
            break;
        case KeyList::names:
            if (!name->isSymbol()) {
                list->push_back(name);
            }
            break;
        default:
            list->push_back(name);
            break;
        }
    }
    if (kind == KeyList::entries) {
        // The values are read once every key is listed, as the engine reads
        // them: a getter may change the object.
        const uint length = list->getLength();
        QV4::ScopedString text(scope);
        for (uint i = 0; i < length; ++i) {
            if (walk.stopped()) {
                return QV4::Encode::undefined();
            }
            entry = list->get(QV4::PropertyKey::fromArrayIndex(i));
            text = entry->get(QV4::PropertyKey::fromArrayIndex(0));
            value = object->get(text->toPropertyKey());
            if (engine->hasException) {
                return QV4::Encode::undefined();
            }
            entry->push_back(value);
        }
    }
    return list.asReturnedValue();
}

template <KeyList kind>
QV4::ReturnedValue guardedKeyList(QV4::VTable::Call builtin, const QV4::FunctionObject* function,
    const QV4::Value* thisObject, const QV4::Value* argv, int argc)
{
    QV4::ExecutionEngine* engine = function->engine();
    if (runStopping(engine)) {
        return QV4::Encode::undefined();
    }
    // Reflect.ownKeys takes an object only; the others convert a text to
    // one, and throw on nothing, null and undefined.
    if (argc < 1 || (kind == KeyList::ownKeys ? !argv[0].isObject() : argv[0].isNullOrUndefined())) {
        return builtin(function, thisObject, argv, argc);
    }
    QV4::Scope scope(engine);
    QV4::ScopedObject object(scope, argv[0].toObject(engine));
    if (engine->hasException) {
        return QV4::Encode::undefined();
    }
    if (fewKeys(object)) {
        return builtin(function, thisObject, argv, argc);
    }
    return listKeys<kind>(engine, object);
}

} // namespace

void installKeyListGuards(QJSEngine& engine)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    const QV4::Object& object = *v4->objectCtor();
    guardBuiltin(*v4, object, QStringLiteral("keys"), guardedKeyList<KeyList::keys>);
    guardBuiltin(*v4, object, QStringLiteral("values"), guardedKeyList<KeyList::values>);
    guardBuiltin(*v4, object, QStringLiteral("entries"), guardedKeyList<KeyList::entries>);
    guardBuiltin(*v4, object, QStringLiteral("getOwnPropertyNames"), guardedKeyList<KeyList::names>);
    guardBuiltin(*v4, object, QStringLiteral("getOwnPropertyDescriptors"), guardedKeyList<KeyList::descriptors>);
    QV4::Scope scope(v4);
    QV4::ScopedString name(scope, v4->newString(QStringLiteral("Reflect")));
    QV4::ScopedObject reflect(scope, v4->globalObject->get(name));
    if (reflect) {
        guardBuiltin(*v4, *reflect.getPointer(), QStringLiteral("ownKeys"), guardedKeyList<KeyList::ownKeys>);
    }
}

} // namespace kelo::backend
