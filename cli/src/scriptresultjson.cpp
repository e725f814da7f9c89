#include "scriptresultjson.h"

#include <QJsonDocument>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <new>
#include <utility>
#include <vector>

namespace kelo {

namespace {

// The most bytes of JSON text Qt's writer holds: it doubles the buffer of a
// string it escapes in an int, which passes INT_MAX (and the writer then
// writes past the buffer) once the buffer holds 1 GiB, and it writes the
// document into one QByteArray.
constexpr qint64 maxJsonTextBytes = qint64(1) << 30;

// The most bytes a string of `text` takes in the JSON text: `exact` counts
// each character as it is written, otherwise six bytes each (a control
// character's \uXXXX), which is enough for most.
qint64 stringBytes(const QString& text, bool exact)
{
    if (!exact) {
        return 6 * static_cast<qint64>(text.size()) + 2;
    }
    qint64 bytes = 2;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\' || u == '\b' || u == '\f' || u == '\n' || u == '\r' || u == '\t') {
            bytes += 2;
        } else if (u < 0x20) {
            bytes += 6;
        } else if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else {
            // A surrogate pair is four bytes of UTF-8.
            bytes += 3;
        }
    }
    return bytes;
}

// At least the bytes of the JSON text of `value` in `format`, walked without
// recursion (a result may nest as deeply as its conversion allows).
qint64 jsonTextBytes(const QVariant& value, JsonFormat format, bool exact)
{
    // A member or an element: its separator, line feed and indentation.
    const auto placed
        = [format](int depth) { return format == JsonFormat::indented ? qint64(4) * depth + 4 : qint64(2); };
    qint64 bytes = 0;
    std::vector<std::pair<QVariant, int>> pending { { value, 1 } };
    while (!pending.empty() && bytes <= maxJsonTextBytes) {
        const auto [item, depth] = std::move(pending.back());
        pending.pop_back();
        bytes += placed(depth);
        switch (item.userType()) {
        case QMetaType::QString:
            bytes += stringBytes(item.toString(), exact);
            break;
        case QMetaType::QByteArray:
            // Written as base64.
            bytes += item.toByteArray().size() / 3 * 4 + 6;
            break;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            const QVariantMap map = item.toMap();
            bytes += placed(depth);
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                bytes += stringBytes(it.key(), exact) + 2;
                pending.emplace_back(it.value(), depth + 1);
            }
            break;
        }
        default:
            if (item.canConvert<QVariantList>() && item.userType() != QMetaType::QString) {
                const QVariantList list = item.toList();
                bytes += placed(depth);
                for (const QVariant& element : list) {
                    pending.emplace_back(element, depth + 1);
                }
            } else {
                // A number, a Boolean, null, a date.
                bytes += 32;
            }
        }
    }
    return bytes;
}

bool fitsTheWriter(const QVariant& map, JsonFormat format)
{
    return jsonTextBytes(map, format, false) <= maxJsonTextBytes
        || jsonTextBytes(map, format, true) <= maxJsonTextBytes;
}

QVariantMap resultMap(const ScriptResult& result)
{
    // QJsonObject keeps its members sorted by name, which gives the order
    // error, return, runId, type.
    return QVariantMap {
        { QStringLiteral("type"), scriptResultTypeName(result.type) },
        { QStringLiteral("runId"), result.runId },
        { QStringLiteral("error"), result.error },
        { QStringLiteral("return"), result.returnValue },
    };
}

QByteArray errorJson(const ScriptResult& result, const QString& error, JsonFormat format)
{
    return scriptResultToJson(
        ScriptResult { ScriptResult::Type::Error, result.runId, error, QVariant(), result.documentGraphId }, format);
}

} // namespace

QString scriptResultTypeName(ScriptResult::Type type)
{
    switch (type) {
    case ScriptResult::Type::Success:
        return QStringLiteral("Success");
    case ScriptResult::Type::Error:
        return QStringLiteral("Error");
    case ScriptResult::Type::Incomplete:
        return QStringLiteral("Incomplete");
    case ScriptResult::Type::ScriptInvalid:
        return QStringLiteral("ScriptInvalid");
    case ScriptResult::Type::ModuleInvalid:
        return QStringLiteral("ModuleInvalid");
    }
    return QStringLiteral("Error");
}

QByteArray scriptResultToJson(const ScriptResult& result, JsonFormat format)
{
    const QVariantMap map = resultMap(result);
    if (!fitsTheWriter(map, format)) {
        return errorJson(result,
            QStringLiteral("RangeError: The result's JSON text would be larger than %1 bytes").arg(maxJsonTextBytes),
            format);
    }
    try {
        return QJsonDocument::fromVariant(map).toJson(
            format == JsonFormat::compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    } catch (const std::bad_alloc&) {
        // The answer of the run, not the program's end: the memory the text
        // would have taken is free again.
        return errorJson(result, QStringLiteral("RangeError: Out of memory"), format);
    }
}

} // namespace kelo
