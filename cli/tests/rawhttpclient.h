#pragma once
// A loopback client that writes raw bytes and reads everything until the
// server closes; every wait is bounded, so a test never hangs (the bounds are
// stretched by the build's time factor, kelo/testing/timefactor.h).

#include <cstdint>
#include <string>

namespace kelo::cli::testing {

struct RawExchange {
    // -1 when connecting failed.
    int connectError = 0;
    std::string received;
    // The server reset the connection instead of closing it.
    bool reset = false;
};

// Connects to 127.0.0.1:port, sends `request`, optionally keeps the connection
// idle for `idleMs` before sending, then reads until end of stream.
RawExchange rawExchange(std::uint16_t port, const std::string& request, int idleMs = 0);

// Sends `prefix`, then `size` bytes of 'x' in chunks, then reads the answer.
RawExchange exchangeLarge(std::uint16_t port, const std::string& prefix, std::uint64_t size);

// Sends `request` one byte at a time, `pauseMs` apart (stopping when the
// server closes), then reads the answer.
RawExchange trickleExchange(std::uint16_t port, const std::string& request, int pauseMs);

// Sends `header`, waits up to `waitMs` (stretched by the build's time factor,
// kelo/testing/timefactor.h) for an interim answer, then sends `body` and
// reads the rest; `received` holds everything in order.
RawExchange exchangeAfterInterim(std::uint16_t port, const std::string& header, const std::string& body, int waitMs);

// True when something accepts connections on 127.0.0.1:port.
bool accepts(std::uint16_t port);

// A port that nothing listened on a moment ago.
std::uint16_t freePort();

} // namespace kelo::cli::testing
