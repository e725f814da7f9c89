// The program as an HTTP server: raw requests over loopback, a real client,
// file serving, io-stream mode and the safety limits.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/timefactor.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QNetworkInterface>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::rawExchange;
using testing::RawExchange;
using testing::RunResult;

const std::string okJson = "HTTP/1.1 200 OK\r\nServer: Boost.Beast/330\r\nContent-Type: application/json\r\n"
                           "Connection: close\r\nContent-Length: ";

std::string post(const std::string& body, const std::string& version = "1.1")
{
    return "POST / HTTP/" + version + "\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

std::string withLength(const std::string& body)
{
    return std::to_string(body.size()) + "\r\n\r\n" + body;
}

// curl's limit for one transfer: `seconds` in an idle release build,
// stretched by the build's time factor.
std::string curlMaxTime(int seconds)
{
    return " --max-time " + std::to_string(kelo::testing::scaledSeconds(seconds)) + " ";
}

// Runs a command and returns its standard output.
std::string shell(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe.get()) != nullptr) {
        output += buffer;
    }
    return output;
}

class KelocliServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("m.js"),
            "export function add(a, b) { return a + b; }\n"
            "export function count() { return arguments.length; }\n"
            "export function fail() { throw new Error(\"bad\"); }\n");
        QDir(kelocli.home()).mkpath(QStringLiteral("www/sub"));
        QFile index(QDir(kelocli.home()).filePath(QStringLiteral("www/index.html")));
        index.open(QIODevice::WriteOnly);
        index.write("<html>hi</html>");
        QFile secret(QDir(kelocli.home()).filePath(QStringLiteral("secret.txt")));
        secret.open(QIODevice::WriteOnly);
        secret.write("secret");
    }

    // Starts a server on a free port and waits until it accepts.
    void startServer(const QStringList& extra = {}) { testing::startServer(kelocli, port, server, extra); }

    QByteArray stopServer()
    {
        server->terminate();
        server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000);
        return server->readAllStandardError();
    }

    Kelocli kelocli;
    testing::ServerProcess server;
    std::uint16_t port = 0;
};

TEST_F(KelocliServerTest, ScriptRequestsOverRawBytes)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case {
        std::string request;
        std::string answer;
    };
    const std::string badRequest = "HTTP/1.1 400 Bad Request\r\nServer: Boost.Beast/330\r\nContent-Type: "
                                   "application/json\r\nConnection: close\r\nContent-Length: 25\r\n\r\n"
                                   "{\"error\" : \"Bad request\"}";
    const std::vector<Case> cases {
        { post(R"({"modulePath":"m.js","functionName":"add","args":[2,3]})"),
            okJson + withLength(R"({"error":"","return":5,"runId":"serverRequest","type":"Success"})") },
        { post(R"({"modulePath":"m.js","functionName":"count"})", "1.0"),
            okJson + withLength(R"({"error":"","return":0,"runId":"serverRequest","type":"Success"})") },
        { post(R"({"modulePath":"m.js","functionName":"count","args":{"a":1}})"),
            okJson + withLength(R"({"error":"","return":0,"runId":"serverRequest","type":"Success"})") },
        { post("[1]"), badRequest },
        { post(R"({"modulePath":"../m.js","functionName":"add"})"), badRequest },
        { post(R"({"modulePath":"m.js","functionName":1})"), badRequest },
        { "PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", badRequest },
        { "GET / HTTP/1.1\r\n\r\n",
            "HTTP/1.1 404 Not Found\r\nServer: Boost.Beast/330\r\nContent-Type: application/json\r\nConnection: "
            "close\r\nContent-Length: 23\r\n\r\n{\"error\" : \"Not found\"}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const RawExchange result = rawExchange(port, c.request);
        EXPECT_EQ(result.received, c.answer);
    }
    const RawExchange failed = rawExchange(port, post(R"({"modulePath":"m.js","functionName":"fail"})"));
    EXPECT_EQ(failed.received.substr(0, okJson.size()), okJson);
    EXPECT_NE(failed.received.find(R"("type":"Error"})"), std::string::npos);

    const QByteArray log = stopServer();
    EXPECT_NE(log.indexOf("Server started.  Listening on port " + QByteArray::number(port)), -1);
    EXPECT_NE(log.indexOf("processServerRequest(): Invalid value for key args.  Expecting array."), -1);
    EXPECT_NE(log.indexOf("For now server root is mandatory but missing."), -1);
}

TEST_F(KelocliServerTest, ARealClientGetsTheResult)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const std::string body = shell("curl -s" + curlMaxTime(20)
        + "-X POST -d '{\"modulePath\":\"m.js\",\"functionName\":\"add\",\"args\":[\"a\",\"b\"]}' " + url);
    EXPECT_EQ(body, R"({"error":"","return":"ab","runId":"serverRequest","type":"Success"})");
    // Several requests one after another on what the client would reuse.
    const std::string twice = shell("curl -s" + curlMaxTime(20)
        + "-d '{\"modulePath\":\"m.js\",\"functionName\":\"add\",\"args\":[1,1]}' " + url + " " + url);
    EXPECT_EQ(twice,
        R"({"error":"","return":2,"runId":"serverRequest","type":"Success"})"
        R"({"error":"","return":2,"runId":"serverRequest","type":"Success"})");
}

TEST_F(KelocliServerTest, FilesBelowTheServerRoot)
{
    const QString root = QDir(kelocli.home()).filePath(QStringLiteral("www"));
    QFile::link(QDir(kelocli.home()).filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/link.txt"));
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--server-root"), root }));
    struct Case {
        std::string target;
        std::string statusLine;
    };
    const std::vector<Case> cases {
        { "/", "HTTP/1.1 200 OK" },
        { "/index.html?v=2", "HTTP/1.1 404 Not Found" },
        { "/../secret.txt", "HTTP/1.1 400 Bad Request" },
        { "/sub/../../secret.txt", "HTTP/1.1 400 Bad Request" },
        { "/link.txt", "HTTP/1.1 404 Not Found" },
        { "/sub", "HTTP/1.1 500 Internal Server Error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const RawExchange result = rawExchange(port, "GET " + c.target + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(result.received.substr(0, c.statusLine.size()), c.statusLine);
    }
    EXPECT_EQ(rawExchange(port, "GET / HTTP/1.1\r\n\r\n").received,
        "HTTP/1.1 200 OK\r\nServer: Boost.Beast/330\r\nContent-Type: text/html\r\nConnection: close\r\n"
        "Content-Length: 15\r\n\r\n<html>hi</html>");
}

TEST_F(KelocliServerTest, PassThroughRunsScriptTextAndAScriptMayEndTheServer)
{
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    EXPECT_EQ(rawExchange(port, post("6 * 7")).received,
        okJson + withLength(R"({"error":"","return":42,"runId":"serverRequest","type":"Success"})"));
    // A JSON body is script text too (here not a valid one).
    const RawExchange json = rawExchange(port, post(R"({"modulePath":"m.js"})"));
    EXPECT_EQ(json.received.substr(0, okJson.size()), okJson);
    EXPECT_NE(json.received.find(R"("runId":"serverRequest")"), std::string::npos);
    // The request that quits gets no answer.
    EXPECT_EQ(rawExchange(port, post("kelo.quit()")).received, "");
    ASSERT_TRUE(server->waitForFinished(kelo::testing::scaledSeconds(20) * 1000));
    // The JSON body did not run as a script.
    EXPECT_EQ(server->exitCode(), 4);
    EXPECT_EQ(server->readAllStandardError().count("[info] quitting"), 1);
}

TEST_F(KelocliServerTest, ListensOnTheLoopbackAddressUnlessToldOtherwise)
{
    QHostAddress external;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            external = address;
            break;
        }
    }
    if (external.isNull()) {
        GTEST_SKIP() << "no address besides the loopback one";
    }
    const std::string viaExternal = "curl -s" + curlMaxTime(5) + "-o /dev/null -w '%{http_code}' -d '1' http://"
        + external.toString().toStdString() + ":";

    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through") }));
    EXPECT_EQ(shell(viaExternal + std::to_string(port) + "/"), "000");
    stopServer();

    ASSERT_NO_FATAL_FAILURE(startServer(
        { QStringLiteral("--pass-through"), QStringLiteral("--listen-address"), QStringLiteral("0.0.0.0") }));
    // Reachable now, but script text only from this machine's loopback address.
    EXPECT_EQ(shell(viaExternal + std::to_string(port) + "/"), "400");
    EXPECT_EQ(rawExchange(port, post("1")).received.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_NE(stopServer().indexOf("Pass-through requests are accepted from the loopback address only"), -1);
}

TEST_F(KelocliServerTest, ABusyPortEndsTheRunWithANetworkError)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const RunResult second = kelocli.run({ QStringLiteral("-s"), QStringLiteral("--port"), QString::number(port) });
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.indexOf("[error] Cannot start server using port " + QByteArray::number(port)), -1);
    EXPECT_NE(second.err.indexOf("[error] Cannot connect to socket.  Ensure the port specified is available."), -1);
}

// A server that cannot listen says why, with the address and the system's
// reason, not only that the port may be in use.
TEST_F(KelocliServerTest, AServerThatCannotListenSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QByteArray busy = QByteArray::number(port);
    const QByteArray free = QByteArray::number(testing::freePort());
    struct Case {
        QStringList arguments;
        QByteArray error;
    };
    const std::vector<Case> cases {
        { { "--listen-address", "999.1.1.1", "--port", free },
            "[error] Cannot start server using port " + free + ". Cannot listen on 999.1.1.1: Invalid argument\n" },
        { { "--port", busy },
            "[error] Cannot start server using port " + busy
                + ". Cannot listen on 127.0.0.1: bind: Address already in use\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult result = kelocli.run(QStringList { "-s" } + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.indexOf(c.error), -1) << result.err.toStdString();
    }
}

// A server root that is no folder starts the server with a warning that
// says so: it answers every file request 404, and scripts as ever.
TEST_F(KelocliServerTest, AServerRootThatIsNoFolderIsNamedAtTheStart)
{
    const QString missing = QDir(kelocli.home()).filePath(QStringLiteral("wwww"));
    ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--server-root"), missing }));
    EXPECT_EQ(rawExchange(port, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").received.substr(0, 22),
        "HTTP/1.1 404 Not Found");
    EXPECT_EQ(
        testing::answerObject(rawExchange(port, post(R"({"modulePath":"m.js","functionName":"add","args":[1,2]})")))
            .value("return")
            .toInt(),
        3);
    EXPECT_NE(stopServer().indexOf("[warning] Option \"server-root\": \"" + missing.toUtf8()
                  + "\" does not exist: every file request is answered 404 (Not Found)."),
        -1);
}

TEST_F(KelocliServerTest, IoStreamAnswersLineByLine)
{
    const QByteArray input = "{\"modulePath\":\"m.js\",\"functionName\":\"add\",\"args\":[1,2]}\n"
                             "\n"
                             "{\"modulePath\":\"m.js\",\"functionName\":\"add\",\"args\":[\"x\",\"y\"]}\r\n";
    const RunResult compact = kelocli.run({ QStringLiteral("-s"), QStringLiteral("--io-stream"), QStringLiteral("-c"),
                                              QStringLiteral("--script-dir"), kelocli.scriptDir() },
        input);
    EXPECT_EQ(compact.exitCode, 0);
    EXPECT_EQ(compact.out,
        R"({"error":"","return":3,"runId":"serverRequest","type":"Success"})"
        "\n"
        R"({"error" : "Bad request"})"
        "\n"
        R"({"error":"","return":"xy","runId":"serverRequest","type":"Success"})"
        "\n");
    EXPECT_NE(compact.err.indexOf("[info] Server started.  Listening to std::cin"), -1);
    EXPECT_NE(compact.err.indexOf("[info] Connection to client closed.  Shutting down."), -1);

    const RunResult indented = kelocli.run(
        { QStringLiteral("-s"), QStringLiteral("--io-stream"), QStringLiteral("--pass-through") }, "1 + 1\n");
    EXPECT_EQ(indented.out,
        "{\n    \"error\": \"\",\n    \"return\": 2,\n    \"runId\": \"serverRequest\",\n"
        "    \"type\": \"Success\"\n}\n\n");
}

// The lock files below the home: a write of the settings (the table cache's
// among them) cut short leaves its lock behind.
QStringList lockFilesBelow(const QString& home)
{
    QStringList locks;
    QDirIterator files(home, { QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        locks << files.next();
    }
    return locks;
}

// A server stopped by SIGTERM right after a table change ends as the
// program's own end does: it says so, prints its profile, and the table
// cache is written out before the process goes, so that no write is cut
// inside the lock of the settings.
TEST_F(KelocliServerTest, SigtermRightAfterATableChangeEndsTheServerWithItsWritesDone)
{
    const int stops = kelo::testing::sanitizedBuild ? 5 : 20;
    for (int stop = 0; stop < stops; ++stop) {
        SCOPED_TRACE(stop);
        ASSERT_NO_FATAL_FAILURE(startServer({ QStringLiteral("--pass-through"), QStringLiteral("--profile") }));
        const std::string change = "var t = kelo.tables.getDefault('sheetMaterial'); t.content[0].description = "
                                   "'stop "
            + std::to_string(stop) + "'; kelo.tables.setInternalTable(t); kelo.tables.commit(); 1";
        EXPECT_EQ(testing::answerObject(rawExchange(port, post(change))).value("return").toInt(), 1);
        const QByteArray log = stopServer();
        const int received = log.indexOf("[info] SIGTERM received");
        EXPECT_NE(received, -1) << log.toStdString();
        EXPECT_GT(log.indexOf("[info] quitting"), received) << log.toStdString();
        EXPECT_GT(log.indexOf("Function call profile of invokables:"), received) << log.toStdString();
        EXPECT_NE(log.indexOf("tables.setInternalTable"), -1) << log.toStdString();
        EXPECT_EQ(lockFilesBelow(kelocli.home()), QStringList());
    }
    // The last change is what the next run reads.
    const RunResult next
        = kelocli.run({ QStringLiteral("-c") }, "kelo.tables.get('sheetMaterial').content[0].description\n");
    EXPECT_EQ(next.out.toStdString(),
        R"({"error":"","return":"stop )" + std::to_string(stops - 1)
            + R"(","runId":"1","type":"Success"})"
              "\n");
}

// The write of the table cache that a server's start makes after a table
// change, held up by another program's lock of the cache file: SIGTERM ends
// the server once the write is done, with the data and its checksum stored.
TEST_F(KelocliServerTest, SigtermWaitsForTheTableCacheWriteUnderWay)
{
    const RunResult change = kelocli.run({ QStringLiteral("-c") },
        "var t = kelo.tables.getDefault('sheetMaterial'); t.content[0].description = 'written before the end'; "
        "kelo.tables.setInternalTable(t); kelo.tables.commit(); 1\n");
    ASSERT_EQ(change.out,
        R"({"error":"","return":1,"runId":"1","type":"Success"})"
        "\n");
    const QString cacheFile = QDir(kelocli.home()).filePath(QStringLiteral("cache/Korvalia/Kelocli/table_cache.ini"));
    const auto cacheFlag = [this] {
        return QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
            .value(QStringLiteral("BoolCache/table_cache_available"))
            .toBool();
    };
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue(QStringLiteral("BoolCache/table_cache_available"), false);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cacheFile).path()));
    QLockFile otherProgram(cacheFile + QStringLiteral(".lock"));
    ASSERT_TRUE(otherProgram.tryLock(0));
    ASSERT_NO_FATAL_FAILURE(startServer());
    // The write has begun: it has set the flag, and waits for the lock.
    ASSERT_TRUE(testing::waitFor(cacheFlag));
    server->terminate();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    otherProgram.unlock();
    ASSERT_TRUE(server->waitForFinished(kelo::testing::scaledSeconds(10) * 1000));
    const QByteArray log = server->readAllStandardError();
    EXPECT_NE(log.indexOf("[info] SIGTERM received"), -1) << log.toStdString();
    const QByteArray data = QSettings(cacheFile, QSettings::IniFormat)
                                .value(QStringLiteral("ByteArrayIni/table_cache_data"))
                                .toByteArray();
    EXPECT_TRUE(data.contains("written before the end"));
    EXPECT_EQ(QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
                  .value(QStringLiteral("String/database_table_cache_checksum"))
                  .toString()
                  .toStdString(),
        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(lockFilesBelow(kelocli.home()), QStringList());
}

// A program that ends between making a lock file of the settings and writing
// its process id into it leaves the file empty, which Qt takes for held for
// half a minute. The next run removes such a lock, whose writer holds it no
// more, and writes its settings at once (a run that waited would outlast
// the limit, 5 s in an idle release build).
TEST_F(KelocliServerTest, AnEmptyLockWhoseWriterIsGoneCostsTheNextRunNoWait)
{
    const QString cacheLock
        = QDir(kelocli.home()).filePath(QStringLiteral("cache/Korvalia/Kelocli/table_cache.ini.lock"));
    const QStringList locks { kelocli.nativeSettingsFile() + QStringLiteral(".lock"),
        kelocli.iniFile() + QStringLiteral(".lock"), cacheLock };
    for (const QString& lock : locks) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).path()));
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << lock.toStdString();
    }
    // The shell's history goes to the INI store, the table change to the
    // cache file and the native store.
    const RunResult result = kelocli.run({ QStringLiteral("-c") },
        "var t = kelo.tables.getDefault('sheetMaterial'); t.content[0].description = 'after'; "
        "kelo.tables.setInternalTable(t); kelo.tables.commit(); 1\n",
        5000);
    ASSERT_TRUE(result.finished) << result.err.toStdString();
    EXPECT_EQ(result.out,
        R"({"error":"","return":1,"runId":"1","type":"Success"})"
        "\n");
    for (const QString& lock : locks) {
        EXPECT_NE(result.err.indexOf("[info] Removed the empty lock file " + lock.toUtf8()), -1)
            << result.err.toStdString();
    }
    EXPECT_EQ(lockFilesBelow(kelocli.home()), QStringList());
    EXPECT_EQ(QSettings(kelocli.iniFile(), QSettings::IniFormat)
                  .value("StringListCommandLineHistory/lines")
                  .toStringList()
                  .size(),
        1);
    const RunResult next
        = kelocli.run({ QStringLiteral("-c") }, "kelo.tables.get('sheetMaterial').content[0].description\n", 5000);
    EXPECT_EQ(next.out,
        R"({"error":"","return":"after","runId":"1","type":"Success"})"
        "\n");
}

} // namespace
} // namespace kelo::cli
