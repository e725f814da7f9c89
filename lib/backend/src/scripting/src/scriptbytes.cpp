#include "scriptbytes.h"

#include <QJSValue>

#include <private/qjsvalue_p.h>
#include <private/qv4arraybuffer_p.h>
#include <private/qv4dataview_p.h>
#include <private/qv4typedarray_p.h>

#include <cstring>

namespace kelo::backend::detail {

namespace {

QByteArray viewedBytes(const QV4::Heap::SharedArrayBuffer* buffer, quint64 offset, quint64 length)
{
    // A detached buffer holds nothing; a view never reaches past its buffer,
    // but a range that would is read as no bytes rather than beyond it.
    if (buffer == nullptr || buffer->data == nullptr || offset + length > static_cast<quint64>(buffer->data->size)) {
        return {};
    }
    return QByteArray(buffer->data->data() + offset, static_cast<int>(length));
}

} // namespace

std::optional<QByteArray> bytesOfView(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<QJSValue>()) {
        return std::nullopt;
    }
    const QJSValue script = value.value<QJSValue>();
    const QV4::Value* v4 = QJSValuePrivate::getValue(&script);
    if (v4 == nullptr) {
        return std::nullopt;
    }
    return bytesOfView(*v4);
}

std::optional<QByteArray> bytesOfView(const QV4::Value& value)
{
    if (const QV4::TypedArray* array = value.as<QV4::TypedArray>()) {
        const QV4::Heap::TypedArray* heap = array->d();
        return viewedBytes(heap->buffer, heap->byteOffset, heap->byteLength);
    }
    // The DataView class exports no vtable to compare with; its class name
    // is its own.
    const QV4::Object* object = value.as<QV4::Object>();
    if (object != nullptr && std::strcmp(object->vtable()->className, "DataView") == 0) {
        const auto* heap = static_cast<const QV4::Heap::DataView*>(object->d());
        return viewedBytes(heap->buffer, heap->byteOffset, heap->byteLength);
    }
    return std::nullopt;
}

QByteArray bytesFromQVariant(const QVariant& value)
{
    if (std::optional<QByteArray> view = bytesOfView(value)) {
        return std::move(*view);
    }
    if (!value.isValid() || value.userType() == qMetaTypeId<QJSValue>() || value.userType() == QMetaType::QVariantMap
        || value.userType() == QMetaType::QVariantList) {
        return {};
    }
    if (value.userType() == QMetaType::QString) {
        return value.toString().toUtf8();
    }
    return value.toByteArray();
}

} // namespace kelo::backend::detail
