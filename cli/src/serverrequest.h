#pragma once
// What one read of the server yields.

#include <QString>

#include <string>

namespace kelo::cli {

enum class ServerRequestKind {
    // An unsupported method, the end of input, or no client within the
    // accept timeout. Requests that fail to read or are refused are answered
    // by the transport itself and never reach the caller.
    none = 0,
    get = 1,
    post = 2,
};

struct ServerRequest {
    ServerRequestKind kind = ServerRequestKind::none;
    // The client did not ask to keep the connection; always false in io-stream mode.
    bool closeRequested = false;
    // get: the target without its leading "/"; not percent-decoded, the
    // query stays in it.
    QString path;
    // post: the body as received (UTF-8); io-stream mode: the line without
    // its line feed. Bytes, not text: a body may be hundreds of megabytes and
    // is converted only where it is used.
    std::string body;
    // The client connected from the loopback address (always true in io-stream mode).
    bool fromLoopback = true;
    // io-stream mode: standard input has ended (or failed).
    bool inputEnded = false;
};

} // namespace kelo::cli
