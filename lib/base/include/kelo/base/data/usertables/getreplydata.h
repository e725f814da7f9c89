#pragma once
// The table data that a GET reply of the table storage service carries.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

namespace kelo {

// "versionedUserTable": the base64 text in "data" decoded. "legacyUserTable":
// the table-set blob of the older JSON form (legacyTableToTableBlob). Any other
// type logs "Unexpected GET reply type: {}". Empty when unusable.
QByteArray extractTableBlobFromGetReplyData(const QJsonObject& getReply);

// Logs "GET reply for versioned user table data invalid" when "data" is no string.
QByteArray extractVersionedUserTableBlob(const QJsonValue& data);

} // namespace kelo
