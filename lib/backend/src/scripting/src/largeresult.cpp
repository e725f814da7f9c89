/*
 * Turns a QVariant tree into JSON text in one recursive pass and, when the tree has enough maps,
 * lets the engine's JSON.parse build the script value from it. One writer gathers the text and the
 * count of maps; write() chooses by stored type, and the list and map writers call it again for
 * their elements. A false from a value deep in the tree ends the whole pass, and both entry points
 * then drop the partial text. largeResult() decides after the pass, because the count is known
 * only then.
 */
#include "largeresult.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kelo::backend {

namespace {

// Below this many maps the engine's own conversion is as fast.
constexpr int largeMapCount = 4096;

// One writer serves one tree: text and count are not reset between calls, and after a false the
// text stops in the middle of a value, so it must not be taken.
class JsonWriter {
public:
    bool write(const QVariant& value)
    {
        // The stored type has to match exactly. A 64-bit integer, a float, a QStringList or an
        // invalid QVariant lands in the default and refuses the whole tree, rather than reaching
        // the script in another form.
        switch (value.userType()) {
        case QMetaType::Bool:
            m_text += value.toBool() ? "true" : "false";
            return true;
        case QMetaType::Int:
            m_text += QByteArray::number(value.toInt());
            return true;
        case QMetaType::UInt:
            m_text += QByteArray::number(value.toUInt());
            return true;
        case QMetaType::Double:
            return writeNumber(value.toDouble());
        case QMetaType::QString:
            writeString(value.toString());
            return true;
        case QMetaType::QVariantList:
            // The cast reads the stored list in place, without a copy; it relies on the case label
            // having settled the type.
            return writeList(*static_cast<const QVariantList*>(value.constData()));
        case QMetaType::QVariantMap:
            return writeMap(*static_cast<const QVariantMap*>(value.constData()));
        default:
            return false;
        }
    }

    int maps() const noexcept { return m_maps; }
    QByteArray take() { return std::move(m_text); }

private:
    bool writeNumber(double d)
    {
        if (!std::isfinite(d)) {
            return false;
        }
        // The engine reads "-0" as an integer, which has no sign.
        if (d == 0.0 && std::signbit(d)) {
            m_text += "-0.0";
            return true;
        }
        // The shortest text that reads back as the same number.
        char buffer[32];
        // The longest such text has 24 characters, as in -2.2250738585072014e-308, so the buffer
        // holds it. No closing zero is written, hence the length taken from end.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), d);
        if (ec != std::errc()) {
            return false;
        }
        m_text.append(buffer, static_cast<int>(end - buffer));
        return true;
    }

    void writeString(const QString& s)
    {
        m_text += '"';
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u == '"' || u == '\\') {
                m_text += '\\';
                m_text += static_cast<char>(u);
            } else if (u < 0x20 || (u >= 0xD800 && u <= 0xDFFF)) {
                // Control characters and halves of surrogate pairs as escapes: the text stays
                // valid UTF-8 and every code unit arrives as it was.
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(u));
                m_text += escape;
            } else if (u < 0x80) {
                m_text += static_cast<char>(u);
            } else if (u < 0x800) {
                m_text += static_cast<char>(0xC0 | (u >> 6));
                m_text += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                // Three bytes for the rest of the basic plane: 0x20AC gives E2 82 AC.
                m_text += static_cast<char>(0xE0 | (u >> 12));
                m_text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                m_text += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        m_text += '"';
    }

    bool writeList(const QVariantList& list)
    {
        m_text += '[';
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0) {
                m_text += ',';
            }
            if (!write(list.at(i))) {
                return false;
            }
        }
        m_text += ']';
        return true;
    }

    bool writeMap(const QVariantMap& map)
    {
        // Counted on entry, nested and empty maps included: 2048 records that each hold one
        // further map reach 4096.
        ++m_maps;
        m_text += '{';
        bool first = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // JSON.parse would make "__proto__" an own property as the engine does, but keep to
            // what is plainly the same.
            if (it.key() == QLatin1String("__proto__")) {
                return false;
            }
            if (!first) {
                m_text += ',';
            }
            first = false;
            writeString(it.key());
            m_text += ':';
            if (!write(it.value())) {
                return false;
            }
        }
        m_text += '}';
        return true;
    }

    QByteArray m_text;
    int m_maps = 0;
};

} // namespace

std::optional<QByteArray> plainJson(const QVariant& tree)
{
    JsonWriter writer;
    if (!writer.write(tree)) {
        return std::nullopt;
    }
    return writer.take();
}

QVariant largeResult(QJSEngine* engine, QVariant tree)
{
    if (engine == nullptr) {
        return tree;
    }
    JsonWriter writer;
    if (!writer.write(tree) || writer.maps() < largeMapCount) {
        return tree;
    }
    const QByteArray text = writer.take();
    QJSValue parse = engine->globalObject().property(QStringLiteral("JSON")).property(QStringLiteral("parse"));
    const QJSValue value = parse.call({ QJSValue(QString::fromUtf8(text)) });
    // An exception thrown while parsing comes back as an error value. The writer only read the
    // tree, so it can still be returned whole.
    if (value.isError()) {
        return tree;
    }
    return QVariant::fromValue(value);
}

} // namespace kelo::backend
