// Tables committed by one module run are there for the next run of the
// program, through the embedded table store in the temporary home.
#include "kelocliprocess.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kelo::cli
