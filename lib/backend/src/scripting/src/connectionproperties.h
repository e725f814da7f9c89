#pragma once
// What a script gives to open an SQL connection.

#include "databasetype.h"

#include <QString>
#include <QVariant>

#include <cereal/cereal.hpp>

#include <cstdint>

namespace kelo::backend {

struct ConnectionProperties {
    DatabaseType databaseType = DatabaseType::mssql;
    QString name;
    QString hostName;
    std::int32_t port = 5432;
    QString databaseName;
    QString userName;
    QString password;
};

namespace detail {

// The port as a whole number in the range of int; a number written as text
// counts. Anything else (a fraction, a text that is no number, a boolean) throws
// NKCerealException: such a port is a mistake in the script, and a silent 0
// would only surface later as a connection that cannot be made.
std::int32_t portNumber(const QVariant& value);

// The ODBC connection string. The driver name is braced; a value with ";",
// "{", "}", "=" or blanks at an end is braced with each closing brace doubled,
// so that no value can end its pair early and add settings of its own.
QString odbcConnectionString(const ConnectionProperties& properties, const QString& odbcDriver);

} // namespace detail

// Every key is required and read in this order; other keys are ignored. The
// class version is read and has no effect.
template <class Archive> void load(Archive& ar, ConnectionProperties& properties, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("databaseType", properties.databaseType), cereal::make_nvp("name", properties.name),
        cereal::make_nvp("hostName", properties.hostName));
    QVariant port;
    ar(cereal::make_nvp("port", port));
    properties.port = detail::portNumber(port);
    ar(cereal::make_nvp("databaseName", properties.databaseName), cereal::make_nvp("userName", properties.userName),
        cereal::make_nvp("password", properties.password));
}

} // namespace kelo::backend
