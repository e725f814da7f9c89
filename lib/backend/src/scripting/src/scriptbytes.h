#pragma once
// Script values read as raw bytes: the bytes of an ArrayBuffer as they are,
// the UTF-8 bytes of a text, the plain byte form of any other plain value;
// undefined, objects and arrays give no bytes.

#include <QByteArray>
#include <QVariant>

namespace kelo::backend::detail {

QByteArray bytesFromQVariant(const QVariant& value);

} // namespace kelo::backend::detail
