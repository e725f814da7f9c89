#pragma once
// What one read of the server yields.

#include <QString>

namespace kelo::cli {

enum class ServerRequestKind {
    // An unsupported method, a failed read, the end of input, or no client
    // within the accept timeout.
    none = 0,
    get = 1,
    post = 2,
};

struct ServerRequest {
    ServerRequestKind kind = ServerRequestKind::none;
    // The client did not ask to keep the connection; always false in io-stream mode.
    bool closeRequested = false;
    // get: the target without its first character; not percent-decoded, the
    // query stays in it.
    QString path;
    // post: the body; io-stream mode: the line without its line feed.
    QString body;
    // The client connected from the loopback address (always true in io-stream mode).
    bool fromLoopback = true;
    // io-stream mode: standard input has ended (or failed).
    bool inputEnded = false;
};

} // namespace kelo::cli
