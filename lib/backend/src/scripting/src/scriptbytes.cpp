#include "scriptbytes.h"

#include "fromqvariant.h"

#include <kelo/scripting/conversionexception.h>
#include <nkqtbase/qvariantinputarchive_stack.h>

#include <QJSValue>

#include <private/qjsvalue_p.h>
#include <private/qv4arraybuffer_p.h>
#include <private/qv4dataview_p.h>
#include <private/qv4typedarray_p.h>

#include <cstring>
#include <typeinfo>
#include <utility>

namespace kelo::backend::detail {

namespace {

std::optional<ViewedRange> rangeOf(const QV4::Heap::SharedArrayBuffer* buffer, quint64 offset, quint64 length)
{
    ViewedRange range;
    // A detached buffer holds nothing; a view never reaches past its buffer,
    // but a range that would is read as no bytes rather than beyond it.
    if (buffer == nullptr || buffer->data == nullptr || offset + length > static_cast<quint64>(buffer->data->size)) {
        return range;
    }
    // The buffer's own bytes, shared as the engine shares them with the
    // QByteArray it makes of an ArrayBuffer; bytes that cannot be shared are
    // copied.
    QTypedArrayData<char>* data = buffer->data;
    if (data->ref.ref()) {
        range.buffer = QByteArray(QByteArrayDataPtr { data });
    } else {
        range.buffer = QByteArray(data->data(), data->size);
    }
    range.offset = static_cast<int>(offset);
    range.length = static_cast<int>(length);
    return range;
}

} // namespace

std::optional<ViewedRange> viewedRange(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QJSValue>()) {
        return std::nullopt;
    }
    const QJSValue script = value.value<QJSValue>();
    const QV4::Value* v4 = QJSValuePrivate::getValue(&script);
    if (v4 == nullptr) {
        return std::nullopt;
    }
    return viewedRange(*v4);
}

std::optional<ViewedRange> viewedRange(const QV4::Value& value)
{
    if (const QV4::TypedArray* array = value.as<QV4::TypedArray>()) {
        const QV4::Heap::TypedArray* heap = array->d();
        return rangeOf(heap->buffer, heap->byteOffset, heap->byteLength);
    }
    // The DataView class exports no vtable to compare with; its class name
    // is its own.
    const QV4::Object* object = value.as<QV4::Object>();
    if (object != nullptr && std::strcmp(object->vtable()->className, "DataView") == 0) {
        const auto* heap = static_cast<const QV4::Heap::DataView*>(object->d());
        return rangeOf(heap->buffer, heap->byteOffset, heap->byteLength);
    }
    return std::nullopt;
}

std::optional<QByteArray> bytesOfView(const QV4::Value& value)
{
    const std::optional<ViewedRange> range = viewedRange(value);
    if (!range) {
        return std::nullopt;
    }
    // Copied: the view's buffer may change after the call.
    return QByteArray(range->buffer.constData() + range->offset, range->length);
}

std::optional<QByteArray> byteFormOf(const QVariant& value)
{
    if (const std::optional<ViewedRange> range = viewedRange(value)) {
        return range->buffer.mid(range->offset, range->length);
    }
    if (value.userType() == QMetaType::QString) {
        return value.toString().toUtf8();
    }
    if (value.userType() == QMetaType::QByteArray || value.userType() == QMetaType::Bool
        || nkqtbase::isNumberValue(value)) {
        return value.toByteArray();
    }
    // A value the engine hands over unconverted reads as its plain form: a
    // buffer its bytes, an object a map, which has none.
    if (value.userType() == qMetaTypeId<QJSValue>()) {
        const QVariant converted = plainScriptValue(value);
        if (converted.userType() != qMetaTypeId<QJSValue>()) {
            return byteFormOf(converted);
        }
    }
    return std::nullopt;
}

QByteArray bytesFromQVariant(const QVariant& value)
{
    return byteFormOf(value).value_or(QByteArray());
}

QByteArray requiredBytes(const QVariant& value)
{
    std::optional<QByteArray> bytes = byteFormOf(value);
    if (!bytes) {
        throw ConversionException(typeid(QByteArray), &value, {}, nkqtbase::valueKindName(plainScriptValue(value)));
    }
    return std::move(*bytes);
}

} // namespace kelo::backend::detail
