#include "documentgraph/stored/flatjson.h"

#include <kelo/base/documentgraph/stored/qtbinary.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cereal/archives/portable_binary.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace cereal {

namespace {

void saveBytes(PortableBinaryOutputArchive& archive, std::string_view bytes)
{
    archive(static_cast<std::uint64_t>(bytes.size()));
    archive(binary_data(bytes.data(), bytes.size()));
}

void saveBytes(PortableBinaryOutputArchive& archive, const QByteArray& bytes)
{
    saveBytes(archive, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Texts up to this many bytes are handled in a buffer on the stack; most
// texts and maps of a project are that short.
constexpr std::size_t shortText = 256;

QByteArray loadLongBytes(PortableBinaryInputArchive& archive, std::uint64_t size)
{
    constexpr std::uint64_t piece = 1 << 16;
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

// Reads a byte count and the bytes, and hands them to `use` as a view; short
// ones stay on the stack and the view is valid during the call only. No byte
// array is made for them: even one over foreign bytes allocates.
template <class Use> void withLoadedBytes(PortableBinaryInputArchive& archive, Use use)
{
    std::uint64_t size = 0;
    archive(size);
    if (size > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        throw Exception("Failed to read text: too long");
    }
    if (size == 0) {
        use(std::string_view());
    } else if (size <= shortText) {
        std::array<char, shortText> buffer;
        archive(binary_data(buffer.data(), size));
        use(std::string_view(buffer.data(), size));
    } else {
        const auto bytes = loadLongBytes(archive, size);
        use(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

// The text Qt's indented JSON writer makes of an empty object; most maps of a
// project are empty, and this spares them the JSON writer and reader.
constexpr char emptyObjectText[] = "{\n}\n";

} // namespace

void save(PortableBinaryOutputArchive& archive, const QString& text)
{
    // ASCII is its own UTF-8.
    if (static_cast<std::size_t>(text.size()) <= shortText) {
        std::array<char, shortText> ascii;
        const auto* chars = text.constData();
        int n = 0;
        while (n < text.size() && chars[n].unicode() < 0x80) {
            ascii[static_cast<std::size_t>(n)] = static_cast<char>(chars[n].unicode());
            ++n;
        }
        if (n == text.size()) {
            archive(static_cast<std::uint64_t>(n));
            archive(binary_data(ascii.data(), static_cast<std::size_t>(n)));
            return;
        }
    }
    saveBytes(archive, text.toUtf8());
}

void load(PortableBinaryInputArchive& archive, QString& text)
{
    withLoadedBytes(archive, [&](std::string_view bytes) {
        // As Qt makes a text of a byte array: null when there are no bytes,
        // and ending at the first zero byte.
        if (bytes.empty()) {
            text = QString();
            return;
        }
        const auto* end = static_cast<const char*>(std::memchr(bytes.data(), '\0', bytes.size()));
        const auto size = end ? end - bytes.data() : static_cast<std::ptrdiff_t>(bytes.size());
        text = QString::fromUtf8(bytes.data(), static_cast<int>(size));
    });
}

void save(PortableBinaryOutputArchive& archive, const QVariantMap& map)
{
    if (map.isEmpty()) {
        saveBytes(archive, std::string_view(emptyObjectText, sizeof emptyObjectText - 1));
        return;
    }
    kelo::storedjson::FlatText text;
    if (kelo::storedjson::writeFlatObject(map, text)) {
        saveBytes(archive, text.view());
        return;
    }
    saveBytes(archive, QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
}

void load(PortableBinaryInputArchive& archive, QVariantMap& map)
{
    withLoadedBytes(archive, [&](std::string_view text) {
        if (text == std::string_view(emptyObjectText, sizeof emptyObjectText - 1)) {
            map.clear();
            return;
        }
        if (auto flat = kelo::storedjson::readFlatObject(text)) {
            map = std::move(*flat);
            return;
        }
        const auto document = QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())));
        map = document.isObject() ? document.object().toVariantMap() : QVariantMap();
    });
}

} // namespace cereal
