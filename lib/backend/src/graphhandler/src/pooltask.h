#pragma once
// Runs one piece of work on Qt's global thread pool (or at once, in
// single-thread mode) and hands its value to a callback in the receiver's
// thread, through the event loop in both modes. The callback is dropped when
// the receiver is gone first; the work itself never refers to the receiver.
// The pool start makes the hand-over visible to ThreadSanitizer.
//
// A task works for the run that queued it: the stop current in the queueing
// thread (nkcore::currentRunStop) is the task's own for its whole length, so
// that the native work below it ends when that run is stopped.

#include "poolwatchers.h"

#include <nkcore/deadline.h>
#include <nkqtbase/pooltask.h>

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::backend::detail {

template <class Value> struct TaskHandOver {
    std::function<Value()> work;
    // The queueing run's stop; null outside a run. Written before the task
    // starts, released with the work.
    std::shared_ptr<nkcore::RunStop> stop = nkcore::currentRunStop();
    std::optional<Value> value;
    std::atomic<bool> done { false };

    // On the pool thread: the work under the run's stop, then what it holds
    // (a graph version, the stop) let go here rather than in the receiver's
    // thread.
    void run()
    {
        {
            const nkcore::ScopedRunStop runStop(std::move(stop));
            value = work();
        }
        work = nullptr;
        done.store(true, std::memory_order_release);
    }
};

// `work` must not throw; `deliver` runs in receiver's thread. In pool mode
// `watchers` (the receiver's) carries the result back.
template <class Value>
void runPoolTask(bool async, QObject* receiver, PoolWatchers* watchers, std::function<Value()> work,
    std::function<void(Value&&)> deliver)
{
    auto handOver = std::make_shared<TaskHandOver<Value>>();
    handOver->work = std::move(work);
    if (!async) {
        handOver->run();
        QMetaObject::invokeMethod(
            receiver, [handOver, deliver = std::move(deliver)]() { deliver(std::move(*handOver->value)); },
            Qt::QueuedConnection);
        return;
    }
    auto future = nkqtbase::runOnGlobalPool([handOver]() { handOver->run(); });
    watchers->watch(std::move(future), [handOver, deliver = std::move(deliver)]() {
        if (handOver->done.load(std::memory_order_acquire)) {
            deliver(std::move(*handOver->value));
        }
    });
}

// The pool starts of one scheduling pass, made together by one pool task of
// their own: a start wakes a pool thread, which costs the starting thread
// more than the rest of a task's hand-over. That task stays in the pool
// until every start is made, so a wait for the pool to be done waits for
// the tasks it starts as well.
class PoolStarts {
public:
    void add(std::function<void()> start) { m_starts.push_back(std::move(start)); }

    // Starts what was added since the last flush.
    void flush()
    {
        if (m_starts.empty()) {
            return;
        }
        nkqtbase::runOnGlobalPool([starts = std::exchange(m_starts, {})]() {
            for (const auto& start : starts) {
                start();
            }
        });
    }

private:
    std::vector<std::function<void()>> m_starts;
};

// runPoolTask in pool mode with the start left to `starts`: the future the
// watcher follows is made here, and finished by the task.
template <class Value>
void runPoolTaskWith(
    PoolStarts& starts, PoolWatchers* watchers, std::function<Value()> work, std::function<void(Value&&)> deliver)
{
    auto handOver = std::make_shared<TaskHandOver<Value>>();
    handOver->work = std::move(work);
    auto promise = std::make_shared<QFutureInterface<void>>();
    promise->reportStarted();
    watchers->watch(promise->future(), [handOver, deliver = std::move(deliver)]() {
        if (handOver->done.load(std::memory_order_acquire)) {
            deliver(std::move(*handOver->value));
        }
    });
    starts.add([handOver = std::move(handOver), promise = std::move(promise)]() {
        nkqtbase::runOnGlobalPool([handOver, promise]() {
            handOver->run();
            promise->reportFinished();
        });
    });
}

} // namespace kelo::backend::detail
