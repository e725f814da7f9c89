#include "scriptresultjson.h"

#include <QJsonDocument>
#include <QVariantMap>

namespace kelo {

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
    // QJsonObject keeps its members sorted by name, which gives the order
    // error, return, runId, type.
    const QVariantMap map {
        { QStringLiteral("type"), scriptResultTypeName(result.type) },
        { QStringLiteral("runId"), result.runId },
        { QStringLiteral("error"), result.error },
        { QStringLiteral("return"), result.returnValue },
    };
    return QJsonDocument::fromVariant(map).toJson(
        format == JsonFormat::compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

} // namespace kelo
