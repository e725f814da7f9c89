#pragma once
// The program run as an HTTP server on loopback, and the script requests a
// peer system sends it.

#include "kelocliprocess.h"
#include "rawhttpclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelo::cli::testing {

using ServerProcess = std::unique_ptr<QProcess, std::function<void(QProcess*)>>;

// Starts the server of the home's script folder on a free port (`port` says
// which) and waits until it accepts on a socket of its own; a server that
// does not come up in three tries fails the test with its error output. Unless the test has set a run limit
// (script/server_time_limit_seconds), the server gets one stretched by the
// build's time factor (kelo/testing/timefactor.h).
void startServer(const Kelocli& kelocli, std::uint16_t& port, ServerProcess& server, const QStringList& extra = {});

// The resident memory of a process in bytes, 0 when unknown.
std::int64_t residentBytes(qint64 pid);
// The most memory the process has had resident since it started, in bytes; 0 when unknown.
std::int64_t peakResidentBytes(qint64 pid);
// The bytes of the address space the process maps, resident or not.
std::int64_t mappedBytes(qint64 pid);

// A request to the server's root with `body`; `fields` are the header lines
// before the length.
std::string httpPost(const std::string& body, const std::string& fields = "Host: 127.0.0.1\r\n");

// The JSON object of an answer with status 200, or an empty object.
QJsonObject answerObject(const RawExchange& exchange);

// The server still runs and answers: the module's add(2, 3) gives 5.
void expectStillServing(std::uint16_t port, const QProcess& server, const char* module);

// The whole answer object of one script request, which must have status 200.
// The server logs a lot while it imports models: its output is drained
// meanwhile, so that a full pipe never stops it, and appended to `log` when
// given.
QJsonObject scriptRequest(std::uint16_t port, QProcess& server, const char* module, const char* function,
    const QJsonArray& args, QByteArray* log = nullptr);

// The return value of a script request that must succeed.
QJsonValue scriptCall(
    std::uint16_t port, QProcess& server, const char* module, const char* function, const QJsonArray& args);

} // namespace kelo::cli::testing
