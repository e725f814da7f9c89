/*
 * Picks, by the reply's "type" text, the decoder that turns its "data" into a table blob. An
 * unknown type or data of the wrong JSON kind is logged and gives an empty array.
 */
#include "data/usertables/legacytables.h"

#include <kelo/base/data/usertables/getreplydata.h>

#include <QString>

#include <spdlog/spdlog.h>

namespace kelo {

QByteArray extractTableBlobFromGetReplyData(const QJsonObject& getReply)
{
    const QString type = getReply.value(QLatin1String("type")).toString();
    const QJsonValue data = getReply.value(QLatin1String("data"));
    if (type == QLatin1String("versionedUserTable")) {
        return extractVersionedUserTableBlob(data);
    }
    if (type == QLatin1String("legacyUserTable")) {
        return legacyTableToTableBlob(data);
    }
    // A missing or non-text type also ends up here, because toString() then gives an empty text.
    spdlog::error("Unexpected GET reply type: {}", type.toStdString());
    return {};
}

QByteArray extractVersionedUserTableBlob(const QJsonValue& data)
{
    if (!data.isString()) {
        spdlog::error("GET reply for versioned user table data invalid");
        return {};
    }
    return QByteArray::fromBase64(data.toString().toUtf8());
}

} // namespace kelo
