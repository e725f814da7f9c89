#pragma once
// The result of work that a script started and fetches later: either a task
// on the global thread pool or a value computed at once (single-thread mode).
// Shared and immutable once made; scripts hold it by reference.

#include <nkqtbase/pooltask.h>

#include <QFuture>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace nkqtbase {

template <class T> class Future {
public:
    using ValueType = T;

    // A future that a pool task completes.
    static std::shared_ptr<const Future> ofTask(QFuture<T> task)
    {
        auto future = std::shared_ptr<Future>(new Future);
        future->m_runsAsTask = true;
        future->m_task = std::move(task);
        return future;
    }

    // A future that is complete at creation.
    static std::shared_ptr<const Future> ofValue(T value)
    {
        auto future = std::shared_ptr<Future>(new Future);
        future->m_computedAtOnce = true;
        future->m_value.emplace(std::move(value));
        return future;
    }

    // With `async` the work runs as a task on the global pool (priority 0) and
    // this returns at once; otherwise it runs here and the future holds its
    // value, or the work's exception leaves this call. The work must own what
    // it reads: the task may outlive the caller's data.
    template <class Work> static std::shared_ptr<const Future> start(bool async, Work work)
    {
        static_assert(std::is_invocable_r_v<T, Work>);
        if (async) {
            return ofTask(runOnGlobalPool(std::move(work)));
        }
        return ofValue(work());
    }

    bool runsAsTask() const noexcept { return m_runsAsTask; }
    bool computedAtOnce() const noexcept { return m_computedAtOnce; }
    // An empty, cancelled future when there is no task.
    const QFuture<T>& task() const noexcept { return m_task; }
    // Set only when computed at once.
    const std::optional<T>& value() const noexcept { return m_value; }

private:
    Future() = default;

    bool m_runsAsTask = false;
    bool m_computedAtOnce = false;
    QFuture<T> m_task;
    std::optional<T> m_value;
};

} // namespace nkqtbase
