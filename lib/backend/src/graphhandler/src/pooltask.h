#pragma once
// Runs one piece of work on Qt's global thread pool (or at once, in
// single-thread mode) and hands its value to a callback in the receiver's
// thread, through the event loop in both modes. The callback is dropped when
// the receiver is gone first; the work itself never refers to the receiver.
// The pool start makes the hand-over visible to ThreadSanitizer.

#include "poolwatchers.h"

#include <nkqtbase/pooltask.h>

#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelo::backend::detail {

template <class Value> struct TaskHandOver {
    std::function<Value()> work;
    std::optional<Value> value;
    std::atomic<bool> done { false };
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
        handOver->value = handOver->work();
        QMetaObject::invokeMethod(
            receiver, [handOver, deliver = std::move(deliver)]() { deliver(std::move(*handOver->value)); },
            Qt::QueuedConnection);
        return;
    }
    auto future = nkqtbase::runOnGlobalPool([handOver]() {
        handOver->value = handOver->work();
        // What the work holds (a graph version, say) is let go here rather
        // than in the receiver's thread.
        handOver->work = nullptr;
        handOver->done.store(true, std::memory_order_release);
    });
    watchers->watch(std::move(future), [handOver, deliver = std::move(deliver)]() {
        if (handOver->done.load(std::memory_order_acquire)) {
            deliver(std::move(*handOver->value));
        }
    });
}

} // namespace kelo::backend::detail
