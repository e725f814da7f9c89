// The hooks of a part that an add reads run as they are found when they run:
// a hook module of the script folder that does not load fails its hook at
// every add, each time with its own message, and the part is processed
// without it; the hooks' modules loading while the file is read changes none
// of that.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

const QByteArray addTwice
    = "export function run() {\n"
      "  var file = kelo.sharedData.positionalArguments()[0];\n"
      "  var input = { type: 'assembly', content: { data: kelo.io.fs.readFile(file), id: file } };\n"
      "  var counts = [];\n"
      "  for (var i = 0; i < 2; ++i) {\n"
      "    var added = kelo.graphManipulator.add([input]);\n"
      "    counts.push(added.length === 1 ? added[0].vertices.length : -1);\n"
      "  }\n"
      "  var types = kelo.graph.vertices().map(function (v) { return kelo.node.workStepType(v); });\n"
      "  return JSON.stringify({ counts: counts, bent: types.indexOf('sheetBending') >= 0 });\n"
      "}\n";

int occurrences(const QByteArray& text, const QByteArray& part)
{
    int count = 0;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(AddedPartHooks, AHookModuleThatDoesNotLoadFailsItsHookAtEveryAddAndThePartIsProcessed)
{
    const auto fixture = kelo::testing::fixturePath("generated/L90.step");
    if (fixture.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("add_twice.js"), addTwice);
    // The project name's hook; its module of the script folder comes first.
    kelocli.writeScript(QStringLiteral("lib/graph_utils.js"), "export function setProjectNameIfEmpty( {\n");

    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("add_twice.js"), QStringLiteral("--function"), QStringLiteral("run"),
        QString::fromStdString(fixture.string()) });
    ASSERT_TRUE(result.finished) << result.err.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), "Success") << result.out.toStdString() << result.err.toStdString();
    const QJsonObject value = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    EXPECT_EQ(value.value("counts").toVariant().toList(), (QVariantList { 1, 1 })) << result.out.toStdString();
    EXPECT_TRUE(value.value("bent").toBool()) << result.out.toStdString();

    const QByteArray module = (kelocli.scriptDir() + QStringLiteral("/lib/graph_utils.js")).toUtf8();
    EXPECT_EQ(occurrences(result.err, "Cannot load module \"" + module + "\""), 2) << result.err.toStdString();
    EXPECT_EQ(occurrences(result.err, "setProjectNameIfEmpty(): No usable hook result"), 2) << result.err.toStdString();
}

} // namespace
} // namespace kelo::cli
