#include "scriptserver.h"

#include "runtimelimits.h"

#include <kelo/testing/timefactor.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace kelo::cli::testing {

namespace {

// A field of the process's status in kilobytes, as bytes; 0 when unknown.
std::int64_t statusBytes(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// The inodes of the sockets that listen on `port`, as /proc/<pid>/fd names
// them ("socket:[inode]").
QSet<QByteArray> listeningSockets(std::uint16_t port)
{
    const QByteArray suffix = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QSet<QByteArray> sockets;
    for (const char* path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile table(QString::fromLatin1(path));
        if (!table.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // local address, remote address, state (0A: listening), ..., inode
            if (fields.size() > 9 && fields[1].endsWith(suffix) && fields[3] == "0A") {
                sockets.insert("socket:[" + fields[9] + ']');
            }
        }
    }
    return sockets;
}

// Whether the process holds a socket that listens on `port`. A port found
// free can be taken by another test's server before this one binds it, and
// that server would then answer in its place.
bool listensOn(qint64 pid, std::uint16_t port)
{
    const QSet<QByteArray> sockets = listeningSockets(port);
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(folder + QLatin1Char('/') + name);
        const ssize_t size = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (size > 0 && sockets.contains(QByteArray(target, static_cast<qsizetype>(size)))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::int64_t residentBytes(qint64 pid)
{
    return statusBytes(pid, "VmRSS:");
}

std::int64_t peakResidentBytes(qint64 pid)
{
    return statusBytes(pid, "VmHWM:");
}

std::int64_t mappedBytes(qint64 pid)
{
    return statusBytes(pid, "VmSize:");
}

void startServer(const Kelocli& kelocli, std::uint16_t& port, ServerProcess& server, const QStringList& extra)
{
    {
        // A test that sets no run limit of its own gets one that no legitimate
        // request reaches, whatever the build and the machine's load: a
        // hundred seconds for an idle release build, times the build's time
        // factor, instead of the program's default of 300 s.
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        if (!settings.contains(QLatin1String(serverTimeLimitSettingKey))) {
            settings.setValue(QLatin1String(serverTimeLimitSettingKey), kelo::testing::scaledSeconds(100));
        }
    }
    // A server that lost its port to another one before it could bind it
    // ends; it starts again on another port.
    for (int attempt = 1;; ++attempt) {
        port = freePort();
        QStringList arguments { QStringLiteral("-s"), QStringLiteral("-c"), QStringLiteral("--port"),
            QString::number(port), QStringLiteral("--script-dir"), kelocli.scriptDir() };
        arguments << extra;
        server = kelocli.start(arguments);
        QProcess* process = server.get();
        ASSERT_TRUE(waitFor([&] {
            return (accepts(port) && listensOn(process->processId(), port)) || process->state() == QProcess::NotRunning;
        }));
        if (process->state() == QProcess::Running || attempt == 3) {
            ASSERT_EQ(process->state(), QProcess::Running) << process->readAllStandardError().toStdString();
            return;
        }
    }
}

std::string httpPost(const std::string& body, const std::string& fields)
{
    return "POST / HTTP/1.1\r\n" + fields + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

QJsonObject answerObject(const RawExchange& exchange)
{
    const std::string& text = exchange.received;
    if (text.rfind("HTTP/1.1 200 OK\r\n", 0) != 0) {
        return {};
    }
    const auto body = text.find("\r\n\r\n");
    return QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(body + 4))).object();
}

void expectStillServing(std::uint16_t port, const QProcess& server, const char* module)
{
    EXPECT_EQ(server.state(), QProcess::Running);
    const std::string call = std::string(R"({"modulePath":")") + module + R"(","functionName":"add","args":[2,3]})";
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call))).value("return").toInt(), 5) << module;
}

QJsonObject scriptRequest(std::uint16_t port, QProcess& server, const char* module, const char* function,
    const QJsonArray& args, QByteArray* log)
{
    const QJsonObject body { { "modulePath", module }, { "functionName", function }, { "args", args } };
    const std::string text = httpPost(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
    std::string answer;
    std::atomic<bool> done { false };
    std::thread client([&] {
        answer = rawExchange(port, text).received;
        done = true;
    });
    const auto drain = [&] {
        const QByteArray out = server.readAllStandardOutput();
        const QByteArray err = server.readAllStandardError();
        if (log != nullptr) {
            *log += out + err;
        }
    };
    while (!done) {
        server.waitForReadyRead(50);
        drain();
    }
    client.join();
    drain();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << function << ": " << answer.substr(0, 300);
    const auto at = answer.find("\r\n\r\n");
    return QJsonDocument::fromJson(QByteArray::fromStdString(at == std::string::npos ? "" : answer.substr(at + 4)))
        .object();
}

QJsonValue scriptCall(
    std::uint16_t port, QProcess& server, const char* module, const char* function, const QJsonArray& args)
{
    const QJsonObject result = scriptRequest(port, server, module, function, args);
    EXPECT_EQ(result.value("type").toString().toStdString(), "Success")
        << function << ": " << result.value("error").toString().toStdString();
    return result.value("return");
}

} // namespace kelo::cli::testing
