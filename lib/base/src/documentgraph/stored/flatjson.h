#pragma once
// The common named-value maps of project files without Qt's JSON document:
// flat maps whose keys and texts are plain printable ASCII and whose other
// values are integers or flags. They are written byte for byte as Qt's
// indented JSON writer writes them, and such text reads back as Qt's JSON
// reader reads it. Anything else is left to Qt: the functions answer nothing.

#include <QByteArray>
#include <QVariantMap>

#include <optional>
#include <string_view>

namespace kelo::storedjson {

std::optional<QByteArray> writeFlatObject(const QVariantMap& map);
std::optional<QVariantMap> readFlatObject(std::string_view text);

} // namespace kelo::storedjson
