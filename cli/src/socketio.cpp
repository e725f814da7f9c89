/*
 * Pushes bytes from memory or from a file into a socket, sleeping in poll() when the kernel's
 * buffer is full. Both senders try the write first and wait only on EAGAIN; a timeout or poll
 * error then becomes the caller's error text. The limit covers one wait, not the whole transfer,
 * so a slow peer that keeps reading can hold a sender far longer.
 */
#include "socketio.h"

#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace kelo::cli {

namespace {

int pollTimeout(std::chrono::milliseconds timeout)
{
    // poll() takes an int, so longer waits are clamped before the narrowing cast.
    return timeout.count() > INT_MAX ? INT_MAX : static_cast<int>(timeout.count());
}

bool waitWritable(int socket, std::chrono::milliseconds waitLimit, std::string& error)
{
    switch (waitForSocket(socket, POLLOUT, waitLimit)) {
    case WaitResult::ready:
        return true;
    case WaitResult::timedOut:
        error = "Timed out writing to the client";
        return false;
    case WaitResult::failed:
        break;
    }
    error = std::strerror(errno);
    return false;
}

} // namespace

WaitResult waitForSocket(int fd, short events, std::chrono::milliseconds timeout)
{
    // A fixed deadline keeps repeated EINTR from extending the wait: each retry gets only the time
    // left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pollfd entry { fd, events, 0 };
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll() wait forever, so a passed deadline becomes 0, a
        // check without sleeping.
        const int result = ::poll(&entry, 1, left.count() < 0 ? 0 : pollTimeout(left));
        if (result > 0) {
            // Errors and hang-ups show up in the next read or write.
            return WaitResult::ready;
        }
        if (result == 0) {
            return WaitResult::timedOut;
        }
        if (errno != EINTR) {
            return WaitResult::failed;
        }
    }
}

bool sendAll(int socket, const char* data, std::size_t size, std::chrono::milliseconds waitLimit, std::string& error)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a SIGPIPE that could end the
        // process.
        const ssize_t written = ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(socket, waitLimit, error)) {
                return false;
            }
            continue;
        }
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool sendFile(int socket, int file, long long size, std::chrono::milliseconds waitLimit, std::string& error)
{
    off_t offset = 0;
    while (offset < size) {
        // sendfile() advances offset itself and has no don't-wait flag, so waitLimit holds only on
        // a non-blocking socket.
        const ssize_t sent = ::sendfile(socket, file, &offset, static_cast<std::size_t>(size - offset));
        if (sent > 0) {
            continue;
        }
        if (sent == 0) {
            error = "The file became shorter while it was sent";
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitWritable(socket, waitLimit, error)) {
                return false;
            }
            continue;
        }
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace kelo::cli
