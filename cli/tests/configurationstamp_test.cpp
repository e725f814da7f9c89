// A start that finds the tables the built-in configuration left unchanged last
// time skips it; the tables and settings a module then sees are the same as
// after a start that configured.
#include "kelocliprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ConfigurationStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("tables.js"),
            "import { TableType } from 'qrc:/js/lib/generated/enum.js';\n"
            "import { createUpdatedTable, getSettingOrDefault } from 'qrc:/js/lib/settings_table.js';\n"
            "export function commit() { return kelo.tables.commit(); }\n"
            // A result holds no megabytes: every table as its size and a
            // hash of its JSON, the settings table in full.
            "function hash(text) {\n"
            "    let h = 2166136261;\n"
            "    for (let i = 0; i < text.length; ++i) { h = Math.imul(h ^ text.charCodeAt(i), 16777619) >>> 0; }\n"
            "    return h;\n"
            "}\n"
            "export function dump() {\n"
            "    return [kelo.tables.get('setting'), Array.from(TableType, (type) => {\n"
            "        const json = kelo.tables.toJson(type);\n"
            "        return [type, kelo.tables.isInternalTable(type), kelo.tables.isExternalTable(type),\n"
            "            json.length, hash(json)];\n"
            "    })];\n"
            "}\n"
            "export function version() { return getSettingOrDefault('tableMigrationVersion'); }\n"
            "export function rewind() {\n"
            "    kelo.tables.setInternalTable({ type: 'setting',\n"
            "        content: createUpdatedTable('tableMigrationVersion', 20) });\n"
            "    return kelo.tables.commit();\n"
            "}\n");
    }

    RunResult run(const char* function) const
    {
        return kelocli.run(
            { QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"), QStringLiteral("-m"),
                QStringLiteral("tables.js"), QStringLiteral("--function"), QString::fromLatin1(function) });
    }

    QString stampFile() const
    {
        return QDir(kelocli.home()).filePath(QStringLiteral("data/Korvalia/Kelocli/configuration.stamp"));
    }

    Kelocli kelocli;
};

TEST_F(ConfigurationStampTest, ASkippedConfigurationLeavesWhatAConfiguringStartLeaves)
{
    // A fresh store: the configuration fills every table, so nothing is
    // stamped; the commit stores what it filled.
    const RunResult committed = run("commit");
    ASSERT_EQ(committed.exitCode, 0) << committed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stampFile()));

    // The stored tables: the configuration changes nothing and stamps that.
    const RunResult configured = run("dump");
    ASSERT_EQ(configured.exitCode, 0) << configured.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(stampFile()));
    const QByteArray stamp = readFile(stampFile());
    const QByteArray settings = readFile(kelocli.iniFile());

    // The same store again: skipped, and nothing a module sees differs.
    const RunResult skipped = run("dump");
    ASSERT_EQ(skipped.exitCode, 0) << skipped.err.toStdString();
    EXPECT_TRUE(skipped.out == configured.out) << "the tables differ after a skipped configuration";
    EXPECT_TRUE(skipped.out.contains("\"tableMigrationVersion\"")) << skipped.out.left(2000).toStdString();
    EXPECT_EQ(readFile(stampFile()), stamp);
    EXPECT_EQ(readFile(kelocli.iniFile()), settings);
}

TEST_F(ConfigurationStampTest, ChangedStoredTablesAreConfiguredAgain)
{
    ASSERT_EQ(run("commit").exitCode, 0);
    const RunResult stamped = run("version");
    ASSERT_EQ(stamped.exitCode, 0) << stamped.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(stampFile()));
    EXPECT_TRUE(stamped.out.contains("\"return\":21")) << stamped.out.toStdString();

    // A store that is one migration step behind: the stamp of the old tables
    // does not apply, and the migration brings the setting up to date again.
    const RunResult rewound = run("rewind");
    ASSERT_EQ(rewound.exitCode, 0) << rewound.err.toStdString();
    const RunResult migrated = run("version");
    ASSERT_EQ(migrated.exitCode, 0) << migrated.err.toStdString();
    EXPECT_TRUE(migrated.out.contains("\"return\":21")) << migrated.out.toStdString();
}

} // namespace
} // namespace kelo::cli
