#pragma once
// Script values read as raw bytes: the bytes of an ArrayBuffer as they are,
// the bytes a typed array or DataView views (its byteLength bytes from its
// byteOffset into its buffer), the UTF-8 bytes of a text, the text of a
// number or a boolean; undefined, null, other objects and arrays have no
// byte form.

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace QV4 {
struct Value;
} // namespace QV4

namespace kelo::backend::detail {

// For use within the call: a view's bytes are those of its buffer, without
// a copy where the view spans the whole buffer, as an ArrayBuffer's are.
// No value for a value without a byte form.
std::optional<QByteArray> byteFormOf(const QVariant& value);

// As byteFormOf, with no bytes for a value without a byte form.
QByteArray bytesFromQVariant(const QVariant& value);

// The bytes of an argument that must have a byte form, as byteFormOf reads
// them; a value without one is a ConversionException for QByteArray naming
// what the value is.
QByteArray requiredBytes(const QVariant& value);

// Where a typed array's or DataView's bytes lie: the whole of its buffer's
// bytes, shared with the engine as an ArrayBuffer's are (not copied), and the
// range of them the view sees (none of a detached buffer). The bytes stay
// while this lives, whatever the engine collects, but a script that runs
// meanwhile may change them: for use within a call, where no script runs.
struct ViewedRange {
    QByteArray buffer;
    int offset = 0;
    int length = 0;

    // The view's bytes in place: valid while `buffer` lives.
    QByteArray inPlace() const { return QByteArray::fromRawData(buffer.constData() + offset, length); }
};

// No value for anything but a typed array or DataView. The engine's own
// record of the view is read: no script runs, so a script that replaced the
// views' getters changes nothing.
std::optional<ViewedRange> viewedRange(const QVariant& value);
std::optional<ViewedRange> viewedRange(const QV4::Value& value);

// The bytes of a typed array or DataView, copied: they stay as they were
// whatever the script does with the view afterwards.
std::optional<QByteArray> bytesOfView(const QV4::Value& value);

} // namespace kelo::backend::detail
