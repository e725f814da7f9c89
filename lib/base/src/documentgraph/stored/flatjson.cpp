#include "documentgraph/stored/flatjson.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelo::storedjson {

namespace {

constexpr std::string_view indent = "    ";

// Printable ASCII that JSON writes unescaped.
bool isPlain(char c)
{
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
}

bool appendPlainText(FlatText& out, const QString& text)
{
    // Texts of a flat map are short: converted on the stack, longer ones
    // piece by piece.
    out.append('"');
    std::array<char, 128> chars;
    std::size_t n = 0;
    for (const QChar c : text) {
        const auto u = c.unicode();
        if (u > 0x7E || !isPlain(static_cast<char>(u))) {
            return false;
        }
        chars[n++] = static_cast<char>(u);
        if (n == chars.size()) {
            out.append(std::string_view(chars.data(), n));
            n = 0;
        }
    }
    out.append(std::string_view(chars.data(), n));
    out.append('"');
    return true;
}

bool appendValue(FlatText& out, const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return appendPlainText(out, value.toString());
    case QMetaType::Bool:
        out.append(value.toBool() ? std::string_view("true") : std::string_view("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        // Qt writes every number as a double in its shortest form, which for
        // larger integers may be an exponent form; up to six digits it is
        // the integer's own digits.
        const auto number = value.toLongLong();
        if (number < -999999 || number > 999999) {
            return false;
        }
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        return true;
    }
    default:
        return false;
    }
}

// Reads the exact layout the writer makes; false for anything else.
class Reader {
public:
    explicit Reader(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    bool literal(std::string_view s)
    {
        if (static_cast<std::size_t>(m_end - m_at) < s.size() || std::memcmp(m_at, s.data(), s.size()) != 0) {
            return false;
        }
        m_at += s.size();
        return true;
    }
    bool plainText(std::string_view& text)
    {
        if (!literal("\"")) {
            return false;
        }
        const auto start = m_at;
        while (m_at < m_end && isPlain(*m_at)) {
            ++m_at;
        }
        text = std::string_view(start, static_cast<std::size_t>(m_at - start));
        return literal("\"");
    }
    bool value(QVariant& value)
    {
        if (m_at == m_end) {
            return false;
        }
        if (*m_at == '"') {
            std::string_view text;
            if (!plainText(text)) {
                return false;
            }
            value = QString::fromLatin1(text.data(), static_cast<int>(text.size()));
            return true;
        }
        if (literal("true")) {
            value = true;
            return true;
        }
        if (literal("false")) {
            value = false;
            return true;
        }
        // JSON's integer: no leading zeros, and at most 18 digits, so that it
        // always fits the 64-bit integer the reader makes of it.
        const auto start = m_at;
        if (*m_at == '-') {
            ++m_at;
        }
        const auto digits = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9') {
            ++m_at;
        }
        const auto count = m_at - digits;
        if (count == 0 || count > 18 || (count > 1 && *digits == '0')) {
            return false;
        }
        qlonglong number = 0;
        std::from_chars(start, m_at, number);
        value = number;
        return true;
    }
    bool atEnd() const { return m_at == m_end; }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace

bool writeFlatObject(const QVariantMap& map, FlatText& out)
{
    out.append(std::string_view("{\n"));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.append(indent);
        if (!appendPlainText(out, it.key())) {
            return false;
        }
        out.append(std::string_view(": "));
        if (!appendValue(out, it.value())) {
            return false;
        }
        out.append(std::next(it) == map.cend() ? std::string_view("\n") : std::string_view(",\n"));
    }
    out.append(std::string_view("}\n"));
    return true;
}

std::optional<QVariantMap> readFlatObject(std::string_view text)
{
    Reader reader(text);
    if (!reader.literal("{\n")) {
        return std::nullopt;
    }
    QVariantMap map;
    std::string_view previous;
    bool more = !reader.literal("}\n");
    while (more) {
        std::string_view key;
        QVariant value;
        // Keys in strictly ascending order, as the writer sorts them; the
        // reader's handling of repeated keys is left to Qt.
        if (!reader.literal(indent) || !reader.plainText(key) || (!map.isEmpty() && key <= previous)
            || !reader.literal(": ") || !reader.value(value)) {
            return std::nullopt;
        }
        previous = key;
        map.insert(map.cend(), QString::fromLatin1(key.data(), static_cast<int>(key.size())), value);
        if (reader.literal(",\n")) {
            continue;
        }
        if (!reader.literal("\n}\n")) {
            return std::nullopt;
        }
        more = false;
    }
    if (!reader.atEnd()) {
        return std::nullopt;
    }
    return map;
}

} // namespace kelo::storedjson
