// io.sql through ODBC against SQLite files in a temporary folder, with the
// SQLite ODBC driver standing in for the SQL Server driver.
#include "connectionproperties.h"
#include "jssql.h"
#include "scriptenginetesting.h"
#include "toqvariant.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/logcapture.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

// Each test has its own engine and temporary folder. Scripts open database files in that folder
// under a connection name, and later statements of the test reach them by that name.
class JsSqlTest : public ::testing::Test {
protected:
    // Checks the default driver name before replacing it, so the connect calls in the test bodies
    // go through SQLite.
    void SetUp() override
    {
        sql = engine.findChild<kelo::backend::JsSql*>();
        ASSERT_NE(sql, nullptr);
        EXPECT_EQ(sql->mssqlOdbcDriver(), "FreeTDS");
        sql->setMssqlOdbcDriver("SQLite3");
    }

    QVariant run(const QString& script) { return runText(engine, "sql", script).returnValue; }
    // Passing the result as one JSON text shows types and member order, and keeps an empty list,
    // "[]", apart from undefined.
    QString json(const QString& script) { return run("JSON.stringify(" + script + ")").toString(); }

    // A connect call with the given overrides of the complete property set.
    QString connect(const QString& name, const QString& database, const QString& extra = {})
    {
        return QStringLiteral("kelo.io.sql.connect(Object.assign({databaseType: 'mssql', name: '%1', hostName: 'db',"
                              " port: 1433, databaseName: '%2', userName: 'u', password: 'pw'}, {%3}))")
            .arg(name, database, extra);
    }

    // Declared before the engine, so the engine is destroyed first, before the folder with its
    // database files is removed.
    QTemporaryDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    kelo::backend::JsSql* sql = nullptr;
};

TEST_F(JsSqlTest, StatementsRunAndRowsComeBackAsObjects)
{
    LogCapture log;
    EXPECT_EQ(run(connect("c", dir.filePath("a.db"))), QVariant(true));
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', 'CREATE TABLE t (id INTEGER, name TEXT)')"), "[]");
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', \"INSERT INTO t VALUES (1, 'a'), (2, 'b')\")"), "[]");
    // The members come back sorted by name, id first, though the statement selects name first.
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', 'SELECT name, id FROM t ORDER BY id')"),
        R"([{"id":1,"name":"a"},{"id":2,"name":"b"}])");
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', 'SELECT id FROM t WHERE id > 5')"), "[]");
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', '')"), "[]");
    // The later of two columns named alike wins.
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', 'SELECT 1 AS x, 2 AS x')"), R"([{"x":2}])");
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> {});
}

TEST_F(JsSqlTest, FailuresAreLoggedAndTheScriptGoesOn)
{
    LogCapture log;
    // An unknown connection gives undefined, whereas a failed statement on an open one gives an
    // empty list.
    EXPECT_EQ(run("kelo.io.sql.execQuery('never', 'SELECT 1') === undefined"), QVariant(true));
    EXPECT_EQ(run(connect("c", dir.filePath("a.db"))), QVariant(true));
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', 'SELEC nonsense')"), "[]");
    const auto errors = log.messages(spdlog::level::err);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "io.sql.execQuery(): Connection not available: never");
    // rfind with position 0 can match only at the start, so this is a prefix test. The driver
    // words the rest, hence the loose check below.
    EXPECT_EQ(errors[1].rfind("io.sql.execQuery(): ", 0), 0u);
    EXPECT_NE(errors[1].find("syntax error"), std::string::npos) << errors[1];
}

TEST_F(JsSqlTest, ASecondConnectReplacesTheFirst)
{
    EXPECT_EQ(run(connect("c", dir.filePath("a.db"))), QVariant(true));
    run("kelo.io.sql.execQuery('c', 'CREATE TABLE only_in_a (x)')");
    EXPECT_EQ(run(connect("c", dir.filePath("b.db"))), QVariant(true));
    EXPECT_EQ(json("kelo.io.sql.execQuery('c', \"SELECT name FROM sqlite_master WHERE name = 'only_in_a'\")"), "[]");
}

TEST_F(JsSqlTest, ValuesCannotAddSettingsToTheConnectionString)
{
    // A braced password with ";" and "}" still connects to the named file.
    // The SQLite driver ignores braces and takes the first DATABASE pair, so
    // the quoting itself is pinned on the text below.
    const QString other = dir.filePath("injected.db");
    LogCapture log;
    EXPECT_EQ(run(connect("inj", dir.filePath("a.db"), QStringLiteral("password: 'p};DATABASE=%1'").arg(other))),
        QVariant(true));
    // SQLite may not create a database file until it is first used, so without this statement the
    // file checks below would prove little.
    run("kelo.io.sql.execQuery('inj', 'CREATE TABLE t (x)')");
    EXPECT_TRUE(QFile::exists(dir.filePath("a.db")));
    EXPECT_FALSE(QFile::exists(other));
    // Quoting turns the password into {p}};DATABASE=...}, so a driver that took this second pair
    // could name a file with the closing brace at its end.
    EXPECT_FALSE(QFile::exists(other + "}"));

    using kelo::backend::ConnectionProperties;
    const ConnectionProperties p { kelo::backend::DatabaseType::mssql, "n", "h;X=1", 1433, "d}b", "u", "p{w}" };
    // A value with ";" or "}" is put in braces and each "}" in it doubled: d}b becomes {d}}b}, and
    // p{w} becomes {p{w}}} with its "{" left single. A plain value such as u stays bare.
    EXPECT_EQ(kelo::backend::detail::odbcConnectionString(p, "Sql Server"),
        "DRIVER={Sql Server};SERVER={h;X=1};DATABASE={d}}b};PORT=1433;UID=u;PWD={p{w}}}");
    const ConnectionProperties q { kelo::backend::DatabaseType::mssql, "n", "host", -1, "db", " u", "" };
    EXPECT_EQ(kelo::backend::detail::odbcConnectionString(q, "Drv"),
        "DRIVER={Drv};SERVER=host;DATABASE=db;PORT=-1;UID={ u};PWD=");
}

TEST_F(JsSqlTest, ThePasswordNeverReachesTheLog)
{
    // An unknown driver name makes connect fail, the moment when connection details could end up
    // in the log.
    sql->setMssqlOdbcDriver("No Such Driver");
    LogCapture log;
    EXPECT_EQ(run(connect("c", dir.filePath("a.db"), "password: 'S3cret-pw'")), QVariant(false));
    run("kelo.io.sql.execQuery('c', 'SELECT 1')");
    const auto lines = log.lines();
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.message.find("S3cret-pw"), std::string::npos) << line.message;
    }
}

TEST_F(JsSqlTest, IncompletePropertiesAreAConversionError)
{
    // Each extra spoils one field of a complete set. A bad port is reported against the whole
    // argument, while a bad name or databaseType is named as a field. true and false must not pass
    // as 1 and 0.
    const std::vector<std::pair<QString, QString>> extras {
        { "databaseType: 'mysql'", ", field \"databaseType\" is \"mysql\", which is not one of its names: \"mssql\"" },
        { "port: 'x'", " is an object" },
        { "port: 1.5", " is an object" },
        { "port: true", " is an object" },
        { "port: false", " is an object" },
        { "name: {}", ", field \"name\" is an object" },
    };
    for (const auto& [extra, where] : extras) {
        EXPECT_EQ(run("try { " + connect("refused", dir.filePath("a.db"), extra) + "; 'no' } catch (e) { e.message }"),
            QVariant(R"(Error converting script argument of type ConnectionProperties (argument 1 "properties")" + where
                + R"() for function "connect")"))
            << extra.toStdString();
    }
    // Written out because connect() always supplies a port; a missing port, unlike a bad one, is
    // named as a field.
    EXPECT_EQ(run("try { kelo.io.sql.connect({databaseType: 'mssql', name: 'refused', hostName: '', databaseName: '',"
                  " userName: '', password: ''}); 'no' } catch (e) { e.message }"),
        QVariant(
            R"(Error converting script argument of type ConnectionProperties (argument 1 "properties", field "port" )"
            R"(is undefined) for function "connect")"));
    // No refused call left a connection under that name.
    EXPECT_EQ(run("kelo.io.sql.execQuery('refused', 'SELECT 1') === undefined"), QVariant(true));
}

TEST(JsSqlSettings, TheSqlServerDriverComesFromTheProgramSettings)
{
    kelo::testing::IsolatedEnvironment environment;
    // Set before the engine is built, which is why this test does without the fixture: its engine
    // would exist already.
    QSettings().setValue(kelo::backend::JsSql::mssqlOdbcDriverSettingKey, "ODBC Driver 18 for SQL Server");
    MainScriptEngine engine { false, false, {}, std::nullopt };
    auto* sql = engine.findChild<kelo::backend::JsSql*>();
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->mssqlOdbcDriver(), "ODBC Driver 18 for SQL Server");
}

TEST_F(JsSqlTest, DriversIncludeOdbc)
{
    EXPECT_EQ(run("var d = kelo.io.sql.listDrivers(); [d.indexOf('QODBC3') >= 0, d.indexOf('QODBC') >= 0].join()"),
        QVariant("true,true"));
}

// A statement's result: its rows as objects, or undefined without a connection.
TEST(JsSqlResult, RowsAreObjectsAndNoResultIsUndefined)
{
    // A result holding no rows object converts to an invalid QVariant, the C++ side of the
    // undefined a script gets for an unknown connection.
    EXPECT_FALSE(kelo::backend::detail::toQVariant(kelo::backend::SqlQueryResult {}).isValid());
    const kelo::backend::SqlQueryResult rows { nkstd::vector<QVariantMap> { QVariantMap { { "id", 1 } } } };
    const auto value = kelo::backend::detail::toQVariant(rows);
    ASSERT_EQ(value.toList().size(), 1);
    EXPECT_EQ(value.toList().front().toMap().value("id").toInt(), 1);
}

} // namespace
