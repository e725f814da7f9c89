#pragma once
// The common named-value maps of project files without Qt's JSON document:
// flat maps whose keys and texts are plain printable ASCII and whose other
// values are integers or flags. They are written byte for byte as Qt's
// indented JSON writer writes them, and such text reads back as Qt's JSON
// reader reads it. Anything else is left to Qt: the functions answer nothing.

#include <QByteArray>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kelo::storedjson {

// The text of a map: on the stack up to a size most maps stay below.
class FlatText {
public:
    FlatText() = default;
    FlatText(const FlatText&) = delete;
    FlatText& operator=(const FlatText&) = delete;

    void append(std::string_view bytes)
    {
        if (m_long.empty() && m_size + bytes.size() <= m_short.size()) {
            std::memcpy(m_short.data() + m_size, bytes.data(), bytes.size());
            m_size += bytes.size();
            return;
        }
        if (m_long.empty()) {
            m_long.assign(m_short.data(), m_size);
        }
        m_long.append(bytes);
    }
    void append(char c) { append(std::string_view(&c, 1)); }
    std::string_view view() const { return m_long.empty() ? std::string_view(m_short.data(), m_size) : m_long; }

private:
    std::array<char, 512> m_short;
    std::size_t m_size = 0;
    std::string m_long;
};

// False, with `text` in an unspecified state, when the map is not flat.
bool writeFlatObject(const QVariantMap& map, FlatText& text);
std::optional<QVariantMap> readFlatObject(std::string_view text);

} // namespace kelo::storedjson
