#pragma once
// What the storage client answers to a login: the account's databases, their
// credentials, the client version window and the account's permission flags.

#include <kelo/base/programversion.h>
#include <nkcore/nkstd/vector.h>

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelo::backend {

struct DatabaseEntry {
    QString uuid;
    QString name;
    bool readOnly = false;

    bool operator==(const DatabaseEntry&) const = default;
};

struct DatabaseCredentials {
    QString uuid;
    QString userName;
    QString password;
    std::int32_t unused = 0;

    bool operator==(const DatabaseCredentials&) const = default;
};

struct ClientVersionLimits {
    std::optional<kelo::ProgramVersion> minimum;
    std::optional<kelo::ProgramVersion> maximum;
};

struct AccountData {
    nkstd::vector<DatabaseEntry> databases;
    std::optional<nkstd::vector<DatabaseCredentials>> credentials;
    ClientVersionLimits clientVersionLimits;
    // Bits as in kelo::DatabasePermissions.
    std::optional<std::uint8_t> permissions;
};

} // namespace kelo::backend

Q_DECLARE_METATYPE(kelo::backend::AccountData)
