// The table synchronisation module on the real engine: tables read from the
// files of a folder reach the storage in one commit, or not at all.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

class ScriptDbSyncTest : public ::testing::Test {
protected:
    ScriptDbSyncTest()
    {
        QObject::connect(&engine, &kelo::backend::ScriptEngineBase::setDatabaseTables,
            [this](const kelo::rowapi::AnyTables& tables) { committed.push_back(static_cast<int>(tables.size())); });
        emit engine.databasePermissionsChanged(kelo::DatabasePermissions(3));
        emit engine.setCommandLineArguments({ folder.path() }, {});
    }

    void write(const QString& name, const QByteArray& content)
    {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QVariant run(const QString& script) { return runText(engine, "t", script).returnValue; }

    ScriptResult sync() { return engine.runScriptModule("s", ":/js/opt/cli/dbsync.js", "run", {}); }

    // The program's own JSON form of a table, as the table editor exports it.
    QByteArray tableJson(const QString& table)
    {
        run("kelo.tables.setInternalTable(" + table + ")");
        const QByteArray json = run("kelo.tables.toJson(" + table + ".type)").toString().toUtf8();
        run("kelo.tables.removeInternalTable(" + table + ".type)");
        return json;
    }

    QTemporaryDir folder;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    std::vector<int> committed;
};

// Settings refer to no other table and none to them, so they are consistent on their own.
QString setting(const QString& key)
{
    return QStringLiteral(R"({type: "setting", content: [{key: "%1", value: "1"}]})").arg(key);
}

TEST_F(ScriptDbSyncTest, JsonAndCsvFilesAreSetAndCommittedTogether)
{
    write("setting.json", tableJson(setting("box")));
    write("surcharge.csv", "name;type;value;description\r\nfee;piece;2,5;\r\n");

    const ScriptResult result = sync();
    ASSERT_EQ(result.type, Type::Success) << result.error.toStdString();
    EXPECT_EQ(run("kelo.tables.get('setting').content[0].key"), QVariant("box"));
    EXPECT_EQ(run("kelo.tables.get('surcharge').content[0].value"), QVariant(2.5));
    EXPECT_EQ(committed, std::vector<int> { 2 });
}

TEST_F(ScriptDbSyncTest, ABadRowOrTablesThatDoNotFitTogetherChangeNothing)
{
    struct Case {
        const char* file;
        QByteArray content;
        const char* error;
    };
    const std::vector<Case> cases {
        { "sheetStock.csv", "sheetId,count\r\nx,many\r\n", "Failed to parse at least one table.  Abort." },
        // Stock of a sheet that no table holds.
        { "sheetStock.csv", "sheetId,count\r\nx,3\r\n", "Database errors found.  Abort.\nFound errors:\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        committed.clear();
        write("setting.json", tableJson(setting("new")));
        write(c.file, c.content);
        run("kelo.tables.setInternalTable(" + setting("old") + ")");
        kelo::testing::LogCapture log;
        const ScriptResult result = sync();
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
        EXPECT_EQ(run("kelo.tables.get('setting').content[0].key"), QVariant("old"));
        EXPECT_EQ(run("kelo.tables.isInternalTable('sheetStock')"), QVariant(false));
        EXPECT_TRUE(committed.empty());
    }
}

// A table file that is no JSON table (cut short in copying, or not a table at
// all) fails the run by its name and leaves the stored rows: it never stands
// for a table without rows.
TEST_F(ScriptDbSyncTest, AFileThatIsNoJsonTableKeepsTheStoredRowsAndFailsTheRun)
{
    const QString stored = R"({type: "surcharge", content: [{name: "a", type: "piece", value: 1, description: ""},
        {name: "b", type: "piece", value: 2, description: ""}, {name: "c", type: "piece", value: 3, description: ""}]})";
    const QByteArray whole = tableJson(stored);
    struct Case {
        const char* file;
        QByteArray content;
    };
    const std::vector<Case> cases {
        { "surcharge.json", whole.left(whole.size() - 40) },
        { "surcharge.json", "" },
        { "surcharge.json", "{" },
        { "surcharge.json", "\"text\"" },
        { "surcharge.json", "5" },
        // A CSV file cut within its first line, or of another table, has no
        // rows and not the columns of the type.
        { "surcharge.csv", "name;type;va" },
        { "surcharge.csv", "sheetId;count\r\n" },
        // A value that is not of its member's kind makes the text no table,
        // as a missing member does; so does a NUL after the array and a
        // quote that is not closed.
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": "2,5", "description": ""}])" },
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": "", "description": ""}])" },
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": "abc", "description": ""}])" },
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": "12 EUR", "description": ""}])" },
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": true, "description": ""}])" },
        { "surcharge.json", R"([{"name": null, "type": "piece", "value": 1, "description": ""}])" },
        { "surcharge.json", R"([{"name": 5, "type": "piece", "value": 1, "description": ""}])" },
        { "surcharge.json", QByteArray("[]\0\0", 4) },
        { "surcharge.csv", "name;type;value;description\r\n\"a;piece;1;\r\n" },
        // So does a version that is no whole number, as the writer writes it.
        { "surcharge.json",
            R"([{"serialization_version": "0", "name": "a", "type": "piece", "value": 1, "description": ""}])" },
        { "surcharge.json",
            R"([{"serialization_version": true, "name": "a", "type": "piece", "value": 1, "description": ""}])" },
        // And a number that is not finite, in either form: no price may be one.
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": null, "description": ""}])" },
        { "surcharge.json", R"([{"name": "a", "type": "piece", "value": 1e999, "description": ""}])" },
        { "surcharge.csv", "name;type;value;description\r\na;piece;inf;\r\n" },
        { "surcharge.csv", "name;type;value;description\r\na;piece;Infinity;\r\n" },
        { "surcharge.csv", "name;type;value;description\r\na;piece;-Infinity;\r\n" },
        { "surcharge.csv", "name;type;value;description\r\na;piece;1e999;\r\n" },
        { "surcharge.csv", "name;type;value;description\r\na;piece;1,5e999 EUR;\r\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const QString path = QDir(folder.path()).filePath(c.file);
        committed.clear();
        write("setting.json", tableJson(setting("new")));
        write(c.file, c.content);
        run("kelo.tables.setInternalTable(" + stored + ")");
        run("kelo.tables.setInternalTable(" + setting("old") + ")");
        kelo::testing::LogCapture log;
        const ScriptResult result = sync();
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_TRUE(result.error.contains("Failed to parse at least one table.  Abort.")) << result.error.toStdString();
        const std::vector<std::string> errors = log.messages(spdlog::level::err);
        EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                      [&](const std::string& m) {
                          return m.find("Cannot parse table: " + path.toStdString()) != std::string::npos;
                      }),
            errors.end());
        EXPECT_EQ(log.text().find("Database synchronization complete."), std::string::npos);
        EXPECT_EQ(
            run("kelo.tables.get('surcharge').content.map(function (r) { return r.name; }).join()"), QVariant("a,b,c"));
        EXPECT_EQ(run("kelo.tables.get('setting').content[0].key"), QVariant("old"));
        EXPECT_TRUE(committed.empty());
        QFile::remove(path);
    }

    // A table without rows in either form still empties the table.
    for (const Case& c :
        std::vector<Case> { { "surcharge.json", "[]" }, { "surcharge.csv", "name;type;value;description\r\n" } }) {
        SCOPED_TRACE(c.file);
        committed.clear();
        write(c.file, c.content);
        run("kelo.tables.setInternalTable(" + stored + ")");
        const ScriptResult result = sync();
        ASSERT_EQ(result.type, Type::Success) << result.error.toStdString();
        EXPECT_EQ(run("kelo.tables.get('surcharge').content.length"), QVariant(0));
        EXPECT_EQ(committed.size(), 1u);
        QFile::remove(QDir(folder.path()).filePath(c.file));
    }
}

// Names a user tries for the surcharges, beside a table file of its own name:
// the run answers which files it took and which not and why, the log names
// the others, and the stored surcharges stay. Before, the run answered
// success and said nothing of them.
TEST_F(ScriptDbSyncTest, FilesNamedAfterNoTableTypeAreNamedInTheLogAndTheAnswer)
{
    const QByteArray rows = "name;type;value;description\r\nfee;piece;2,5;\r\n";
    write("Surcharge.csv", rows);
    write("surcharges.csv", rows);
    write("setting.json", tableJson(setting("box")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("surcharge"));
    run(R"(kelo.tables.setInternalTable({type: "surcharge", content: [{name: "a", type: "piece", value: 1,
        description: ""}]}))");
    kelo::testing::LogCapture log;
    const ScriptResult result = sync();
    ASSERT_EQ(result.type, Type::Success) << result.error.toStdString();
    const QVariantMap answer = result.returnValue.toMap();
    EXPECT_EQ(answer.value("taken"), QVariant(QVariantList { "setting.json" }));
    const QVariantList notTaken = answer.value("notTaken").toList();
    std::vector<std::string> files;
    for (const QVariant& entry : notTaken) {
        const QString file = entry.toMap().value("file").toString();
        const QString reason = entry.toMap().value("reason").toString();
        files.push_back(file.toStdString());
        EXPECT_TRUE(reason.contains(R"(the table surcharge is read from "surcharge.json" or "surcharge.csv")"))
            << reason.toStdString();
        const std::string line = "File not taken: " + QDir(folder.path()).filePath(file).toStdString() + ": ";
        EXPECT_NE(log.text().find(line + reason.toStdString()), std::string::npos) << log.text();
    }
    // A folder is no file of the folder's.
    EXPECT_EQ(files, (std::vector<std::string> { "Surcharge.csv", "surcharges.csv" }));
    EXPECT_EQ(run("kelo.tables.get('surcharge').content.map(function (r) { return r.name + r.value; }).join()"),
        QVariant("a1"));
    EXPECT_EQ(run("kelo.tables.get('setting').content[0].key"), QVariant("box"));
}

TEST_F(ScriptDbSyncTest, WithoutWritePermissionNothingIsRead)
{
    emit engine.databasePermissionsChanged(kelo::DatabasePermissions(1));
    write("setting.json", tableJson(setting("box")));
    kelo::testing::LogCapture log;
    const ScriptResult result = sync();
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_TRUE(result.error.endsWith("Database access has no write permission.  Abort."))
        << result.error.toStdString();
    EXPECT_EQ(run("kelo.tables.isInternalTable('setting')"), QVariant(false));
    EXPECT_TRUE(committed.empty());
}

} // namespace
