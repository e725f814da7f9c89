// A short shop session on the server that succeeds (parts added, priced, the
// documents made) logs nothing at error level, and its documents name the
// processes by their display names, not by their identifiers.
#include "kelocliprocess.h"
#include "scriptserver.h"

#include <kelo/testing/fixtures.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace kelo::cli {
namespace {

// Runs inside the server, where the graph of the session is at hand, and returns the documents as
// HTML so that the test can search their text. The job card is made for the article of the first
// die bending vertex; without such a vertex the result is an empty string, which the test reports
// as a failure.
const QByteArray probeModule = R"(
import { createInternalCalc } from 'qrc:/js/src/export_calculation.js';
import { createJobCard } from 'qrc:/js/src/export_job_card.js';
export function calcHtml() { return kelo.documentCreator.renderIntoHtml(createInternalCalc(), { orientation: 'portrait' }); }
export function jobCardHtml() {
    var vertex = kelo.graph.vertices().find(function (v) { return kelo.node.processType(v) === 'dieBending'; });
    return vertex === undefined ? '' : kelo.documentCreator.renderIntoHtml(createJobCard(kelo.graph.article(vertex)),
        { orientation: 'portrait' });
}
)";

// The file's bytes travel as base64, since JSON cannot carry binary data. ADD_FAILURE is used
// because a fatal assertion cannot stand in a function that returns a value; the upload then goes
// on with empty data.
QJsonObject upload(const char* id, const std::string& path)
{
    const std::string bytes = kelo::testing::readFixture(path);
    if (bytes.empty()) {
        ADD_FAILURE() << kelo::testing::fixtureAbsent(path);
    }
    return { { "importId", id }, { "data", QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64()) } };
}

// The API function's arguments travel as JSON text inside one string argument of the request, so
// they are serialized on their own here.
QString argsText(const QJsonArray& args)
{
    return QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

TEST(SessionLog, AShopSessionThatSucceedsLogsNoErrorAndNamesItsProcesses)
{
    if (kelo::testing::fixturesRoot().empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    testing::Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("probe.js"), probeModule);
    std::uint16_t port = 0;
    testing::ServerProcess server;
    testing::startServer(kelocli, port, server);
    // A fatal assertion in a helper ends the helper, not the test, so the test has to look for it
    // and stop itself.
    if (HasFatalFailure()) {
        return;
    }
    // Both lambdas pass this buffer with their requests, and the search for error lines at the end
    // reads it.
    QByteArray log;
    // A failed call is recorded without ending the test, and the value returned is then whatever
    // the answer holds under "return".
    const auto shop = [&](const char* key, const QJsonArray& args) {
        const QJsonObject answer = testing::scriptRequest(port, *server, "src/external_api_shop.js", "callApiFunction",
            { QString::fromLatin1(key), argsText(args) }, &log);
        EXPECT_EQ(answer.value("type").toString().toStdString(), "Success")
            << key << ": " << answer.value("error").toString().toStdString();
        return answer.value("return");
    };
    const auto probe = [&](const char* function) {
        const QJsonObject answer = testing::scriptRequest(port, *server, "probe.js", function, {}, &log);
        EXPECT_EQ(answer.value("type").toString().toStdString(), "Success")
            << function << ": " << answer.value("error").toString().toStdString();
        return answer.value("return").toString();
    };

    shop("clearGraph", {});
    QJsonArray uploads { upload("plate", "generated/plate_200x100.step"),
        upload("bracket", "step/sm_hat_bracket_t2.step") };
    QJsonArray addArgs;
    // Appending nests the list: the function gets one argument, an array of two uploads, as in
    // [[plate, bracket]].
    addArgs.append(uploads);
    const QJsonArray added = shop("addData", addArgs).toArray();
    // One result for each upload. This also stops the test when addData failed, as a value that is
    // no array converts to an empty one.
    ASSERT_EQ(added.size(), 2);
    QJsonArray none;
    // The text sent is [[]], one argument that is an empty list, and not [], which would be no
    // argument.
    none.append(QJsonArray {});
    const QJsonObject data = shop("createShopBackendProjectData", none).toObject();
    EXPECT_TRUE(data.value("calcHtml").toString().contains(QStringLiteral("<")));
    const QString calc = probe("calcHtml");
    const QString jobCard = probe("jobCardHtml");

    // The run succeeded: not one line at error level.
    QStringList errors;
    for (const QByteArray& line : log.split('\n')) {
        // Matches the level field of a log line, so a message that merely mentions an error is not
        // counted.
        if (line.contains("] [error] ")) {
            errors << QString::fromUtf8(line);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.size() << " error lines, the first: " << errors.value(0).toStdString();

    // Process types by their English display names; identifiers and keys
    // never show.
    for (const QString& document : { calc, data.value("calcHtml").toString() }) {
        EXPECT_TRUE(document.contains(QStringLiteral("Die Bending"))) << "no display name of die bending";
        EXPECT_TRUE(document.contains(QStringLiteral("Σ Tr"))) << "the setup time's abbreviation";
        EXPECT_TRUE(document.contains(QStringLiteral("Σ Te"))) << "the unit time's abbreviation";
        // With the angle brackets, a name counts where it is the whole text of an element, so
        // "sheet" within a longer text is allowed. The last two must not occur anywhere.
        for (const char* raw : { ">sheet<", ">dieBending<", ">sheet_0<", "laserSheetCutting", "abbr" }) {
            EXPECT_FALSE(document.contains(QString::fromLatin1(raw))) << raw;
        }
    }
    // An empty card would pass the last check below without having shown anything.
    ASSERT_FALSE(jobCard.isEmpty()) << "the bracket has no bending node";
    EXPECT_TRUE(jobCard.contains(QStringLiteral(">Tr<"))) << jobCard.left(2000).toStdString();
    EXPECT_TRUE(jobCard.contains(QStringLiteral(">Te<")));
    EXPECT_FALSE(jobCard.contains(QStringLiteral("abbr")));
}

} // namespace
} // namespace kelo::cli
