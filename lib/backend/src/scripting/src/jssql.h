#pragma once
// io.sql: SQL databases.

#include "connectionproperties.h"
#include "scriptmethods.h"

#include <kelo/scripting/jsbase.h>
#include <nkcore/nkstd/vector.h>

#include <QString>
#include <QVariantMap>

#include <optional>
#include <string_view>

class QSqlError;

namespace kelo::backend {

// The result of one statement: its rows, each a map from column name to the
// value the driver gives, or nothing when the connection is not registered.
using SqlQueryResult = std::optional<nkstd::vector<QVariantMap>>;

class JsSql : public JsBase<JsSql> {
    Q_OBJECT

public:
    static constexpr std::string_view scriptPath = "io.sql";
    // The ODBC driver that reaches SQL Server here: FreeTDS's, unless the
    // program setting "io/mssql_odbc_driver" names another.
    static constexpr std::string_view defaultMssqlOdbcDriver = "FreeTDS";
    static constexpr const char* mssqlOdbcDriverSettingKey = "io/mssql_odbc_driver";

    JsSql(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent);
    ~JsSql() override;

    // The name under which the ODBC driver manager knows the driver of mssql.
    void setMssqlOdbcDriver(const QString& driver) { m_mssqlOdbcDriver = driver; }
    const QString& mssqlOdbcDriver() const noexcept { return m_mssqlOdbcDriver; }

signals:
    void throwErrorSignal(const QString& message);

public:
    Q_INVOKABLE QVariant connect(const QVariant& properties);
    Q_INVOKABLE QVariant execQuery(const QVariant& connection, const QVariant& queryString);
    Q_INVOKABLE QVariant listDrivers();

    // The native types the methods above read their arguments as.
    // One row per method, in declaration order.
    // clang-format off
    using ScriptMethods = ScriptMethodList<
        ScriptMethod<"connect", ConnectionProperties>,
        ScriptMethod<"execQuery", QString, QString>,
        ScriptMethod<"listDrivers">>;
    // clang-format on

private:
    SqlQueryResult execQueryImpl(const QString& connection, const QString& queryString);
    static void reportErrorOnDemand(const char* method, const QSqlError& error);

    QString m_mssqlOdbcDriver;
};

} // namespace kelo::backend
