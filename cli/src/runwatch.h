#pragma once
// A run's time and memory, watched from a thread of its own: in one-thread
// mode the script engine holds the program's main thread for the whole run,
// so no timer of that thread's event loop would fire before the run ends.

#include "processmemory.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kelo::cli {

class RunWatch {
public:
    // Called on the watch's thread with the reason the run must end, while
    // watch() and end() wait: it must not call them.
    using Interrupt = std::function<void(const QString& reason)>;

    RunWatch(const ResidentMemory& memory, Interrupt interrupt);
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;
    ~RunWatch();

    // Watches the run that starts now: it ends once it has run for the time
    // limit, or has grown by more than the memory limit since this call, or
    // has left the program less than a reserve of the address space the
    // system lets it map (where the system sets a limit: ulimit -v). The
    // script engine's heap cannot take a failed mapping: the program would
    // end.
    void watch(std::optional<std::chrono::milliseconds> timeLimit, std::int64_t memoryLimit);
    // The run has ended: nothing more is watched until the next watch(), and
    // no interruption of the ended run comes after this returns.
    void end();

private:
    void loop();

    const ResidentMemory& m_memory;
    const Interrupt m_interrupt;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_watched = false;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::milliseconds m_timeLimit { 0 };
    std::int64_t m_memoryAtStart = 0;
    std::int64_t m_memoryLimit = 0;
    // The system's limit of the address space; nothing where it sets none.
    const std::optional<std::int64_t> m_addressSpaceLimit;
    std::thread m_thread;
};

} // namespace kelo::cli
