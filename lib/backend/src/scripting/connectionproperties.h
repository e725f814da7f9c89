#pragma once
// What a script gives to open an SQL connection.

#include "scripting/databasetype.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace kelo::backend {

struct ConnectionProperties {
    DatabaseType databaseType = DatabaseType::mssql;
    QString name;
    QString hostName;
    std::int32_t port = 0;
    QString databaseName;
    QString userName;
    QString password;
};

namespace detail {

// All seven keys are required; throws ConversionException naming
// ConnectionProperties otherwise.
ConnectionProperties connectionPropertiesFromQVariant(const QVariant& value);

// The ODBC connection string. The driver name is braced; a value with ";",
// "{", "}", "=" or blanks at an end is braced with each closing brace doubled,
// so that no value can end its pair early and add settings of its own.
QString odbcConnectionString(const ConnectionProperties& properties, const QString& odbcDriver);

} // namespace detail

} // namespace kelo::backend
