#pragma once
// The answer to the table storage's database choice, and the messages that
// end a run when the storage cannot be used.

#include <kelo/storage/clientversionerror.h>
#include <kelo/storage/logindatarequest.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace kelo::cli {

// The database names that the request offers (none for a login request).
QStringList offeredDatabaseNames(const kelo::LoginDataRequest& request);

// The name to reply with: the given name when it is offered exactly, or the
// only offered name when no name is given; nothing otherwise.
std::optional<QString> selectDatabaseName(const QString& databaseName, const QStringList& offered);

// The error message for a name that cannot be used; `optionDisplayName`
// names option db-name.
QString databaseNameReport(const QString& databaseName, const QStringList& offered, const QString& optionDisplayName);

std::string clientVersionReport(const kelo::ClientVersionError& error);

} // namespace kelo::cli
