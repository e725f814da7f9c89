// The server's transport in this process: raw requests over loopback,
// the exact answers, the refusals, the limits and the deadlines.
#include "logcapture.h"
#include "rawhttpclient.h"
#include "serverconnection.h"

#include <kelo/testing/timefactor.h>
#include <nkcore/nkexception.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kelo::cli {
namespace {

using namespace std::chrono_literals;
using testing::rawExchange;
using testing::RawExchange;

// The fixture's deadlines, stretched by the build's time factor: every good
// request arrives, and every answer is written, well within them in any
// build; the slow and idle clients below take several times longer.
constexpr std::chrono::milliseconds acceptTimeout = kelo::testing::scaled(2000ms);
// The slow and idle clients below derive their timing from this value, and the expected log text
// spells it out in milliseconds, so all three follow when it changes.
constexpr std::chrono::milliseconds transferTimeout = kelo::testing::scaled(300ms);

// Ends right after "Content-Length: ", so a test appends the length, the blank line and the body,
// as in okJsonHeader + "2\r\n\r\n{}". Answers are compared byte for byte: the order of the header
// fields counts, and so does the Boost.Beast version number in the Server field, which
// errorAnswer() and the file test repeat.
const std::string okJsonHeader = "HTTP/1.1 200 OK\r\nServer: Boost.Beast/330\r\nContent-Type: application/json\r\n"
                                 "Connection: close\r\nContent-Length: ";

// Builds the complete bytes of a refusal, with the length computed from the body: the text "Not
// found" gives {"error" : "Not found"}, 23 bytes. The text goes in unescaped, so it must hold no
// quote or backslash.
std::string errorAnswer(int status, const std::string& reason, const std::string& text)
{
    const std::string body = "{\"error\" : \"" + text + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason
        + "\r\nServer: Boost.Beast/330\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string badRequest = errorAnswer(400, "Bad Request", "Bad request");

// GoogleTest makes a new fixture object for each test, so each one has its own server, port and
// streams, and no request is left over from the test before.
class ServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port, which can be read back once listen() has
        // succeeded. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
        port = server.localPort();
    }

    // The client runs in a thread of its own while this one serves.
    std::future<RawExchange> client(std::string request, int idleMs = 0)
    {
        // The launch policy matters: a deferred task would start at get(), while the test is still
        // waiting in readRequest() for a request that nobody has sent. The lambda owns its copy of
        // the request, so callers may pass temporaries.
        return std::async(std::launch::async,
            [this, request = std::move(request), idleMs] { return rawExchange(port, request, idleMs); });
    }

    // The streams stand before the server because members are initialised in the order of their
    // declaration and the server's initialiser uses both.
    std::istringstream in;
    std::ostringstream out;
    ServerConnection server { ServerTimeouts { acceptTimeout, transferTimeout }, in, out };
    std::uint16_t port = 0;
};

TEST_F(ServerConnectionTest, PostIsAnsweredWithJsonAndClosed)
{
    auto answer = client("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
    // The order in this and the following tests is fixed: take the request, write the answer,
    // close, and then call get(). get() blocks this thread until the client is finished, and this
    // thread is the one that has to write the answer.
    const ServerRequest request = server.readRequest();
    EXPECT_EQ(request.kind, ServerRequestKind::post);
    EXPECT_EQ(request.body, "{\"a\":1}");
    // An HTTP/1.1 request without a Connection field does not ask for closing, yet the answer
    // expected below still carries "Connection: close".
    EXPECT_FALSE(request.closeRequested);
    EXPECT_TRUE(request.fromLoopback);
    server.writePostRequestResponse("{}");
    server.closeConnectionOnDemand();
    const RawExchange result = answer.get();
    EXPECT_EQ(result.received, okJsonHeader + "2\r\n\r\n{}");
    EXPECT_FALSE(result.reset);
}

// The answer's bytes go to the transport's thread without a copy when they
// are the caller's own; bytes the caller only lent are copied before the call
// returns, since the caller may reuse them at once. An answer larger than the
// socket takes at once goes out in parts, each byte once and in order.
TEST_F(ServerConnectionTest, LentAndLargeAnswersArriveWhole)
{
    // Two bytes, 1 MiB and 8 MiB, from an answer that fits any socket buffer to one that has to go
    // out in parts.
    for (const std::size_t size : { std::size_t { 2 }, std::size_t { 1 } << 20U, std::size_t { 8 } << 20U }) {
        auto answer = client("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}");
        ASSERT_EQ(server.readRequest().kind, ServerRequestKind::post);
        std::string expected(size, ' ');
        for (std::size_t i = 0; i < size; ++i) {
            // The letters run from 'a' to 'w' and repeat every 23 bytes. As 23 divides no power of
            // two, a lost, repeated or swapped block of such a size shifts the pattern: offset
            // 65536 holds 'j' (65536 % 23 = 9), not 'a'.
            expected[i] = static_cast<char>('a' + i % 23);
        }
        std::string lent = expected;
        // fromRawData() makes a QByteArray that points into `lent` without copying it. Overwriting
        // the string in the next step would therefore show in the answer if the server still read
        // from it; 'x' lies outside the pattern's letters.
        server.writePostRequestResponse(QByteArray::fromRawData(lent.data(), static_cast<int>(lent.size())));
        std::fill(lent.begin(), lent.end(), 'x');
        server.closeConnectionOnDemand();
        const RawExchange result = answer.get();
        // Header, digits of the length, four bytes for the line end and the blank line, then the
        // body: for 1 MiB that is 7 + 4 + 1048576 bytes after okJsonHeader.
        EXPECT_EQ(result.received.size(), okJsonHeader.size() + std::to_string(size).size() + 4 + size) << size;
        // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of text; the
        // size check above tells a short answer from a garbled one.
        EXPECT_TRUE(result.received == okJsonHeader + std::to_string(size) + "\r\n\r\n" + expected) << size;
        EXPECT_FALSE(result.reset) << size;
    }
}

TEST_F(ServerConnectionTest, EveryAnswerSaysItClosesTheConnection)
{
    struct Case {
        const char* request;
        bool closeRequested;
    };
    // The four cases cover both defaults and their overrides: HTTP/1.0 closes unless the client
    // says keep-alive, HTTP/1.1 stays open unless it says close. closeRequested reports the
    // client's wish, while the answer is the same in all four.
    for (const Case& c : { Case { "POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n", true },
             Case { "POST / HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", false },
             Case { "POST / HTTP/1.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", true },
             Case { "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", false } }) {
        SCOPED_TRACE(c.request);
        auto answer = client(c.request);
        EXPECT_EQ(server.readRequest().closeRequested, c.closeRequested);
        server.writePostRequestResponse("1");
        server.closeConnectionOnDemand();
        EXPECT_EQ(answer.get().received, okJsonHeader + "1\r\n\r\n1");
    }
}

TEST_F(ServerConnectionTest, RefusedRequestsAreAnsweredByTheTransport)
{
    // Has to come before the requests below. The allowed origin is used at the end of the test;
    // the refused ones differ from it and from the server's own address.
    server.setAllowedOrigins({ QStringLiteral("http://localhost:8080") });
    const std::string portText = std::to_string(port);
    struct Case {
        std::string request;
        std::string answer;
        std::string log;
    };
    // Each case gives the request, the whole answer and the one line logged for it. A host with
    // the right address but another port is refused too, and so is the origin "null". The last
    // size is 268435457, one byte over 256 MiB: no body follows it, so the refusal rests on the
    // announced length alone.
    const std::vector<Case> cases {
        { "PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", badRequest,
            "error: Invalid request.  Accepting GET and POST requests only." },
        { "OPTIONS / HTTP/1.1\r\n\r\n", badRequest, "error: Invalid request.  Accepting GET and POST requests only." },
        // The first character of a target is its "/", nothing else.
        { "GET xindex.html HTTP/1.1\r\n\r\n", badRequest,
            "error: getServerRequestFromPort(): Request target is no path: xindex.html" },
        { "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", badRequest,
            "error: getServerRequestFromPort(): Request target is no path: http://127.0.0.1/" },
        // A page of another site whose name leads to this machine.
        { "POST / HTTP/1.1\r\nHost: attacker.example:" + portText + "\r\nContent-Length: 1\r\n\r\n1",
            errorAnswer(421, "Misdirected Request", "Unknown host"),
            "warning: Request refused: host \"attacker.example:" + portText + "\" is not this server" },
        { "POST / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nContent-Length: 1\r\n\r\n1",
            errorAnswer(421, "Misdirected Request", "Unknown host"),
            "warning: Request refused: host \"127.0.0.1:1\" is not this server" },
        { "POST / HTTP/1.1\r\nHost: localhost:" + portText
                + "\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n\r\n1",
            errorAnswer(403, "Forbidden", "Origin not allowed"),
            "warning: Request refused: origin \"http://attacker.example\" is not allowed (program setting "
            "server/allowed_origins)" },
        { "GET / HTTP/1.1\r\nOrigin: null\r\n\r\n", errorAnswer(403, "Forbidden", "Origin not allowed"),
            "warning: Request refused: origin \"null\" is not allowed (program setting server/allowed_origins)" },
        { "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
            errorAnswer(413, "Payload Too Large", "Request too large"),
            "error: getServerRequestFromPort(): header limit exceeded" },
        { "POST / HTTP/1.1\r\nContent-Length: 268435457\r\n\r\n",
            errorAnswer(413, "Payload Too Large", "Request too large"),
            "error: getServerRequestFromPort(): body limit exceeded" },
        { "NOT HTTP\r\n\r\n", badRequest, "error: getServerRequestFromPort(): bad target" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 80));
        // Made anew for each case, so the comparison below also shows that a refusal logs exactly
        // one line.
        const testing::LogCapture log;
        const std::string request = c.request;
        // get() waits here for the whole exchange while nobody calls readRequest(), so the answer
        // must come from the transport by itself.
        const RawExchange result
            = std::async(std::launch::async, [this, request] { return testing::rawExchange(port, request); }).get();
        EXPECT_EQ(result.received, c.answer);
        EXPECT_EQ(log.lines(), std::vector<std::string> { c.log });
    }
    // None of them reached the caller; good requests still do, also from the
    // server's own pages.
    auto own = client("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + portText + "\r\nOrigin: http://127.0.0.1:" + portText
        + "\r\nContent-Length: 1\r\n\r\ny");
    // Requests are handed out in the order of arrival, so a refused one that had been queued would
    // come out here instead of "y". The connection is then closed without an answer, and the
    // client's result is not looked at.
    EXPECT_EQ(server.readRequest().body, "y");
    server.closeConnectionOnDemand();
    own.get();
    // And from an allowed origin.
    auto answer = client("POST / HTTP/1.1\r\nHost: localhost:" + portText
        + "\r\nOrigin: http://LOCALHOST:8080/\r\nContent-Length: 1\r\n\r\nz");
    const ServerRequest request = server.readRequest();
    EXPECT_EQ(request.kind, ServerRequestKind::post);
    EXPECT_EQ(request.body, "z");
    server.writePostRequestResponse("1");
    server.closeConnectionOnDemand();
    EXPECT_EQ(answer.get().received, okJsonHeader + "1\r\n\r\n1");
}

TEST_F(ServerConnectionTest, GetTargetsKeepTheirQueryAndAreNotDecoded)
{
    // The path comes without its leading slash, so "/" reads as an empty path. "%2e%2e" stays as
    // it is; whoever uses the path must not take it for decoded text.
    for (const auto& [target, path] : std::vector<std::pair<std::string, QString>> {
             { "/", "" }, { "/a/b.html?x=1", "a/b.html?x=1" }, { "/%2e%2e/x", "%2e%2e/x" } }) {
        auto answer = client("GET " + target + " HTTP/1.1\r\n\r\n");
        const ServerRequest request = server.readRequest();
        EXPECT_EQ(request.kind, ServerRequestKind::get);
        EXPECT_EQ(request.path, path);
        server.closeConnectionOnDemand();
        answer.get();
    }
}

TEST_F(ServerConnectionTest, OnlyTheFirstOfPipelinedRequestsIsAnswered)
{
    // Both requests are sent as one text, so the second one is already at the server when the
    // first is answered.
    auto answer = client("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\naPOST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nb");
    EXPECT_EQ(server.readRequest().body, "a");
    server.writePostRequestResponse("[]");
    server.closeConnectionOnDemand();
    const RawExchange result = answer.get();
    EXPECT_EQ(result.received, okJsonHeader + "2\r\n\r\n[]");
    // Closing a TCP socket that still holds unread bytes can reset the connection and cost the
    // client the answer. The second request leaves such bytes behind, hence this check.
    EXPECT_FALSE(result.reset);
}

TEST(ServerConnectionLimits, ABodyOfExactlyTheLimitIsRead)
{
    // A deadline that any machine meets for 256 MiB over loopback, in any build.
    std::istringstream in;
    std::ostringstream out;
    // A server of its own, because the fixture's transfer deadline of 300 ms before scaling is far
    // too short for a body of this size.
    ServerConnection server(ServerTimeouts { kelo::testing::scaled(20000ms), kelo::testing::scaled(20000ms) }, in, out);
    ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
    const std::uint16_t port = server.localPort();
    // 256 * 1024 * 1024 bytes, one less than the length refused with 413 in the test of refusals.
    constexpr std::uint64_t limit = 268435456;
    auto answer = std::async(std::launch::async,
        [port] { return testing::exchangeLarge(port, "GET /x HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n", limit); });
    const ServerRequest request = server.readRequest();
    // A GET may carry a body as well: it is read up to the same limit, and the request is still
    // handed over as a GET.
    EXPECT_EQ(request.kind, ServerRequestKind::get);
    server.writeServerErrorResponse(404);
    server.closeConnectionOnDemand();
    EXPECT_EQ(answer.get().received.substr(0, 22), "HTTP/1.1 404 Not Found");
}

TEST_F(ServerConnectionTest, SlowAndIdleClientsCostOthersNothing)
{
    const testing::LogCapture log;
    // Silent for longer than the whole-request deadline, and one that sends
    // a byte now and then but never finishes within it (it would take 16
    // times the deadline).
    auto idle = client("GET / HTTP/1.1\r\n\r\n", static_cast<int>(3 * transferTimeout.count()));
    // With a deadline of 300 ms the pause is 50 ms, so the gaps between the bytes stay well below
    // the deadline. That this client still gets a 408 shows that the deadline covers the whole
    // request and does not start again with each byte.
    auto slow = std::async(std::launch::async, [this] {
        return testing::trickleExchange(port, "POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x'),
            static_cast<int>(transferTimeout.count() / 6));
    });
    // Gives the two bad clients time to connect first, so that the good request arrives behind
    // them.
    std::this_thread::sleep_for(50ms);
    auto next = client("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nz");
    // Returns the request of the client that came last: unfinished requests hold no place in the
    // queue.
    const ServerRequest request = server.readRequest();
    EXPECT_EQ(request.body, "z");
    server.writePostRequestResponse("1");
    server.closeConnectionOnDemand();
    EXPECT_EQ(next.get().received, okJsonHeader + "1\r\n\r\n1");
    const std::string timedOut = errorAnswer(408, "Request Timeout", "Request timeout");
    EXPECT_EQ(slow.get().received, timedOut);
    EXPECT_EQ(idle.get().received, timedOut);
    // Exactly two equal lines, one for each client that ran out of time; the good request logs
    // nothing.
    EXPECT_EQ(log.lines(),
        std::vector<std::string>(2,
            "error: getServerRequestFromPort(): The request did not arrive within "
                + std::to_string(transferTimeout.count()) + " ms"));
}

TEST_F(ServerConnectionTest, RequestsWaitInArrivalOrder)
{
    std::vector<std::future<RawExchange>> answers;
    for (const char* body : { "1", "2", "3" }) {
        answers.push_back(client(std::string("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\n") + body));
        // Read completely before the next one arrives (the client's thread
        // starts and sends later on a slow build or a loaded machine).
        std::this_thread::sleep_for(kelo::testing::scaled(100ms));
    }
    // Reading starts after all three have been sent, so the requests really wait side by side, and
    // the bodies show the order in which they are handed out.
    for (const char* body : { "1", "2", "3" }) {
        EXPECT_EQ(server.readRequest().body, body);
        server.writePostRequestResponse(body);
        server.closeConnectionOnDemand();
    }
    // Collected after the serving loop, since a client's future is ready only when its answer has
    // been written.
    for (auto& answer : answers) {
        EXPECT_EQ(answer.get().received.substr(0, 15), "HTTP/1.1 200 OK");
    }
}

TEST_F(ServerConnectionTest, AClientThatExpectsContinueIsAskedForItsBody)
{
    // This client holds its body back until the interim answer has come. readRequest() returns
    // with the body, so the "100 Continue" must go out before the caller sees the request.
    auto answer = std::async(std::launch::async, [this] {
        return testing::exchangeAfterInterim(port,
            "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n", "{}", 5000);
    });
    const ServerRequest request = server.readRequest();
    EXPECT_EQ(request.body, "{}");
    server.writePostRequestResponse("2");
    server.closeConnectionOnDemand();
    // The received text holds both answers in order, the interim one first and then the usual
    // final one.
    EXPECT_EQ(answer.get().received, "HTTP/1.1 100 Continue\r\n\r\n" + okJsonHeader + "1\r\n\r\n2");
}

TEST_F(ServerConnectionTest, NoClientWithinTheAcceptTimeoutReadsAsNoRequest)
{
    std::istringstream noInput;
    std::ostringstream noOutput;
    // Short deadlines, because the test has to sit through the accept timeout; nobody connects to
    // this second server.
    ServerConnection quick(ServerTimeouts { 50ms, 50ms }, noInput, noOutput);
    ASSERT_TRUE(quick.listen(QStringLiteral("127.0.0.1"), 0));
    const testing::LogCapture log;
    const ServerRequest request = quick.readRequest();
    EXPECT_EQ(request.kind, ServerRequestKind::none);
    // Kind none has two causes, and this flag tells them apart: false after a timeout, when the
    // caller may read again, and true when the input stream is at its end.
    EXPECT_FALSE(request.inputEnded);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ServerConnectionTest, FilesAreSentWithTheirTypeAndLength)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("sub"));
    for (const auto& [name, content] :
        std::vector<std::pair<QString, QByteArray>> { { "app.js", "let a = 1;\n" }, { "empty.txt", "" } }) {
        // The file object ends with each round of the loop, which writes its buffer out and closes
        // it before the server reads the file.
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    struct Case {
        QString path;
        std::string answer;
    };
    // A missing file gives 404 but a folder gives 500, and an empty file is a normal 200 with
    // length 0. "let a = 1;\n" has 11 bytes.
    const std::vector<Case> cases {
        { "/app.js",
            "HTTP/1.1 200 OK\r\nServer: Boost.Beast/330\r\nContent-Type: application/javascript\r\n"
            "Connection: close\r\nContent-Length: 11\r\n\r\nlet a = 1;\n" },
        { "/empty.txt",
            "HTTP/1.1 200 OK\r\nServer: Boost.Beast/330\r\nContent-Type: text/plain\r\n"
            "Connection: close\r\nContent-Length: 0\r\n\r\n" },
        { "/missing.html", errorAnswer(404, "Not Found", "Not found") },
        { "/sub", errorAnswer(500, "Internal Server Error", "Internal server error") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto answer = client("GET " + c.path.toStdString() + " HTTP/1.1\r\n\r\n");
        // The result is dropped because the path is known from the case, but the call is needed:
        // it takes the request that the next call answers.
        server.readRequest();
        server.writeGetRequestResponse(root.path() + QLatin1Char('/'), c.path);
        server.closeConnectionOnDemand();
        EXPECT_EQ(answer.get().received, c.answer);
    }
}

TEST_F(ServerConnectionTest, ABusyPortCannotBeListenedOn)
{
    ServerConnection second;
    const testing::LogCapture log;
    // The fixture's server already holds this port. After the failure the object is not listening,
    // and listen() can be called on it again, as happens below with another address.
    EXPECT_FALSE(second.listen(QStringLiteral("127.0.0.1"), port));
    EXPECT_FALSE(second.listening());
    EXPECT_EQ(log.lines().front(),
        "error: Cannot start server using port " + std::to_string(port)
            + ". Cannot listen on 127.0.0.1: bind: Address already in use");
    // The address is read first.
    EXPECT_FALSE(second.listen(QStringLiteral("999.1.1.1"), port));
    // The port is still busy, yet the message speaks of an invalid argument: a bad address is
    // reported before binding is tried.
    EXPECT_EQ(log.lines().back(),
        "error: Cannot start server using port " + std::to_string(port)
            + ". Cannot listen on 999.1.1.1: Invalid argument");
}

// Whatever the transport's thread meets while it serves, it logs and serves
// on: one client's failure ends neither the service nor the program. The
// ready callback runs on that thread after its request has been queued, so the
// request is still answered; the next request shows the thread is back.
TEST(ServerConnectionFailures, AnythingThrownOnTheTransportsThreadIsLoggedAndServingGoesOn)
{
    enum class Failure { none, standard, systemOwn, other };
    struct Case {
        Failure failure;
        const char* logged;
    };
    std::istringstream noInput;
    std::ostringstream noOutput;
    ServerConnection server(ServerTimeouts { acceptTimeout, transferTimeout }, noInput, noOutput);
    // Atomic because this thread sets it and the callback reads it on the transport's thread.
    std::atomic<Failure> next { Failure::none };
    server.setRequestReadyCallback([&next] {
        // exchange() takes the failure and puts none back in one step, so each one is thrown for a
        // single request and the following request passes undisturbed.
        switch (next.exchange(Failure::none)) {
        case Failure::standard:
            throw std::runtime_error("no memory for this client");
        case Failure::systemOwn:
            throw NKexception("a failure of the system's own family");
        case Failure::other:
            throw 42;
        case Failure::none:
            return;
        }
    });
    ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
    const std::uint16_t port = server.localPort();
    const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    // One full exchange with every step checked, so it fails if a throw has cost the request its
    // answer or stopped the service.
    const auto serveOne = [&] {
        auto answer = std::async(std::launch::async, [&] { return rawExchange(port, request, 0); });
        EXPECT_EQ(server.readRequest().kind, ServerRequestKind::post);
        server.writePostRequestResponse("1");
        server.closeConnectionOnDemand();
        EXPECT_EQ(answer.get().received, okJsonHeader + "1\r\n\r\n1");
    };
    for (const Case& c : {
             Case { Failure::standard, "error: getServerRequestFromPort(): no memory for this client" },
             Case { Failure::systemOwn, "error: getServerRequestFromPort(): Unknown exception" },
             Case { Failure::other, "error: getServerRequestFromPort(): Unknown exception" },
         }) {
        SCOPED_TRACE(c.logged);
        const testing::LogCapture log;
        // Set before the request is sent, so that the callback for that request finds it.
        next = c.failure;
        serveOne();
        // Handled on the transport's thread after the failure was logged.
        serveOne();
        const std::vector<std::string> lines = log.lines();
        // Counts the one expected line instead of comparing the whole log, so other lines do not
        // matter, but a failure logged twice or not at all does.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.logged)), 1) << ::testing::PrintToString(lines);
    }
}

TEST(ServerConnectionIoStream, LinesInAnswersOut)
{
    // Three requests, split at "\n" alone: the first keeps its "\r", the second is empty, and the
    // last one counts although no line end follows it.
    std::istringstream in("{\"a\":1}\r\n\nlast");
    std::ostringstream out;
    ServerConnection server(ServerTimeouts {}, in, out);
    // In this mode requests come from `in` and answers go to `out`; there is no listen() and no
    // connection to close.
    server.setIoStream(true);

    ServerRequest request = server.readRequest();
    EXPECT_EQ(request.kind, ServerRequestKind::post);
    EXPECT_EQ(request.body, "{\"a\":1}\r");
    server.writePostRequestResponse("{\n}\n");
    // An empty line is a request with an empty body and not the end of the input.
    EXPECT_EQ(server.readRequest().body, "");
    server.writeServerErrorResponse(400);
    EXPECT_EQ(server.readRequest().body, "last");
    request = server.readRequest();
    EXPECT_EQ(request.kind, ServerRequestKind::none);
    EXPECT_TRUE(request.inputEnded);
    // Each answer is followed by one "\n", even if it ends in one already: "{\n}\n" becomes
    // "{\n}\n\n". The error is written as its JSON body without any HTTP header, and "last", which
    // was not answered, leaves no trace.
    EXPECT_EQ(out.str(), "{\n}\n\n{\"error\" : \"Bad request\"}\n");
}

} // namespace
} // namespace kelo::cli
