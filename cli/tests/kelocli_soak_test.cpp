// Many clients at once against one server, good requests mixed with hostile
// ones: every good answer is the one the request gets alone, every hostile
// one is refused as it is alone, and the server ends at about the size it
// had when idle.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/timefactor.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using namespace std::chrono_literals;
using testing::httpPost;
using testing::rawExchange;

const QByteArray soakModule = R"(
export function add(a, b) { return a + b; }
export function text(tag, n) { return tag + ":" + "y".repeat(n); }
export function roundTrip(value) { return JSON.parse(JSON.stringify(value)); }
export function doubling() { var s = "x"; for (;;) { s += s; } }
export function loop() { for (;;) {} }
export function wideParse(n) { return JSON.parse("[" + new Array(n).fill("1").join(",") + "]").length; }
export function nested(depth) { var o = {}; for (var i = 0; i < depth; ++i) { o = { a: o }; } return o; }
export function deepJson(depth) { return JSON.stringify(nested(depth)).length; }
export function deepProxy(depth) { var p = {}; for (var i = 0; i < depth; ++i) { p = new Proxy(p, {}); } return p.a; }
export function proxies(n) {
    var sum = 0;
    for (var i = 0; i < n; ++i) { sum += new Proxy({ a: 1, garbage: new Array(1000).fill({}) }, {}).a; }
    return sum;
}
)";

constexpr int clientCount = 20;

// Limits far below the defaults keep the hostile runs light. The time limit
// leaves the string doubling room to reach the memory limit first while
// twenty clients and a loaded machine share the processors (it needs well
// under a second alone, and took over 3 s in a full test run).
constexpr const char* valueLimit = "67108864";
constexpr const char* runMemoryLimit = "268435456";
constexpr int timeLimitSeconds = kelo::testing::scaledSeconds(3);

std::string body(const char* module, const char* function, const QJsonArray& args)
{
    const QJsonObject object { { "modulePath", module }, { "functionName", function }, { "args", args } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string soakCall(const char* function, const QJsonArray& args)
{
    return httpPost(body("soak.js", function, args));
}

std::string shopCall(const QString& key, const QJsonArray& args)
{
    return httpPost(body("src/external_api_shop.js", "callApiFunction",
        { key, QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)) }));
}

struct Request {
    std::string text;
    // Good: the whole answer must be the one the request got alone. Hostile:
    // the answer's status line and a part of its body.
    bool good = true;
    std::string status;
    std::string contains;
};

Request good(std::string text)
{
    return { std::move(text), true, {}, {} };
}

Request hostile(std::string text, std::string status, std::string contains)
{
    return { std::move(text), false, std::move(status), std::move(contains) };
}

const std::string ok = "HTTP/1.1 200 OK";

// The requests of client `c`, the same in every run: its own sums and texts
// (so that an answer handed to the wrong client shows), the shared answers of
// the shop and the nested values, and a share of the hostile requests; the
// costly ones (runs that end at the time or memory limit, wide texts) go to
// a few clients only.
std::vector<Request> clientRequests(int c)
{
    const QString hugeKey(1000000, QLatin1Char('k'));
    QJsonObject value { { "leaf", "ü€" } };
    for (int i = 0; i < 50; ++i) {
        value = QJsonObject { { "level", i }, { "items", QJsonArray { i, 0.5, "x", true } }, { "next", value } };
    }
    std::vector<Request> requests {
        good(soakCall("add", { c, 1 })),
        good(soakCall("text", { QStringLiteral("client %1").arg(c), 100000 + c })),
        good(shopCall(QStringLiteral("shopConfiguration"), { QJsonObject { { "tubesEnabled", false } } })),
        good(soakCall("roundTrip", { value })),
        good(soakCall("add", { c, 2 })),
        good(soakCall("proxies", { 2 })),
        good(httpPost(
            body("opt/http_service/unfold.js", "run", { QJsonObject { { "stepContent", "ISO-10303-21; nothing" } } }))),
        good(soakCall("add", { c, 3 })),
        hostile(shopCall(hugeKey, {}), ok, "Invalid key: \\\"kkkk"),
        hostile(
            soakCall("deepJson", { 20000 }), ok, "RangeError: JSON.stringify: a value nested deeper than 1000 levels"),
        hostile(soakCall("nested", { 1001 }), ok, "Return value nested deeper than 1000 levels"),
        hostile(soakCall("deepProxy", { 200000 }), ok, "RangeError: Proxy: a value nested deeper than 1000 levels"),
        hostile(httpPost("{\"modulePath\": soak"), "HTTP/1.1 400 Bad Request", "Bad request"),
        hostile(httpPost(body("lib/utils.js", "writeSetting", { "probe", "written" })), "HTTP/1.1 400 Bad Request",
            "Bad request"),
        // Refused on its declared length, before a byte of it is read.
        hostile("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 300000000\r\n\r\n",
            "HTTP/1.1 413 Payload Too Large", "Request too large"),
        hostile(httpPost(body("src/external_api_shop.js", "callApiFunction",
                    { "addData", R"([[{"importId": 1, "data": ""}]])" })),
            ok, "Invalid args for function \\\"addData\\\""),
    };
    switch (c % 10) {
    case 0:
        requests.push_back(hostile(soakCall("loop", {}), ok,
            "Error: Interrupted: time limit of " + std::to_string(timeLimitSeconds) + " s exceeded"));
        break;
    case 1:
    case 6:
        requests.push_back(
            hostile(soakCall("doubling", {}), ok, "RangeError: The run used more than 268435456 bytes of memory"));
        break;
    case 2:
        requests.push_back(hostile(
            soakCall("wideParse", { 600000 }), ok, "RangeError: JSON.parse: a text with 600000 elements open at once"));
        break;
    default:
        break;
    }
    // Each client starts somewhere else in its list, so that every kind of
    // request meets every other.
    std::rotate(requests.begin(), requests.begin() + (c % static_cast<int>(requests.size())), requests.end());
    return requests;
}

// The answer of every request, in the client's order.
std::vector<std::string> runClient(std::uint16_t port, const std::vector<Request>& requests)
{
    std::vector<std::string> answers;
    answers.reserve(requests.size());
    for (const Request& request : requests) {
        answers.push_back(rawExchange(port, request.text).received);
    }
    return answers;
}

// Waits until `done` holds or the deadline passes, reading the server's
// output meanwhile: it logs every refused request, and a full pipe would stop it.
bool drainUntil(QProcess& server, const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        server.waitForReadyRead(50);
        server.readAllStandardOutput();
        server.readAllStandardError();
    }
    return true;
}

// One request alone, the server's output drained meanwhile.
std::string exchangeAlone(std::uint16_t port, QProcess& server, const std::string& text)
{
    auto answer = std::async(std::launch::async, [port, &text] { return rawExchange(port, text).received; });
    drainUntil(
        server, [&answer] { return answer.wait_for(0s) == std::future_status::ready; },
        std::chrono::steady_clock::time_point::max());
    return answer.get();
}

std::string excerpt(const std::string& text)
{
    return text.size() <= 300 ? text : text.substr(0, 300) + "... (" + std::to_string(text.size()) + " bytes)";
}

TEST(KelocliSoakTest, TwentyClientsOfGoodAndHostileRequestsGetTheirOwnAnswers)
{
    if (kelo::testing::sanitizedBuild) {
        GTEST_SKIP() << "the soak's load and its memory bound are for the release build";
    }
    testing::Kelocli kelocli;
    kelocli.writeScript(QStringLiteral("soak.js"), soakModule);
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/max_value_bytes", valueLimit);
        settings.setValue("script/max_run_memory_bytes", runMemoryLimit);
        settings.setValue("script/server_time_limit_seconds", timeLimitSeconds);
    }
    std::uint16_t port = 0;
    testing::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server));

    std::vector<std::vector<Request>> requests;
    for (int c = 0; c < clientCount; ++c) {
        requests.push_back(clientRequests(c));
    }
    // Every good request alone first: its answer is the one it must get in
    // the crowd, and everything the requests load is loaded before the idle
    // size is taken.
    std::map<std::string, std::string> alone;
    for (const auto& list : requests) {
        for (const Request& request : list) {
            if (request.good && alone.find(request.text) == alone.end()) {
                const std::string answer = exchangeAlone(port, *server, request.text);
                ASSERT_EQ(answer.rfind(ok + "\r\n", 0), 0U) << excerpt(answer);
                ASSERT_NE(answer.find("\"type\":\"Success\""), std::string::npos) << excerpt(answer);
                alone.emplace(request.text, answer);
            }
        }
    }
    const std::string idleRequest = soakCall("add", { 2, 3 });
    ASSERT_NE(exchangeAlone(port, *server, idleRequest).find("\"return\":5,"), std::string::npos);
    const std::int64_t idle = testing::residentBytes(server->processId());
    ASSERT_GT(idle, 0);

    std::vector<std::future<std::vector<std::string>>> clients;
    for (int c = 0; c < clientCount; ++c) {
        clients.push_back(std::async(std::launch::async, runClient, port, std::cref(requests[c])));
    }
    // Only against a hang: the answers come in a fraction of this however
    // loaded the machine; a server that stalls is ended, which ends its clients.
    const bool answered = drainUntil(
        *server,
        [&clients] {
            return std::all_of(clients.begin(), clients.end(),
                [](const auto& client) { return client.wait_for(0s) == std::future_status::ready; });
        },
        std::chrono::steady_clock::now() + kelo::testing::scaled(std::chrono::seconds(200)));
    if (!answered) {
        ADD_FAILURE() << "the clients did not get their answers within the limit";
        server->kill();
    }
    for (int c = 0; c < clientCount; ++c) {
        SCOPED_TRACE("client " + std::to_string(c));
        const std::vector<std::string> answers = clients[static_cast<std::size_t>(c)].get();
        const std::vector<Request>& list = requests[static_cast<std::size_t>(c)];
        ASSERT_EQ(answers.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i) + ": " + excerpt(list[i].text));
            if (list[i].good) {
                const std::string& expected = alone.at(list[i].text);
                EXPECT_TRUE(answers[i] == expected) << excerpt(answers[i]) << "\ninstead of\n" << excerpt(expected);
                continue;
            }
            EXPECT_EQ(answers[i].substr(0, answers[i].find("\r\n")), list[i].status) << excerpt(answers[i]);
            EXPECT_NE(answers[i].find(list[i].contains), std::string::npos) << excerpt(answers[i]);
        }
    }
    ASSERT_EQ(server->state(), QProcess::Running);
    ASSERT_NE(exchangeAlone(port, *server, idleRequest).find("\"return\":5,"), std::string::npos);
    const std::int64_t after = testing::residentBytes(server->processId());
    RecordProperty("idle_resident_bytes", std::to_string(idle));
    RecordProperty("resident_bytes_after", std::to_string(after));
    RecordProperty("peak_resident_bytes", std::to_string(testing::peakResidentBytes(server->processId())));
    EXPECT_LT(after, 2 * idle) << "idle: " << idle << ", after: " << after;
}

} // namespace
} // namespace kelo::cli
