#pragma once
// The front end's answer to a login request or to a database choice.

#include <QMetaType>
#include <QString>

#include <variant>

namespace kelo {

struct LoginDataReply {
    struct Login {
        QString login;
    };
    struct DatabaseName {
        // Matched exactly against the names of the account's databases.
        QString databaseName;
    };

    std::variant<Login, DatabaseName> reply;

    static LoginDataReply login(QString text) { return { Login { std::move(text) } }; }
    static LoginDataReply databaseName(QString name) { return { DatabaseName { std::move(name) } }; }
};

} // namespace kelo

Q_DECLARE_METATYPE(kelo::LoginDataReply)
