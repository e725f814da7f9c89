#pragma once
// Script values read as raw bytes: the bytes of an ArrayBuffer as they are,
// the bytes a typed array or DataView views (its byteLength bytes from its
// byteOffset into its buffer), the UTF-8 bytes of a text, the plain byte form
// of any other plain value (a number or a boolean gives its text); undefined,
// other objects and arrays give no bytes.

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace QV4 {
struct Value;
} // namespace QV4

namespace kelo::backend::detail {

QByteArray bytesFromQVariant(const QVariant& value);

// The bytes of a typed array or DataView; no value for anything else. The
// engine's own record of the view is read: no script runs, so a script that
// replaced the views' getters changes nothing.
std::optional<QByteArray> bytesOfView(const QVariant& value);
std::optional<QByteArray> bytesOfView(const QV4::Value& value);

} // namespace kelo::backend::detail
