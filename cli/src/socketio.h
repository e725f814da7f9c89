#pragma once
// Waiting for and writing to a non-blocking socket with a limit on every wait.

#include <chrono>
#include <cstddef>
#include <string>

namespace kelo::cli {

enum class WaitResult {
    ready,
    timedOut,
    failed,
};

// Waits until fd is readable (or writable); `events` are poll() events.
WaitResult waitForSocket(int fd, short events, std::chrono::milliseconds timeout);

// Writes all bytes; false with the reason when a wait times out or a write fails.
bool sendAll(int socket, const char* data, std::size_t size, std::chrono::milliseconds waitLimit, std::string& error);

// Sends `size` bytes of the file from its start without copying them into
// this process.
bool sendFile(int socket, int file, long long size, std::chrono::milliseconds waitLimit, std::string& error);

} // namespace kelo::cli
