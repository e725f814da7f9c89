#pragma once
// The HTTP server's transport: a listening socket (or standard input and
// output in io-stream mode), the requests read from it and their answers.
//
// In socket mode connections are accepted and read concurrently on a thread
// of the transport's own, each within a deadline for the whole request, so a
// slow or idle client costs no other client anything. Complete requests wait
// in arrival order until the caller takes them, one at a time; a request that
// cannot be read or is refused (a foreign Host or Origin, a target that is no
// path, too large, too slow) is answered there with its status and never
// reaches the caller. Pages of the server's own origin may call it; pages of
// other origins only when the program settings list them.

#include "serverrequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace kelo::cli {

struct ServerTimeouts {
    // readRequest() returns no request after waiting this long for one.
    std::chrono::milliseconds accept { 30000 };
    // The whole request must arrive within this time, and writing an answer
    // may last as long.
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

    // Origins whose requests are served (see requestorigin.h); call before listen().
    void setAllowedOrigins(QStringList origins);

    // Called on the transport's thread whenever a request has become ready
    // to take while none was waiting; the caller takes the ones behind it when
    // it comes back for the next request after each. Call before listen().
    void setRequestReadyCallback(std::function<void()> callback);

    // Socket mode: binds, listens and starts accepting. Logs and returns
    // false on failure. Port 0 picks a free port.
    bool listen(const QString& address, std::uint16_t port);
    bool listening() const noexcept;
    std::uint16_t localPort() const;

    // The next complete request, if one is ready (socket mode); its
    // connection is held for the answer.
    std::optional<ServerRequest> takeRequest();

    // One request: a line of `in`, or the next request of a client, waiting
    // at most the accept timeout for it.
    ServerRequest readRequest();

    // Each answers the held connection (nothing without one) in one write,
    // or writes to `out`.
    void writePostRequestResponse(QByteArray json);
    // A short JSON body tells the reason.
    void writeServerErrorResponse(int status);
    // The file root + path, with its MIME type; 404 or 500 when it cannot be
    // served.
    void writeGetRequestResponse(const QString& root, const QString& path);

    // Lets go of the held connection; it closes once its answer is out.
    void closeConnectionOnDemand();

private:
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The status line, fields and JSON body of an error answer.
std::string errorResponse(int status);

} // namespace kelo::cli
