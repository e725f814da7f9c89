/*
 * Decides which database to answer a storage request with and words the errors when that fails.
 * The names taken from the request are passed to the selection, and the same list goes into the
 * report if nothing could be selected.
 */
#include "databaseselection.h"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

namespace kelo::cli {

QStringList offeredDatabaseNames(const kelo::LoginDataRequest& request)
{
    if (const auto* choice = std::get_if<kelo::LoginDataRequest::DatabaseChoice>(&request.request)) {
        return choice->databaseNames;
    }
    return {};
}

// With "a" and "b" offered, "a" is accepted, "A" is refused because case counts, and an empty name
// is refused as ambiguous. With only "a" offered, an empty name selects "a", but a wrong name is
// still refused and not replaced.
std::optional<QString> selectDatabaseName(const QString& databaseName, const QStringList& offered)
{
    if (!databaseName.isEmpty()) {
        if (offered.contains(databaseName, Qt::CaseSensitive)) {
            return databaseName;
        }
        return std::nullopt;
    }
    if (offered.size() == 1) {
        return offered.front();
    }
    return std::nullopt;
}

QString databaseNameReport(const QString& databaseName, const QStringList& offered, const QString& optionDisplayName)
{
    const QString list = offered.isEmpty() ? QStringLiteral("--") : offered.join(QStringLiteral(", "));
    if (!databaseName.isEmpty()) {
        // Both texts are filled in by one arg() call, so a name containing "%2" stays as it is and
        // is not replaced by the list.
        return QStringLiteral("Database name invalid: %1.  Possible values: %2").arg(databaseName, list);
    }
    return QStringLiteral("Database name missing.  Use \"%1\" to submit the target database name.  Possible values: %2")
        .arg(optionDisplayName, list);
}

std::string clientVersionReport(const kelo::ClientVersionError& error)
{
    const kelo::ProgramVersion& limit = error.limit;
    // Any kind other than aboveMaximum is reported as an outdated client, so a new kind would need
    // its own branch.
    if (error.kind == kelo::ClientVersionError::Kind::aboveMaximum) {
        return fmt::format("Client too new. Max allowed version: {}.{}.{} ", limit.major, limit.minor, limit.patch);
    }
    return fmt::format("Client outdated. Min required version: {}.{}.{} ", limit.major, limit.minor, limit.patch);
}

} // namespace kelo::cli
