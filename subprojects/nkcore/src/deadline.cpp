/*
 * Lets a computation be stopped from outside: a thread-local pointer names the run a thread works
 * for, and checkDeadline throws on that thread once the run was asked to stop or its deadline has
 * passed. The reason and the callbacks are guarded by m_mutex, while the flag is atomic, so
 * polling it takes no lock.
 */
#include <nkcore/deadline.h>

namespace nkcore {

namespace {

thread_local std::shared_ptr<RunStop> t_current;

} // namespace

DeadlineExceeded::~DeadlineExceeded() = default;

RunStop::RunStop(Clock::time_point deadline)
    : m_deadline(deadline)
{
}

void RunStop::requestStop(std::string reason)
{
    const std::lock_guard lock(m_mutex);
    if (m_requested.load(std::memory_order_relaxed)) {
        return;
    }
    m_reason = reason.empty() ? std::string("The run was stopped") : std::move(reason);
    // Set after the reason and before the callbacks, so a callback already sees the stop. The
    // callbacks run with m_mutex held; removeOnStop on another thread therefore returns only once
    // they are done.
    m_requested.store(true, std::memory_order_release);
    for (const auto& [id, callback] : m_callbacks) {
        callback();
    }
    m_callbacks.clear();
}

bool RunStop::stopRequested() const
{
    if (m_requested.load(std::memory_order_acquire)) {
        return true;
    }
    return m_deadline && Clock::now() >= *m_deadline;
}

std::string RunStop::reason() const
{
    const std::lock_guard lock(m_mutex);
    if (m_requested.load(std::memory_order_relaxed)) {
        return m_reason;
    }
    return "The run's time limit was reached";
}

std::uint64_t RunStop::onStop(std::function<void()> callback)
{
    const std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_nextId++;
    // An earlier request has already run its callbacks, so a late one runs here and is not stored;
    // removing its id later does nothing.
    if (m_requested.load(std::memory_order_relaxed)) {
        callback();
        return id;
    }
    m_callbacks.emplace_back(id, std::move(callback));
    return id;
}

void RunStop::removeOnStop(std::uint64_t id)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_callbacks, [id](const auto& entry) { return entry.first == id; });
}

std::shared_ptr<RunStop> currentRunStop()
{
    return t_current;
}

ScopedRunStop::ScopedRunStop(std::shared_ptr<RunStop> stop)
    : m_previous(std::exchange(t_current, std::move(stop)))
{
}

ScopedRunStop::~ScopedRunStop()
{
    t_current = std::move(m_previous);
}

void checkDeadline()
{
    const RunStop* stop = t_current.get();
    if (stop && stop->stopRequested()) {
        throw DeadlineExceeded(stop->reason());
    }
}

} // namespace nkcore
