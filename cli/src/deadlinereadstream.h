/*
 * Reads from the socket and, when no bytes are there, waits with poll and tries again. The wait
 * limit applies anew to each wait, while the deadline is a fixed point in time that shortens the
 * waits as it comes closer. A peer sending single bytes slowly can thus stay within the wait limit
 * and still run into the deadline.
 */
#pragma once
// A synchronous read stream over a non-blocking TCP socket for Beast's
// synchronous HTTP reader: every wait for bytes is bounded, and an optional
// deadline bounds the reading as a whole.

#include "socketio.h"

// clang-format off
#include <utility> // before Asio: std::exchange with g++ 12 in C++20
// clang-format on
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/system/system_error.hpp>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

namespace kelo::cli {

class DeadlineReadStream {
public:
    using Clock = std::chrono::steady_clock;

    // Keeps a reference, so the socket must outlive the stream. The socket must already be
    // non-blocking; otherwise read_some would itself wait and neither limit would apply.
    DeadlineReadStream(boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds waitLimit)
        : m_socket(socket)
        , m_waitLimit(waitLimit)
    {
    }

    // Stays in force for all later reads until it is set again; an empty value leaves only the
    // wait limit.
    void setDeadline(std::optional<Clock::time_point> deadline) { m_deadline = deadline; }

    template <class MutableBufferSequence>
    std::size_t read_some(const MutableBufferSequence& buffers, boost::system::error_code& ec)
    {
        for (;;) {
            const std::size_t count = m_socket.read_some(buffers, ec);
            // Bytes, end of stream and real errors all go straight to the caller. Only "nothing
            // there yet" leads to a wait, and the loop copes with a wake-up that turns out to
            // bring no bytes.
            if (ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) {
                return count;
            }
            ec = {};
            if (!waitReadable(ec)) {
                return 0;
            }
        }
    }

    template <class MutableBufferSequence> std::size_t read_some(const MutableBufferSequence& buffers)
    {
        boost::system::error_code ec;
        const std::size_t count = read_some(buffers, ec);
        if (ec) {
            throw boost::system::system_error(ec);
        }
        return count;
    }

private:
    bool waitReadable(boost::system::error_code& ec)
    {
        auto wait = m_waitLimit;
        if (m_deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - Clock::now());
            // With a limit of 5000 ms and a deadline 1200 ms away, the wait is 1200 ms. If the
            // deadline passed 300 ms ago, the -300 is raised to 0, because poll takes a negative
            // time as waiting without end.
            wait = std::max(std::chrono::milliseconds(0), std::min(wait, left));
        }
        switch (waitForSocket(m_socket.native_handle(), POLLIN, wait)) {
        case WaitResult::ready:
            return true;
        case WaitResult::timedOut:
            // Beast's own timeout code lets the caller tell a silent peer from a broken
            // connection.
            ec = boost::beast::error::timeout;
            return false;
        case WaitResult::failed:
            break;
        }
        ec = boost::system::error_code(errno, boost::system::system_category());
        return false;
    }

    boost::asio::ip::tcp::socket& m_socket;
    std::chrono::milliseconds m_waitLimit;
    std::optional<Clock::time_point> m_deadline;
};

} // namespace kelo::cli
