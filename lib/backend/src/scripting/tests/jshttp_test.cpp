// io.net.http against a small HTTP server on 127.0.0.1 that lives as long as
// each test.
#include "jshttp.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/logcapture.h>
#include <kelo/testing/recordinghttpserver.h>
#include <kelo/testing/timefactor.h>

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

using kelo::testing::RecordingHttpServer;

// Serves a few fixed paths; "/silent" reads the request and never answers.
void answerFixedPaths(QTcpSocket* socket, const kelo::testing::SeenRequest& seen)
{
    // Binds the socket so that each branch gives only status and body. The third argument carries
    // whole header lines with their CRLF, as the redirect's Location does, and stays empty
    // otherwise.
    const auto send = [socket](const QByteArray& status, const QByteArray& body, const QByteArray& extra = {}) {
        RecordingHttpServer::send(socket, status, body, extra);
    };
    // The chain has no final else, so an unlisted path is left without an answer. "/silent"
    // depends on this, and a mistyped path in a test would end by the timeout instead of as a 404.
    if (seen.path == "/ok") {
        send("200 OK", "hello");
    } else if (seen.path == "/missing") {
        send("404 Not Found", "not here");
    } else if (seen.path == "/fail") {
        send("500 Internal Server Error", "boom");
    } else if (seen.path == "/redirect") {
        send("302 Found", "moved", "Location: /ok\r\n");
    } else if (seen.path == "/echo") {
        // The bars keep empty fields visible: a request without content type and body comes back
        // as "GET||".
        send("200 OK", seen.method + "|" + seen.contentType + "|" + seen.body);
    }
}

// gtest builds a new fixture for each test, so the list of seen requests starts empty and the
// counts below concern one test only.
class JsHttpTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no script runs against a server
    // that is not listening.
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    // "<errorCode> <data as text>"
    QString run(const QString& script)
    {
        // The map is borrowed from Array because a typed array's own map would turn the characters
        // back into numbers. Each byte becomes one character, which suits only single-byte text.
        // An empty body leaves the code and a space, such as "5 ", while data that is no
        // ArrayBuffer gives "not bytes", so the failure tests also prove that data is an empty
        // buffer.
        return runText(engine, "http",
            QStringLiteral(
                "var r = %1; r.errorCode + ' ' + (r.data instanceof ArrayBuffer"
                " ? Array.prototype.map.call(new Uint8Array(r.data), function (c) { return String.fromCharCode(c); })"
                ".join('') : 'not bytes')")
                .arg(script))
            .returnValue.toString();
    }
    // Gives the URL as a JavaScript string literal. Nothing is escaped, so a path must not contain
    // a quote or a backslash.
    QString js(const char* path) const { return QLatin1Char('\'') + server.url(path) + QLatin1Char('\''); }

    // Declared before the engine and therefore destroyed after it, so the server outlives whatever
    // the engine still holds.
    RecordingHttpServer server { answerFixedPaths };
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsHttpTest, AnswersGiveTheErrorCodeAndTheBody)
{
    // The expected text is built from both values: "/missing" must give "203 not here".
    struct Case {
        const char* path;
        int errorCode;
        const char* body;
    };
    // 203: content not found; 401: internal server error.
    const std::vector<Case> cases {
        { "/ok", 0, "hello" },
        { "/missing", 203, "not here" },
        { "/fail", 401, "boom" },
        { "/redirect", 0, "moved" },
    };
    for (const Case& c : cases) {
        // The script has no try, so an HTTP error status has to come back as an ordinary result.
        // The body is kept too: "/fail" still delivers "boom" beside its code.
        EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.get(%1)").arg(js(c.path))),
            QString::number(c.errorCode) + " " + c.body)
            << c.path;
    }
    // The redirect is not followed.
    ASSERT_EQ(server.requests.size(), 4u);
    // The cases run in order, so index 3 is the redirect. Following it would have added a fifth
    // request, for "/ok", and returned "hello" instead of "moved".
    EXPECT_EQ(server.requests[3].path, "/redirect");
}

TEST_F(JsHttpTest, EachMethodSendsItsVerbAndBody)
{
    // A text body arrives unchanged, with the quotes of the JSON intact.
    EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.post(%1, 'application/json', '{\"a\":1}')").arg(js("/echo"))),
        QStringLiteral("0 ") + R"(POST|application/json|{"a":1})");
    // The same parameter also takes a buffer: bytes 65 and 66 come back as "AB".
    EXPECT_EQ(
        run(QStringLiteral("kelo.io.net.http.put(%1, 'application/octet-stream', new Uint8Array([65, 66]).buffer)")
                .arg(js("/echo"))),
        QStringLiteral("0 ") + "PUT|application/octet-stream|AB");
    // The number 12 is accepted as content type and sent as its text. A buffer of length zero is a
    // valid body and leaves the last field empty.
    EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.post(%1, 12, new ArrayBuffer(0))").arg(js("/echo"))),
        QStringLiteral("0 ") + "POST|12|");
    // del takes just the URL, so content type and body are both empty in the echo.
    EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.del(%1)").arg(js("/echo"))), QStringLiteral("0 ") + "DELETE||");
    EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.get(%1)").arg(js("/echo"))), QStringLiteral("0 ") + "GET||");
}

TEST_F(JsHttpTest, TransferFailuresEndTheCallNormally)
{
    // A port nobody listens on: connection refused (1).
    QTcpServer closed;
    // Listening without a port number lets the system choose a free one. The number has to be read
    // before close, after which serverPort gives 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(
        run(QStringLiteral("kelo.io.net.http.get('http://127.0.0.1:%1/x')").arg(port)), QStringLiteral("1 ") + "");
    // An unknown scheme and an empty URL: protocol unknown (301).
    EXPECT_EQ(run("kelo.io.net.http.get('gopher://127.0.0.1/x')"), QStringLiteral("301 ") + "");
    // As with the refused connection, the script gets a result object and no exception; otherwise
    // there would be no "301 " to compare.
    EXPECT_EQ(run("kelo.io.net.http.get('')"), QStringLiteral("301 ") + "");
}

TEST_F(JsHttpTest, ASilentPeerEndsAfterTheTimeout)
{
    auto* http = engine.findChild<kelo::backend::JsHttp*>();
    // findChild gives null when the engine has no such child, so this must hold before the pointer
    // is used.
    ASSERT_NE(http, nullptr);
    // Checks the default before it is replaced; with it, the silent request would hold the test
    // for a minute.
    EXPECT_EQ(http->timeout(), std::chrono::seconds(60));
    // Meant to strike; the request must still reach the server before it,
    // which takes longer in slower builds and on a loaded machine.
    http->setTimeout(kelo::testing::scaled(std::chrono::milliseconds(300)));
    // Cancelled (5).
    EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.get(%1)").arg(js("/silent"))), QStringLiteral("5 ") + "");
    // Shows that the wait ended after the request had arrived, not while connecting, and that the
    // call was not repeated.
    ASSERT_EQ(server.requests.size(), 1u);
}

// The timeout is a program setting, read when the engine builds its objects;
// values that are no positive number of seconds keep the default.
TEST(JsHttpSettings, TheTimeoutComesFromTheProgramSettings)
{
    // Stands outside the loop, so it exists before the first QSettings and is destroyed after the
    // last engine.
    kelo::testing::IsolatedEnvironment environment;
    // Fractions count, so 2.5 becomes 2500 ms, and numeric text such as "15" is read as a number.
    // 1e12 is positive but still gives 60 seconds, so there is an upper bound as well.
    const struct {
        QVariant stored;
        std::chrono::milliseconds timeout;
    } cases[] = {
        { QVariant(), std::chrono::seconds(60) },
        { QVariant(2.5), std::chrono::milliseconds(2500) },
        { QVariant("15"), std::chrono::seconds(15) },
        { QVariant(0), std::chrono::seconds(60) },
        { QVariant(-3), std::chrono::seconds(60) },
        { QVariant("soon"), std::chrono::seconds(60) },
        { QVariant(1e12), std::chrono::seconds(60) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        {
            // The inner scope destroys the settings object, which writes its changes out, before
            // the engine below reads the key.
            QSettings settings;
            settings.setValue(kelo::backend::JsHttp::timeoutSettingKey, c.stored);
            // An invalid variant stands for a missing key. Setting it would still leave an entry
            // behind, so the key is removed afterwards.
            if (!c.stored.isValid()) {
                settings.remove(kelo::backend::JsHttp::timeoutSettingKey);
            }
        }
        MainScriptEngine engine { false, false, {}, std::nullopt };
        auto* http = engine.findChild<kelo::backend::JsHttp*>();
        ASSERT_NE(http, nullptr);
        EXPECT_EQ(http->timeout(), c.timeout);
    }
}

TEST_F(JsHttpTest, ArgumentsConvertLastFirstAndNothingIsSentOnFailure)
{
    // The other two arguments are valid, so the message can only concern the URL. The script would
    // return 'no' if nothing were thrown.
    EXPECT_EQ(runText(engine, "h",
                  "try { kelo.io.net.http.post(undefined, 'text/plain', 'x'); 'no' } catch (e) { e.message }")
                  .returnValue,
        QVariant(
            R"(Error converting script argument of type string (argument 1 "url" is undefined) for function "post")"));
    // An object is refused and not turned into JavaScript's usual "[object Object]" text.
    EXPECT_EQ(runText(engine, "h", "try { kelo.io.net.http.get({}); 'no' } catch (e) { e.message }").returnValue,
        QVariant(
            R"(Error converting script argument of type string (argument 1 "url" is an object) for function "get")"));
    EXPECT_TRUE(server.requests.empty());
}

// A body is bytes: a value without a byte form is a conversion error naming
// the argument, and nothing is sent, on both methods that send one. Texts,
// buffers, the views of a buffer and the text of a number or a boolean are
// sent as before.
TEST_F(JsHttpTest, DataWithoutBytesIsRefusedAndNothingIsSent)
{
    struct Refused {
        const char* data;
        const char* kind;
    };
    // A byteLength property does not make an object a buffer, and an array of numbers is not taken
    // as bytes. Empty arrays are refused too, unlike empty text or an empty buffer.
    const Refused refused[] = {
        { "undefined", "undefined" },
        { "null", "null" },
        { "{}", "an object" },
        { "{ byteLength: 2 }", "an object" },
        { "[65, 66]", "an array" },
        { "[]", "an array" },
        { "new Date(0)", "another kind of value" },
    };
    for (const char* method : { "post", "put" }) {
        for (const Refused& c : refused) {
            SCOPED_TRACE(std::string(method) + " " + c.data);
            // The arg call with several values fills all places in one pass, so a percent sign
            // inside an inserted value is not taken for another place.
            const QString script
                = QStringLiteral("try { kelo.io.net.http.%1(%2, 'text/plain', %3); 'sent' } catch (e) { e.message }")
                      .arg(QLatin1String(method), js("/echo"), QLatin1String(c.data));
            // For put with [] the text ends in: (argument 3 "data" is an array) for function
            // "put".
            EXPECT_EQ(runText(engine, "h", script).returnValue.toString().toStdString(),
                std::string(R"(Error converting script argument of type ArrayBuffer (argument 3 "data" is )") + c.kind
                    + R"() for function ")" + method + "\"");
        }
        // The body is read before the other arguments.
        EXPECT_EQ(runText(engine, "h",
                      QStringLiteral("try { kelo.io.net.http.%1(undefined, {}, null); 'sent' } catch (e) { e.message }")
                          .arg(QLatin1String(method)))
                      .returnValue.toString()
                      .toStdString(),
            std::string(R"(Error converting script argument of type ArrayBuffer (argument 3 "data" is null))")
                + R"( for function ")" + method + "\"");
    }
    // Covers both methods with seven values each and the call with three bad arguments, sixteen
    // calls in all.
    EXPECT_TRUE(server.requests.empty());

    struct Sent {
        const char* data;
        const char* body;
    };
    // Views send only their own window: subarray(1) of "ABC" gives "BC", and the DataView with
    // offset 0 and length 1 gives "A". Empty text is a valid body, although null is not.
    const Sent sent[] = {
        { "'AB'", "AB" },
        { "''", "" },
        { "new Uint8Array([65, 66, 67]).buffer", "ABC" },
        { "new Uint8Array([65, 66, 67]).subarray(1)", "BC" },
        { "new DataView(new Uint8Array([65, 66, 67]).buffer, 0, 1)", "A" },
        { "12", "12" },
        { "true", "true" },
    };
    for (const Sent& c : sent) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(run(QStringLiteral("kelo.io.net.http.put(%1, 'text/plain', %2)").arg(js("/echo"), c.data)),
            QStringLiteral("0 PUT|text/plain|") + c.body);
    }
    // The refused calls added nothing, so the total equals the number of rows here.
    EXPECT_EQ(server.requests.size(), std::size(sent));
}

} // namespace
