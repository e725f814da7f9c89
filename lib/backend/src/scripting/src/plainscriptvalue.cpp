#include "fromqvariant.h"
#include "scriptbytes.h"
#include "scriptengineconversion.h"

#include <kelo/scripting/conversionexception.h>

#include <QJSValue>

#include <private/qjsvalue_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4object_p.h>
#include <private/qv4objectiterator_p.h>
#include <private/qv4scopedvalue_p.h>

#include <cstddef>
#include <optional>
#include <unordered_set>
#include <utility>

namespace kelo::backend::detail {

namespace {

// The engine converts an ArrayBuffer to a byte array that shares the buffer's
// bytes, and a script writes into its buffer in place: what is kept of an
// argument must be a copy of its own, or a later write changes it.
QVariant ownBytes(QVariant value)
{
    if (value.userType() == QMetaType::QByteArray) {
        QByteArray bytes = value.toByteArray();
        value = QVariant(QByteArray(bytes.constData(), bytes.size()));
    }
    return value;
}

// The engine's conversion of a script value into a QVariant tree, walked here
// so that a typed array or DataView at any depth becomes the bytes it views
// (the engine makes a map of its elements, or of nothing). Everything else
// reads as the engine reads it: arrays as lists of their elements up to their
// length, other objects as maps of their enumerable own members, functions as
// nothing, a container already on the way down (a cycle) as an empty list or
// map, and every other value (dates, regular expressions, buffers, wrapped
// native values, primitives) by the engine's own conversion.
//
// A container opened deeper than maxConversionDepth is refused: the walk
// recurses once per level, and what it makes would have every later
// conversion (and its destruction) recurse as deeply. A getter or proxy may
// nest fresh containers without end, which no cycle check sees.
class PlainValue {
public:
    explicit PlainValue(QV4::ExecutionEngine& engine)
        : m_engine(engine)
    {
    }

    QVariant read(const QV4::Value& value)
    {
        if (std::optional<QByteArray> view = bytesOfView(value)) {
            return std::move(*view);
        }
        const QV4::Object* object = value.as<QV4::Object>();
        if (object == nullptr) {
            return ownBytes(m_engine.toVariant(value, -1, false));
        }
        // An ordinary object or an array is a container; any other object is
        // one only where the engine would convert it as such, which it tells
        // by answering it wrapped rather than converted.
        if (!object->isArrayObject() && object->vtable() != QV4::Object::staticVTable()) {
            QVariant own = m_engine.toVariant(value, -1, true);
            if (own.userType() != qMetaTypeId<QJSValue>()) {
                return ownBytes(std::move(own));
            }
        }
        return container(*object);
    }

private:
    QVariant container(const QV4::Object& object)
    {
        const bool array = object.isArrayObject();
        if (m_path.contains(object.d())) {
            return array ? QVariant(QVariantList()) : QVariant(QVariantMap());
        }
        if (object.as<QV4::FunctionObject>() != nullptr) {
            return QVariant();
        }
        if (m_path.size() >= static_cast<std::size_t>(maxConversionDepth)) {
            throw NestedTooDeep(maxConversionDepth);
        }
        // The container and each member stay where the collector sees them
        // while getters run.
        QV4::Scope scope(&m_engine);
        QV4::ScopedObject held(scope, object.asReturnedValue());
        QV4::ScopedValue member(scope);
        m_path.insert(held->d());
        QVariant result;
        if (array) {
            QVariantList list;
            const int length = static_cast<int>(held->getLength());
            for (int i = 0; i < length; ++i) {
                member = held->get(static_cast<uint>(i));
                list.append(read(member));
            }
            result = std::move(list);
        } else {
            QVariantMap map;
            QV4::ObjectIterator members(scope, held, QV4::ObjectIterator::EnumerableOnly);
            QV4::ScopedValue name(scope);
            for (;;) {
                name = members.nextPropertyNameAsString(member);
                if (name->isNull()) {
                    break;
                }
                map.insert(name->toQStringNoThrow(), read(member));
            }
            result = std::move(map);
        }
        m_path.erase(held->d());
        return result;
    }

    QV4::ExecutionEngine& m_engine;
    // The containers on the way down from the argument to the value read.
    std::unordered_set<const QV4::Heap::Object*> m_path;
};

} // namespace

QVariant plainScriptValue(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QJSValue>()) {
        return ownBytes(value);
    }
    const QJSValue script = value.value<QJSValue>();
    const QV4::Value* v4 = QJSValuePrivate::getValue(&script);
    QV4::ExecutionEngine* engine = QJSValuePrivate::engine(&script);
    if (v4 == nullptr || engine == nullptr || !v4->isObject()) {
        return ownBytes(script.toVariant());
    }
    return PlainValue(*engine).read(*v4);
}

} // namespace kelo::backend::detail
