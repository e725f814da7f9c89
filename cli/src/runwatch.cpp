#include "runwatch.h"

#include "runtimelimits.h"

#include <QLatin1String>

#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace kelo::cli {
namespace {

// How often the memory is read while a run is watched.
constexpr std::chrono::milliseconds memoryInterval { 20 };
// What a run leaves the program of the address space the system lets it map:
// more than the script engine maps between two readings (its heap grows a
// few megabytes at a time; a thread's allocator arena takes 64 MiB).
constexpr std::int64_t addressSpaceReserve = std::int64_t { 256 } << 20;

std::optional<std::int64_t> addressSpaceLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
}

} // namespace

RunWatch::RunWatch(const ResidentMemory& memory, Interrupt interrupt)
    : m_memory(memory)
    , m_interrupt(std::move(interrupt))
    , m_addressSpaceLimit(addressSpaceLimit())
    , m_thread([this] { loop(); })
{
}

RunWatch::~RunWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void RunWatch::watch(std::optional<std::chrono::milliseconds> timeLimit, std::int64_t memoryLimit)
{
    const std::int64_t memoryAtStart = m_memory.bytes();
    {
        const std::lock_guard lock(m_mutex);
        m_deadline.reset();
        if (timeLimit) {
            // The limit a timer of the event loop could hold: about 24 days.
            m_timeLimit = std::min(*timeLimit, std::chrono::milliseconds { INT_MAX });
            m_deadline = std::chrono::steady_clock::now() + m_timeLimit;
        }
        m_memoryAtStart = memoryAtStart;
        m_memoryLimit = memoryLimit;
        m_watched = true;
    }
    m_wake.notify_all();
}

void RunWatch::end()
{
    {
        const std::lock_guard lock(m_mutex);
        m_watched = false;
        m_deadline.reset();
    }
    m_wake.notify_all();
}

void RunWatch::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_watched) {
            m_wake.wait(lock, [this] { return m_quit || m_watched; });
            continue;
        }
        auto until = std::chrono::steady_clock::now() + memoryInterval;
        if (m_deadline) {
            until = std::min(until, *m_deadline);
        }
        m_wake.wait_until(lock, until);
        if (m_quit || !m_watched) {
            continue;
        }
        QString reason;
        if (m_deadline && std::chrono::steady_clock::now() >= *m_deadline) {
            reason
                = QStringLiteral("Error: Interrupted: time limit of %1 s exceeded").arg(m_timeLimit.count() / 1000.0);
        } else if (m_memory.bytes() - m_memoryAtStart > m_memoryLimit) {
            reason = QStringLiteral("RangeError: The run used more than %1 bytes of memory (program setting %2)")
                         .arg(m_memoryLimit)
                         .arg(QLatin1String(runMemorySettingKey));
        } else if (m_addressSpaceLimit && m_memory.mappedBytes() > *m_addressSpaceLimit - addressSpaceReserve) {
            reason = QStringLiteral("RangeError: The run left the program less than %1 bytes of the %2 bytes of "
                                    "address space the system lets it map")
                         .arg(addressSpaceReserve)
                         .arg(*m_addressSpaceLimit);
        }
        if (reason.isEmpty()) {
            continue;
        }
        // Once is enough: the engine ends the run at its next check. Called
        // under the lock, so that once end() has returned no interruption
        // meant for the run that ended can reach the next one.
        m_watched = false;
        m_interrupt(reason);
    }
}

} // namespace kelo::cli
