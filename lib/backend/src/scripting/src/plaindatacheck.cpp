#include "plaindatacheck.h"

#include <QJSEngine>

#include <private/qjsvalue_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4object_p.h>
#include <private/qv4scopedvalue_p.h>

#include <memory>
#include <vector>

namespace kelo::backend {

namespace {

bool isOrdinaryObject(const QV4::Object& object)
{
    return object.vtable() == QV4::Object::staticVTable();
}

// A function object that is no proxy: its members are stored data.
bool isOrdinaryFunction(const QV4::Object& object)
{
    return object.vtable()->type == QV4::Managed::Type_FunctionObject;
}

// An object whose members JSON.stringify reads as they are stored: an
// ordinary object, array or function whose prototypes are such objects and
// which has no toJSON of its own or by its prototypes. Looking a member up on
// anything else (a proxy, a wrapped native object) could run script.
bool isPlainContainer(const QV4::Object& object, QV4::PropertyKey toJson)
{
    for (QV4::Heap::Object* heap = object.d(); heap != nullptr; heap = heap->prototype()) {
        const QV4::Value value = QV4::Value::fromHeapObject(heap);
        const QV4::Object* link = value.as<QV4::Object>();
        if (link == nullptr || !(isOrdinaryObject(*link) || link->isArrayObject() || isOrdinaryFunction(*link))) {
            return false;
        }
        if (link->getOwnProperty(toJson) != QV4::Attr_Invalid) {
            return false;
        }
    }
    return true;
}

QV4::ReturnedValue jsonKind(const QV4::FunctionObject*, const QV4::Value*, const QV4::Value* argv, int argc)
{
    const QV4::Managed* managed = argc > 0 ? argv[0].as<QV4::Managed>() : nullptr;
    if (managed == nullptr) {
        return QV4::Encode(0);
    }
    switch (managed->vtable()->type) {
    case QV4::Managed::Type_NumberObject:
        return QV4::Encode(1);
    case QV4::Managed::Type_StringObject:
        return QV4::Encode(2);
    case QV4::Managed::Type_BooleanObject:
        return QV4::Encode(3);
    case QV4::Managed::Type_ArrayObject:
    case QV4::Managed::Type_QmlSequence:
        return QV4::Encode(4);
    case QV4::Managed::Type_ProxyObject:
        return QV4::Encode(5);
    default:
        return QV4::Encode(0);
    }
}

// The enumerable own string keys of an ordinary object, in their order, read
// from the object's layout; undefined for any other object, whose keys may
// take script to list.
QV4::ReturnedValue jsonKeys(const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    const QV4::Object* object = argc > 0 ? argv[0].as<QV4::Object>() : nullptr;
    if (object == nullptr || !isOrdinaryObject(*object)) {
        return QV4::Encode::undefined();
    }
    QV4::ExecutionEngine* v4 = function->engine();
    QV4::Scope scope(v4);
    QV4::ScopedArrayObject keys(scope, v4->newArrayObject());
    QV4::ScopedValue name(scope);
    std::unique_ptr<QV4::OwnPropertyKeyIterator> members(object->ownPropertyKeys(scope.alloc(1)));
    for (;;) {
        QV4::PropertyAttributes attributes;
        const QV4::PropertyKey key = members->next(object, nullptr, &attributes);
        if (!key.isValid()) {
            break;
        }
        if (!attributes.isEnumerable()) {
            continue;
        }
        if (key.isArrayIndex()) {
            name = v4->newString(QString::number(key.asArrayIndex()));
        } else if (key.isString()) {
            name = QV4::Value::fromHeapObject(key.asStringOrSymbol());
        } else {
            continue;
        }
        keys->push_back(name);
    }
    return keys.asReturnedValue();
}

QJSValue builtinFunction(QJSEngine& engine, const QString& name, QV4::VTable::Call code)
{
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedString functionName(scope, v4->newString(name));
    QV4::ScopedFunctionObject function(scope, QV4::FunctionObject::createBuiltinFunction(v4, functionName, code, 1));
    QJSValue value;
    QJSValuePrivate::setValue(&value, v4, function->asReturnedValue());
    return value;
}

} // namespace

QJSValue jsonKindFunction(QJSEngine& engine)
{
    return builtinFunction(engine, QStringLiteral("kind"), &jsonKind);
}

QJSValue jsonKeysFunction(QJSEngine& engine)
{
    return builtinFunction(engine, QStringLiteral("keys"), &jsonKeys);
}

bool isShallowPlainData(QJSEngine& engine, const QJSValue& value, int maxDepth)
{
    const QV4::Value* root = QJSValuePrivate::getValue(&value);
    if (root == nullptr || maxDepth < 1) {
        return false;
    }
    if (!root->isObject()) {
        return true;
    }
    QV4::ExecutionEngine* v4 = engine.handle();
    QV4::Scope scope(v4);
    QV4::ScopedString toJsonName(scope, v4->newString(QStringLiteral("toJSON")));
    const QV4::PropertyKey toJson = toJsonName->toPropertyKey();
    // The objects on the path, one slot per level, held where the collector
    // sees them (the walk allocates nothing the collector manages, but the
    // slots keep it so). The last slot is the iterators' scratch value.
    QV4::Value* path = scope.alloc(maxDepth + 1);
    std::vector<std::unique_ptr<QV4::OwnPropertyKeyIterator>> members;
    members.reserve(64);
    QV4::ScopedProperty property(scope);

    // Takes `member` onto the path; false when the built-in would do more
    // than read stored data, or the path would grow beyond the limit.
    const auto enter = [&](const QV4::Value& member) {
        const QV4::Object* object = member.as<QV4::Object>();
        if (object->as<QV4::FunctionObject>() != nullptr) {
            // Left out by the built-in, unless it has a toJSON to call.
            return isPlainContainer(*object, toJson);
        }
        if (static_cast<int>(members.size()) + 1 >= maxDepth || !isPlainContainer(*object, toJson)) {
            return false;
        }
        if (object->isArrayObject()) {
            // A hole is read through the prototypes: not stored data.
            qint64 stored = 0;
            std::unique_ptr<QV4::OwnPropertyKeyIterator> indices(object->ownPropertyKeys(&path[maxDepth]));
            for (QV4::PropertyKey key = indices->next(object); key.isArrayIndex(); key = indices->next(object)) {
                ++stored;
            }
            if (stored != object->getLength()) {
                return false;
            }
        }
        path[members.size()] = member;
        members.emplace_back(object->ownPropertyKeys(&path[maxDepth]));
        return true;
    };
    if (!enter(*root)) {
        return false;
    }
    while (!members.empty()) {
        const QV4::Object* object = path[members.size() - 1].as<QV4::Object>();
        QV4::PropertyAttributes attributes;
        const QV4::PropertyKey key = members.back()->next(object, property, &attributes);
        if (!key.isValid()) {
            members.pop_back();
            continue;
        }
        // Symbols and hidden members are not serialised.
        if ((!key.isArrayIndex() && !key.isString()) || !attributes.isEnumerable()) {
            continue;
        }
        if (attributes.isAccessor()) {
            return false;
        }
        if (property->value.isObject() && !enter(property->value)) {
            return false;
        }
    }
    return true;
}

PlainDataCheck::PlainDataCheck(QJSEngine& engine, int maxDepth)
    : QObject(&engine)
    , m_engine(engine)
    , m_maxDepth(maxDepth)
{
}

bool PlainDataCheck::isShallowPlainData(const QJSValue& value) const
{
    return kelo::backend::isShallowPlainData(m_engine, value, m_maxDepth);
}

} // namespace kelo::backend
