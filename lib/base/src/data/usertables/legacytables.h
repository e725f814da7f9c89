#pragma once
// Tables in the older stored form: one JSON object whose members, named after
// the table types, hold each table as the text of a cereal JSON archive
// written with the member names of the table's class version then.

#include <kelo/base/data/usertables/anytable.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

namespace kelo {

// Appends the table of type T when the object holds a readable one. A table is
// taken whole or not at all; one that cannot be read is logged and left out.
template <rowapi::Type T> void legacyTableFromJson(const QJsonObject& data, rowapi::AnyTables& tables);

// Every readable table of the object, in type order, as a table-set blob.
// Empty, with an error log line, when the value is no JSON object.
QByteArray legacyTableToTableBlob(const QJsonValue& data);

} // namespace kelo
