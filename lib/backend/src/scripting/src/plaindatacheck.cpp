#include "plaindatacheck.h"

#include <QJSEngine>
#include <QVarLengthArray>

#include <private/qjsvalue_p.h>
#include <private/qv4arraydata_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4object_p.h>
#include <private/qv4scopedvalue_p.h>

#include <limits>
#include <memory>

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

// The walk of plain data: the objects on its path, one slot per level, held
// where the collector sees them (the walk allocates nothing the collector
// manages, but the slots keep it so), and the key of toJSON. The slots are taken from the scope a block at a time, as
// the path grows: most data is shallow, and a slot taken is a slot cleared.
class PlainWalk {
public:
    PlainWalk(QV4::Scope& scope, int maxDepth)
        : m_scope(scope)
        , property(scope)
        , toJson(QV4::ScopedString(scope, scope.engine->newIdentifier(QStringLiteral("toJSON")))->toPropertyKey())
        , maxDepth(maxDepth)
    {
    }

    // The slot of the path's level `level`, taken with those before it.
    QV4::Value& slot(int level)
    {
        while (level >= static_cast<int>(m_blocks.size()) * blockSlots) {
            m_blocks.append(m_scope.alloc(blockSlots));
        }
        return m_blocks[level / blockSlots][level % blockSlots];
    }

private:
    static constexpr int blockSlots = 32;
    QV4::Scope& m_scope;
    QVarLengthArray<QV4::Value*, 8> m_blocks;

public:
    QV4::ScopedProperty property;
    QV4::PropertyKey toJson;
    int maxDepth;
};

// The values of `root`, itself counted, where it is plain data nested at
// most maxDepth - 1 levels; the count stops past `most`. Where `checked`,
// -1 where it is no such data or the run was interrupted during the walk;
// else `root` is known to be.
//
// The containers of plain data are ordinary objects, arrays and functions,
// whose own keys the engine lists with the iterator of its ordinary objects:
// the walk keeps one of them by value for each level of its path.
qint64 plainValues(QV4::ExecutionEngine* v4, const QV4::Value& root, PlainWalk& walk, qint64 most, bool checked)
{
    if (!root.isObject()) {
        return 1;
    }
    QVarLengthArray<QV4::ObjectOwnPropertyKeyIterator, 16> members;
    const int maxDepth = walk.maxDepth;
    // Takes `member` onto the path; false when the built-in would do more
    // than read stored data, or the path would grow beyond the limit.
    const auto enter = [&](const QV4::Value& member) {
        const QV4::Object* object = member.as<QV4::Object>();
        if (object->as<QV4::FunctionObject>() != nullptr) {
            // Left out by the built-in, unless it has a toJSON to call.
            return !checked || isPlainContainer(*object, walk.toJson);
        }
        if (static_cast<int>(members.size()) + 1 >= maxDepth) {
            return !checked;
        }
        if (checked && !isPlainContainer(*object, walk.toJson)) {
            return false;
        }
        if (checked && object->isArrayObject()) {
            // A hole is read through the prototypes: not stored data.
            qint64 stored = 0;
            QV4::ObjectOwnPropertyKeyIterator indices;
            for (QV4::PropertyKey key = indices.next(object); key.isArrayIndex(); key = indices.next(object)) {
                ++stored;
            }
            if (stored != object->getLength()) {
                return false;
            }
        }
        walk.slot(members.size()) = member;
        members.append(QV4::ObjectOwnPropertyKeyIterator());
        return true;
    };
    if (!enter(root)) {
        return -1;
    }
    qint64 values = 1;
    // Data that repeats an object holds more values than its memory shows:
    // the walk ends once the run is interrupted (the guard then looks, and
    // stops too).
    unsigned steps = 0;
    while (!members.empty() && values <= most) {
        if (checked && ++steps % 4096 == 0 && v4->isInterrupted.loadAcquire()) {
            return -1;
        }
        const QV4::Object* object = walk.slot(members.size() - 1).as<QV4::Object>();
        QV4::PropertyAttributes attributes;
        const QV4::PropertyKey key = members.back().next(object, walk.property, &attributes);
        if (!key.isValid()) {
            members.removeLast();
            continue;
        }
        // Symbols and hidden members are not serialised.
        if ((!key.isArrayIndex() && !key.isString()) || !attributes.isEnumerable()) {
            continue;
        }
        if (checked && attributes.isAccessor()) {
            return -1;
        }
        ++values;
        if (walk.property->value.isObject() && !enter(walk.property->value)) {
            return -1;
        }
    }
    return values;
}

QV4::ReturnedValue jsonPieceEnd(
    const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    if (argc < 5) {
        return QV4::Encode::undefined();
    }
    const QV4::Object* container = argv[0].as<QV4::Object>();
    const QV4::Object* keys = argv[1].as<QV4::Object>();
    if (container == nullptr) {
        return QV4::Encode::undefined();
    }
    QV4::ExecutionEngine* v4 = function->engine();
    QV4::Scope scope(v4);
    const qint64 count = keys != nullptr ? keys->getLength() : container->getLength();
    const qint64 most = static_cast<qint64>(argv[3].toNumber());
    const int maxDepth = argv[4].toInt32();
    QV4::ScopedValue member(scope);
    QV4::ScopedString key(scope);
    if (maxDepth < 1) {
        return QV4::Encode::undefined();
    }
    PlainWalk walk(scope, maxDepth);
    qint64 end = static_cast<qint64>(argv[2].toNumber());
    // The elements of an array stored in order, read as they are.
    const QV4::Heap::ArrayData* elements
        = keys == nullptr && container->isArrayObject() ? container->arrayData() : nullptr;
    const QV4::Heap::SimpleArrayData* stored = elements != nullptr && elements->type == QV4::Heap::ArrayData::Simple
            && elements->attrs == nullptr && elements->values.size >= count
        ? static_cast<const QV4::Heap::SimpleArrayData*>(elements)
        : nullptr;
    qint64 total = 0;
    while (end < count) {
        if (stored != nullptr) {
            member = stored->data(static_cast<uint>(end));
        } else if (keys != nullptr) {
            key = keys->get(static_cast<uint>(end));
            member = key ? container->get(key) : QV4::Encode::undefined();
        } else {
            member = container->get(static_cast<uint>(end));
        }
        total += member->isObject() ? plainValues(v4, member, walk, most - total, false) : 1;
        if (total > most) {
            break;
        }
        ++end;
    }
    return QV4::Encode(static_cast<double>(end));
}

QV4::ReturnedValue jsonPlainValues(
    const QV4::FunctionObject* function, const QV4::Value*, const QV4::Value* argv, int argc)
{
    if (argc < 2) {
        return QV4::Encode(-1);
    }
    const int maxDepth = argv[1].toInt32();
    if (maxDepth < 1) {
        return QV4::Encode(-1);
    }
    QV4::ExecutionEngine* v4 = function->engine();
    QV4::Scope scope(v4);
    PlainWalk walk(scope, maxDepth);
    return QV4::Encode(static_cast<double>(plainValues(v4, argv[0], walk, std::numeric_limits<qint64>::max(), true)));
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

QJSValue jsonPieceEndFunction(QJSEngine& engine)
{
    return builtinFunction(engine, QStringLiteral("pieceEnd"), &jsonPieceEnd);
}

QJSValue jsonPlainValuesFunction(QJSEngine& engine)
{
    return builtinFunction(engine, QStringLiteral("plainValues"), &jsonPlainValues);
}

} // namespace kelo::backend
