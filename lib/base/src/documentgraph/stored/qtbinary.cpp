#include "documentgraph/stored/flatjson.h"

#include <kelo/base/documentgraph/stored/qtbinary.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cereal/archives/portable_binary.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace cereal {

namespace {

void saveBytes(PortableBinaryOutputArchive& archive, const QByteArray& bytes)
{
    archive(static_cast<std::uint64_t>(bytes.size()));
    archive(binary_data(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray loadBytes(PortableBinaryInputArchive& archive)
{
    constexpr std::uint64_t piece = 1 << 16;
    std::uint64_t size = 0;
    archive(size);
    if (size > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        throw Exception("Failed to read text: too long");
    }
    // Grown piece by piece, so that a damaged count ends at the end of the
    // bytes instead of allocating what it claims.
    QByteArray bytes;
    while (static_cast<std::uint64_t>(bytes.size()) < size) {
        const auto at = static_cast<std::uint64_t>(bytes.size());
        const auto n = std::min<std::uint64_t>(piece, size - at);
        bytes.resize(static_cast<int>(at + n));
        archive(binary_data(bytes.data() + at, n));
    }
    return bytes;
}

// The text Qt's indented JSON writer makes of an empty object; most maps of a
// project are empty, and this spares them the JSON writer and reader.
constexpr char emptyObjectText[] = "{\n}\n";

} // namespace

void save(PortableBinaryOutputArchive& archive, const QString& text)
{
    saveBytes(archive, text.toUtf8());
}

void load(PortableBinaryInputArchive& archive, QString& text)
{
    text = QString::fromUtf8(loadBytes(archive));
}

void save(PortableBinaryOutputArchive& archive, const QVariantMap& map)
{
    if (map.isEmpty()) {
        saveBytes(archive, QByteArray::fromRawData(emptyObjectText, sizeof emptyObjectText - 1));
        return;
    }
    if (const auto text = kelo::storedjson::writeFlatObject(map)) {
        saveBytes(archive, *text);
        return;
    }
    saveBytes(archive, QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
}

void load(PortableBinaryInputArchive& archive, QVariantMap& map)
{
    const auto text = loadBytes(archive);
    if (text == emptyObjectText) {
        map.clear();
        return;
    }
    if (auto flat = kelo::storedjson::readFlatObject(text)) {
        map = std::move(*flat);
        return;
    }
    const auto document = QJsonDocument::fromJson(text);
    map = document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

} // namespace cereal
