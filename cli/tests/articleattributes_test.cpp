// Article attributes set by scripts through the real program: the older form
// is read in its own form before its content is dropped, so that a malformed
// one fails the call and leaves the article as it was.
#include "kelocliprocess.h"

#include <kelo/testing/fixtures.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

// Runs one script through the program that tries five values on the plate's article, and compares
// what each try reports. Before each try the script sets a known note and reads the attributes
// back. It then answers with the call's result or error message, followed by "kept" if the
// attributes still read the same, or else by the attributes themselves. Setting the note anew
// keeps the tries independent of their order. The test looks the answers up by the script's
// labels, so both sides must spell them alike.
const QByteArray attributesModule = R"js(
export function run() {
  var gm = kelo.graphManipulator, g = kelo.graph, node = kelo.node;
  var path = kelo.sharedData.positionalArguments()[0];
  gm.add([{ type: 'assembly', content: { data: kelo.io.fs.readFile(path), id: 'p' } }]);
  function article() { return g.articles()[0][0]; }
  function attributes() { return JSON.stringify(node.articleAttributes(article())); }
  function tried(value) {
    gm.changeArticleAttributes(article(), { userData: { note: 'kept' } });
    var before = attributes(), answer;
    try { answer = String(gm.changeArticleAttributes(article(), value)); } catch (e) { answer = 'error: ' + e.message; }
    return answer + ' ' + (attributes() === before ? 'kept' : attributes());
  }
  var legacy = function (attachments) { return { serialization_version: 0, name: 'old', attachments: attachments }; };
  return JSON.stringify({
    'a number as attachment': tried(legacy([42])),
    'a number as attachments': tried(legacy(5)),
    'an attachment without data': tried(legacy([{ name: 'a.txt' }])),
    'well-formed attachments': tried(legacy([{ name: 'a.txt', data: 'text' }])),
    'current form': tried({ userData: { note: 'new' } }),
  });
}
)js";

TEST(ArticleAttributes, AnOlderFormWithAMalformedAttachmentFailsTheCallAndChangesNothing)
{
    const auto fixtures = kelo::testing::fixturesRoot();
    if (fixtures.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("attributes.js"), attributesModule);
    const RunResult result = kelocli.run({ QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-c"),
        QStringLiteral("-m"), QStringLiteral("attributes.js"), QStringLiteral("--function"), QStringLiteral("run"),
        QString::fromStdString((fixtures / "generated/plate_200x100.step").string()) });
    // The script catches the refused calls itself, so the run still ends with 0 although three of
    // its calls fail.
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
    ASSERT_EQ(answer.value("type").toString(), QString("Success")) << answer.value("error").toString().toStdString();
    // The script returns a string made by JSON.stringify, so the answer is parsed once for its
    // envelope and again for the values in it.
    const QJsonObject values = QJsonDocument::fromJson(answer.value("return").toString().toUtf8()).object();
    // Builds the whole text of a refused try. The closing "kept" comes from the script's
    // comparison, so one equality covers both the message and the unchanged attributes.
    const auto refused = [](const char* field, const char* kind) {
        return std::string("error: Error converting script argument of type ArticleAttributes (argument 2 "
                           "\"attributes\", field \"")
            + field + "\" is " + kind + ") for function \"changeArticleAttributes\" kept";
    };
    EXPECT_EQ(values.value("a number as attachment").toString().toStdString(), refused("attachments[0]", "a number"));
    EXPECT_EQ(values.value("a number as attachments").toString().toStdString(), refused("attachments", "a number"));
    EXPECT_EQ(values.value("an attachment without data").toString().toStdString(),
        refused("attachments[0].data", "undefined"));
    // The older form's content is dropped: the article keeps no user data.
    EXPECT_EQ(values.value("well-formed attachments").toString().toStdString(), R"(true {"userData":{}})");
    // The new note replaces "kept", so the script prints the attributes instead of that word.
    EXPECT_EQ(values.value("current form").toString().toStdString(), R"(true {"userData":{"note":"new"}})");
}

} // namespace
} // namespace kelo::cli
