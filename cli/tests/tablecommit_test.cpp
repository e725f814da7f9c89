// Tables committed by one module run are there for the next run of the
// program, through the embedded table store in the temporary home.
#include "kelocliprocess.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

TEST(TableCommitTest, ASecondRunSeesWhatTheFirstCommitted)
{
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("tables.js"),
        "export function change() {\n"
        "    const table = kelo.tables.getDefault('sheetMaterial');\n"
        "    table.content[0].description = 'committed by the first run';\n"
        "    kelo.tables.setInternalTable(table);\n"
        "    kelo.tables.commit();\n"
        "    return table.content.length;\n"
        "}\n"
        "export function read() {\n"
        "    const table = kelo.tables.get('sheetMaterial');\n"
        "    return [table.content.length == kelo.tables.getDefault('sheetMaterial').content.length,\n"
        "            table.content[0].description];\n"
        "}\n");
    const auto run = [&](const char* function) {
        return kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("tables.js"), QStringLiteral("--function"), QString::fromLatin1(function) });
    };

    const RunResult before = run("read");
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    EXPECT_EQ(before.out.indexOf("committed by the first run"), -1) << before.out.toStdString();

    const RunResult first = run("change");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("\"type\":\"Success\"")) << first.out.toStdString();

    const RunResult second = run("read");
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith("{\"error\":\"\",\"return\":[true,\"committed by the first run\"]"))
        << second.out.toStdString();
}

// Replaces the blob of `key` in every store file below `root`, with the
// stamp the store would give it; the number of entries replaced.
int damageStoredEntry(const QString& root, const QString& key, const std::function<QByteArray(QByteArray)>& damage)
{
    int replaced = 0;
    QDirIterator files(root, { QStringLiteral("*.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString connection = QStringLiteral("damage-") + QString::number(replaced);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            database.setDatabaseName(files.next());
            EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
            QSqlQuery select(database);
            select.prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"));
            select.addBindValue(key);
            EXPECT_TRUE(select.exec()) << select.lastError().text().toStdString();
            if (select.next()) {
                const QByteArray value = damage(select.value(0).toByteArray());
                select.finish();
                QSqlQuery update(database);
                update.prepare(QStringLiteral("UPDATE entries SET value = ?, stamp = ? WHERE key = ?"));
                update.addBindValue(value);
                update.addBindValue(
                    QString::fromLatin1(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex()));
                update.addBindValue(key);
                EXPECT_TRUE(update.exec()) << update.lastError().text().toStdString();
                ++replaced;
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return replaced;
}

// A stored table that no longer decodes is a damaged store: the run fails
// naming the table instead of calculating with the default table in its
// place, and a good request later fails as well until the store is repaired.
TEST(TableCommitTest, AStoredTableThatDoesNotDecodeFailsTheRun)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
    };
    const std::vector<Case> cases {
        { "cut short", [](QByteArray value) { return value.left(value.size() / 2); } },
        { "other bytes", [](QByteArray) { return QByteArray("\x01\x05not a table"); } },
        { "empty", [](QByteArray) { return QByteArray(""); } },
        // Bytes that still read, but as other rows.
        { "a flipped letter of a text",
            [](QByteArray value) {
                const int at = value.indexOf("committed");
                value[at] = static_cast<char>(value[at] ^ 0x20);
                return value;
            } },
        { "a flipped bit in the middle",
            [](QByteArray value) {
                value[value.size() / 2] = static_cast<char>(value[value.size() / 2] ^ 0x01);
                return value;
            } },
        // Zeros over the end, where the checksum stands, as a crash leaves
        // them: read without the checksum, as no rows or as other rows.
        { "zeroed whole", [](QByteArray value) { return QByteArray(value.size(), '\0'); } },
        { "the last 9 bytes zeroed",
            [](QByteArray value) { return value.left(value.size() - 9) + QByteArray(9, '\0'); } },
        { "the last 64 bytes zeroed",
            [](QByteArray value) { return value.left(value.size() - 64) + QByteArray(64, '\0'); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kelocli kelocli;
        kelocli.writeScript(QStringLiteral("tables.js"),
            "export function change() {\n"
            "    const table = kelo.tables.getDefault('sheetMaterial');\n"
            "    table.content[0].description = 'committed';\n"
            "    kelo.tables.setInternalTable(table);\n"
            "    kelo.tables.commit();\n"
            "    return 1;\n"
            "}\n"
            "export function read() { return kelo.tables.get('sheetMaterial').content[0].description; }\n");
        const auto run = [&](const char* function) {
            return kelocli.run(
                { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                    QStringLiteral("tables.js"), QStringLiteral("--function"), QString::fromLatin1(function) });
        };
        const RunResult first = run("change");
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        const RunResult intact = run("read");
        ASSERT_EQ(intact.exitCode, 0) << intact.err.toStdString();
        ASSERT_TRUE(intact.out.contains("\"return\":\"committed\"")) << intact.out.toStdString();

        ASSERT_EQ(damageStoredEntry(kelocli.home(), QStringLiteral("table_sheetMaterial_0_0"), c.damage), 1);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            const RunResult damaged = run("read");
            EXPECT_TRUE(damaged.finished);
            EXPECT_NE(damaged.exitCode, 0) << damaged.out.toStdString();
            EXPECT_FALSE(damaged.out.contains("\"return\"")) << damaged.out.toStdString();
            EXPECT_TRUE(damaged.err.contains("stored table sheetMaterial (key table_sheetMaterial_0_0) cannot be "
                                             "decoded"))
                << damaged.err.toStdString();
        }
    }
}

} // namespace
} // namespace kelo::cli
