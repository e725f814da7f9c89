#pragma once
// Runs one piece of work on Qt's global thread pool (or at once, in
// single-thread mode) and hands its value to a callback in the receiver's
// thread, through the event loop in both modes. The callback is dropped when
// the receiver is gone first; the work itself never refers to the receiver.
//
// Under ThreadSanitizer the hand-over is made visible: Debian's Qt is not
// instrumented and its pool queue orders through futexes the sanitizer cannot
// see. There a task first waits until its launcher has published its ticket,
// which the launcher does once Qt has taken the task.

#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace kelo::backend::detail {

#if defined(__SANITIZE_THREAD__)
// Sanitizer builds only: constant-initialised, so every thread may read them.
inline std::atomic<std::uint64_t> tsanTaskTickets { 0 };
inline std::atomic<std::uint64_t> tsanTasksLaunched { 0 };
#endif

template <class Value> struct TaskHandOver {
    std::function<Value()> work;
    std::optional<Value> value;
    std::atomic<bool> done { false };
};

// `work` must not throw; `deliver` runs in receiver's thread.
template <class Value>
void runPoolTask(bool async, QObject* receiver, std::function<Value()> work, std::function<void(Value&&)> deliver)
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
    auto* watcher = new QFutureWatcher<void>(receiver);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, receiver, [handOver, watcher, deliver = std::move(deliver)]() {
            watcher->deleteLater();
            if (handOver->done.load(std::memory_order_acquire)) {
                deliver(std::move(*handOver->value));
            }
        });
#if defined(__SANITIZE_THREAD__)
    const std::uint64_t ticket = tsanTaskTickets.fetch_add(1, std::memory_order_relaxed) + 1;
#else
    const std::uint64_t ticket = 0;
#endif
    const QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [handOver, ticket]() {
        TaskHandOver<Value>* state = nullptr;
#if defined(__SANITIZE_THREAD__)
        std::uint64_t mine = 0;
        __tsan_ignore_thread_begin();
        state = handOver.get();
        mine = ticket;
        __tsan_ignore_thread_end();
        while (tsanTasksLaunched.load(std::memory_order_acquire) < mine) {
            std::this_thread::yield();
        }
#else
        (void)ticket;
        state = handOver.get();
#endif
        state->value = state->work();
        state->done.store(true, std::memory_order_release);
    });
    watcher->setFuture(future);
#if defined(__SANITIZE_THREAD__)
    std::uint64_t launched = tsanTasksLaunched.load(std::memory_order_relaxed);
    while (launched < ticket
        && !tsanTasksLaunched.compare_exchange_weak(
            launched, ticket, std::memory_order_release, std::memory_order_relaxed)) { }
#endif
}

} // namespace kelo::backend::detail
