#pragma once
// How long-running native work (file readers, conversions, a child process)
// learns that the run it serves is to end before it returns by itself.
//
// A run's stop is requested from another thread (a time limit, Ctrl+C, a
// memory watch) or passes its deadline. The thread that runs the work installs
// the stop for the run's time (ScopedRunStop); the work below it calls
// checkDeadline() in its loops (through DeadlineCheck: every few thousand
// items), which throws DeadlineExceeded once the stop is due. Work that waits
// on something outside the thread takes currentRunStop() and either polls
// stopRequested() / deadline() while it waits or registers onStop() to end
// what it waits on (kill a child process) the moment the stop is requested.

#include <nkcore/nkexception.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nkcore {

// The run's stop was requested or its deadline passed; the message says why.
class DeadlineExceeded : public NKexception {
public:
    using NKexception::NKexception;
    ~DeadlineExceeded() override;
};

class RunStop {
public:
    using Clock = std::chrono::steady_clock;

    RunStop() = default;
    // Due by itself from `deadline` on (seen by polling; callbacks run on requestStop only).
    explicit RunStop(Clock::time_point deadline);
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    // Safe from any thread. The first request keeps its reason and runs the
    // callbacks in the requesting thread; later ones change nothing.
    void requestStop(std::string reason = {});
    // Requested, or the deadline has passed. Cheap: an atomic load, and a
    // clock read when there is a deadline.
    bool stopRequested() const;
    std::optional<Clock::time_point> deadline() const noexcept { return m_deadline; }
    // The first request's reason; a text on the deadline when only that has passed.
    std::string reason() const;

    // `callback` runs once when the stop is requested (at once, in this
    // thread, when it already was), under the stop's lock: keep it short
    // (kill a process, wake a waiter) and do not call back into this stop.
    // Once removeOnStop(id) has returned, the callback neither runs nor is running.
    std::uint64_t onStop(std::function<void()> callback);
    void removeOnStop(std::uint64_t id);

private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_requested { false };
    std::optional<Clock::time_point> m_deadline;
    std::string m_reason;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> m_callbacks;
    std::uint64_t m_nextId = 1;
};

// The stop of the run this thread works for; null outside a run.
std::shared_ptr<RunStop> currentRunStop();

// Makes `stop` this thread's for its lifetime, then restores the one before.
class ScopedRunStop {
public:
    explicit ScopedRunStop(std::shared_ptr<RunStop> stop);
    ~ScopedRunStop();
    ScopedRunStop(const ScopedRunStop&) = delete;
    ScopedRunStop& operator=(const ScopedRunStop&) = delete;

private:
    std::shared_ptr<RunStop> m_previous;
};

// Throws DeadlineExceeded when this thread's run is to stop; does nothing
// outside a run.
void checkDeadline();

// checkDeadline() on every `every`-th call: cheap enough for a loop over
// bytes or groups.
class DeadlineCheck {
public:
    explicit DeadlineCheck(std::uint32_t every = 4096) noexcept
        : m_every(every == 0 ? 1 : every)
    {
    }

    void operator()()
    {
        if (++m_count >= m_every) {
            m_count = 0;
            checkDeadline();
        }
    }

private:
    std::uint32_t m_every;
    std::uint32_t m_count = 0;
};

} // namespace nkcore
