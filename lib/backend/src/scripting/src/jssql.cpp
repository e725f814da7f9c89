/*
 * Gives scripts named SQL Server connections over ODBC and runs single statements on them. A
 * script first connects under a name, then passes that name with each query; the connection itself
 * lives in Qt's process-wide registry, not in this object. Database errors are logged rather than
 * thrown, so a script sees a failed open or statement only in the returned value.
 */
#include "jssql.h"

#include "connectionproperties.h"
#include "fromqvariant.h"
#include "scriptargument.h"
#include "toqvariant.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <spdlog/spdlog.h>

#include <utility>

namespace kelo::backend {

namespace {

// Script connections live in a name space of their own among the process's
// connections, so a script cannot replace one the program itself uses.
QString registeredName(const QString& scriptName)
{
    return QStringLiteral("io.sql/") + scriptName;
}

} // namespace

// The driver name is read from the settings once, here; a later change of the setting reaches this
// object only through setMssqlOdbcDriver.
JsSql::JsSql(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
    : JsBase(referencer, profile, parent)
    , m_mssqlOdbcDriver(QSettings()
                            .value(QLatin1String(mssqlOdbcDriverSettingKey),
                                QString::fromUtf8(defaultMssqlOdbcDriver.data(), int(defaultMssqlOdbcDriver.size())))
                            .toString())
{
}

JsSql::~JsSql() = default;

QVariant JsSql::connect(const QVariant& properties)
{
    return invoke("connect", [&] {
        const ConnectionProperties p = readScriptArgument<JsSql, "connect", 0>(referencer(), properties);
        const QString name = registeredName(p.name);
        // Connecting again under a name in use drops the old connection first, so the new
        // properties take effect.
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::removeDatabase(name);
        }
        // mssql is the one database type; it goes through ODBC.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC3"), name);
        db.setDatabaseName(detail::odbcConnectionString(p, m_mssqlOdbcDriver));
        const bool opened = db.open();
        reportErrorOnDemand("connect", db.lastError());
        return detail::toQVariant(opened);
    });
}

QVariant JsSql::execQuery(const QVariant& connection, const QVariant& queryString)
{
    return invoke("execQuery", [&] {
        // The query converts before the connection name, so with both arguments bad the query's
        // failure comes first.
        const QString query = readScriptArgument<JsSql, "execQuery", 1>(queryString);
        return detail::toQVariant(execQueryImpl(readScriptArgument<JsSql, "execQuery", 0>(connection), query));
    });
}

QVariant JsSql::listDrivers()
{
    return invoke("listDrivers", [&] {
        const QStringList drivers = QSqlDatabase::drivers();
        return detail::toQVariant(nkstd::vector<QString>(drivers.begin(), drivers.end()));
    });
}

SqlQueryResult JsSql::execQueryImpl(const QString& connection, const QString& queryString)
{
    const QString name = registeredName(connection);
    if (!QSqlDatabase::contains(name)) {
        SPDLOG_ERROR("{}.execQuery(): Connection not available: {}", scriptPath, connection.toStdString());
        return std::nullopt;
    }
    // The true reopens a registered connection that is closed, for instance after a failed
    // connect.
    QSqlDatabase db = QSqlDatabase::database(name, true);
    nkstd::vector<QVariantMap> rows;
    if (queryString.isEmpty()) {
        return rows;
    }
    QSqlQuery query(db);
    // Rows are read once from front to back, so the driver need not cache them for going back.
    query.setForwardOnly(true);
    // A failed statement gives no rows: the loop ends at once, and the error is logged below.
    query.exec(queryString);
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i) {
            // A column without a name goes under its position: an unnamed second column gets the
            // key "1". Columns sharing a name share one entry, and the last one wins.
            const QString key = record.fieldName(i).isEmpty() ? QString::number(i) : record.fieldName(i);
            row.insert(key, record.value(i));
        }
        rows.push_back(std::move(row));
    }
    reportErrorOnDemand("execQuery", query.lastError());
    return rows;
}

void JsSql::reportErrorOnDemand(const char* method, const QSqlError& error)
{
    // Called after successes too; a blank error text means there is nothing to report.
    const QString text = error.text();
    if (text.trimmed().isEmpty()) {
        return;
    }
    SPDLOG_ERROR("{}.{}(): {}", scriptPath, method, text.toStdString());
}

} // namespace kelo::backend
