/*
 * Speaks to a server on the loopback address over plain blocking sockets, so that a test decides
 * exactly which bytes go out and when. Each exchange opens its own connection with connectTo,
 * writes through sendAll, collects the answer with readAll and closes the descriptor; they differ
 * only in how the request is paced. No state is shared between calls. A failed connection is
 * reported in the result, and the timeouts set on the socket bound each single send and receive.
 */
#include "rawhttpclient.h"

#include <kelo/testing/timefactor.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace kelo::cli::testing {

namespace {

// Returns a connected descriptor that the caller has to close, or -1, in which case it is closed
// already.
int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Only against a hang: longer than the server's run limit of a request that
    // sets none of its own (startServer), so that an interrupted run's answer comes first.
    timeval timeout { kelo::testing::scaledSeconds(120), 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error; otherwise SIGPIPE would end the test process.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Appends to what is already received, so it can follow an earlier read. It ends at end of stream,
// on an error or when the receive timeout expires; only ECONNRESET sets the reset mark.
void readAll(int fd, RawExchange& result)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got > 0) {
            result.received.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == ECONNRESET) {
            result.reset = true;
        }
        return;
    }
}

} // namespace

RawExchange rawExchange(std::uint16_t port, const std::string& request, int idleMs)
{
    RawExchange result;
    const int fd = connectTo(port);
    if (fd < 0) {
        result.connectError = -1;
        return result;
    }
    if (idleMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    }
    // The result is not looked at, because a server may answer and close before it has read the
    // whole request; that answer is still read below.
    sendAll(fd, request.data(), request.size());
    readAll(fd, result);
    ::close(fd);
    return result;
}

RawExchange exchangeLarge(std::uint16_t port, const std::string& prefix, std::uint64_t size)
{
    RawExchange result;
    const int fd = connectTo(port);
    if (fd < 0) {
        result.connectError = -1;
        return result;
    }
    sendAll(fd, prefix.data(), prefix.size());
    const std::vector<char> chunk(1 << 20, 'x');
    while (size > 0) {
        // The minimum is taken in 64 bits before the cast. A size of 2500000 goes out as 1048576,
        // 1048576 and 402848 bytes.
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
        if (!sendAll(fd, chunk.data(), part)) {
            break;
        }
        size -= part;
    }
    readAll(fd, result);
    ::close(fd);
    return result;
}

RawExchange trickleExchange(std::uint16_t port, const std::string& request, int pauseMs)
{
    RawExchange result;
    const int fd = connectTo(port);
    if (fd < 0) {
        result.connectError = -1;
        return result;
    }
    for (const char byte : request) {
        if (!sendAll(fd, &byte, 1)) {
            break;
        }
        // The poll is also the pause: with nothing to read it returns 0 after pauseMs, and the
        // next byte follows.
        pollfd entry { fd, POLLIN, 0 };
        // An answer (or the close) ends the trickle.
        if (::poll(&entry, 1, pauseMs) > 0) {
            break;
        }
    }
    readAll(fd, result);
    ::close(fd);
    return result;
}

RawExchange exchangeAfterInterim(std::uint16_t port, const std::string& header, const std::string& body, int waitMs)
{
    RawExchange result;
    const int fd = connectTo(port);
    if (fd < 0) {
        result.connectError = -1;
        return result;
    }
    sendAll(fd, header.data(), header.size());
    pollfd entry { fd, POLLIN, 0 };
    if (::poll(&entry, 1, waitMs * kelo::testing::timeFactor) > 0) {
        char buffer[4096];
        // One read takes what has arrived, 4096 bytes at most; readAll appends the rest. When the
        // wait runs out, the body is sent all the same.
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got > 0) {
            result.received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    sendAll(fd, body.data(), body.size());
    readAll(fd, result);
    ::close(fd);
    return result;
}

bool accepts(std::uint16_t port)
{
    const int fd = connectTo(port);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

std::uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // sin_port stays 0, which lets the system choose an unused port; getsockname then reads the
    // choice back. The socket is closed before the return so that the server under test can bind
    // the port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace kelo::cli::testing
