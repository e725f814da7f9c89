#pragma once
// The HTTP server's transport: a listening socket (or standard input and
// output in io-stream mode), reading one request per connection, the answers
// and closing the connection. Everything is synchronous and runs on the
// caller's thread.
//
// A client is never trusted to keep the server waiting: accepting and reading
// give up after a timeout, and so does every wait while writing.

#include "serverrequest.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace kelo::cli {

struct ServerTimeouts {
    // Without a client for this long, reading returns no request, so the
    // event loop gets its turn.
    std::chrono::milliseconds accept { 30000 };
    // The whole header must arrive within this time; every later wait for
    // body bytes, and every wait while writing, may last this long.
    std::chrono::milliseconds transfer { 30000 };
};

class ServerConnection {
public:
    // Io-stream mode reads `in` and writes `out`.
    explicit ServerConnection(ServerTimeouts timeouts, std::istream& in, std::ostream& out);
    ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;
    ~ServerConnection();

    void setIoStream(bool ioStream) noexcept;
    bool ioStream() const noexcept;

    // Socket mode: binds and listens. Logs and returns false on failure (the
    // acceptor stays as it was). Port 0 picks a free port.
    bool listen(const QString& address, std::uint16_t port);
    bool listening() const noexcept;
    std::uint16_t localPort() const;

    // One request: a line of `in`, or one HTTP request of the next
    // connection, whose connection is kept for the answer.
    ServerRequest readRequest();

    // Each writes to the held connection (nothing without one), or to `out`.
    void writePostRequestResponse(const QByteArray& json);
    void writeServerErrorResponse(int status);
    // The file root + path, with its MIME type; 404 or 500 when it cannot be
    // served.
    void writeGetRequestResponse(const QString& root, const QString& path);

    // Closes the held connection.
    void closeConnectionOnDemand();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kelo::cli
