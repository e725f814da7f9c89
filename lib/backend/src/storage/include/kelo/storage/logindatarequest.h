#pragma once
// What the table storage asks of the front end: the user's login, or the
// choice of one of the account's databases.

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <variant>

namespace kelo {

struct LoginDataRequest {
    struct Login {
        // The login held so far; empty at first.
        QString login;
    };
    struct DatabaseChoice {
        // The names of the account's databases in account order, duplicates kept.
        QStringList databaseNames;
        // Empty while no database is selected.
        QString currentDatabaseName;
    };

    std::variant<Login, DatabaseChoice> request;
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::LoginDataRequest)
