#pragma once
// Runs a piece of work away from its owner and delivers the outcome to one of
// the owner's slots later, through the event loop of the owner's thread.

#include <nkcore/nkexception.h>
#include <nkqtbase/futuredispatcher.h>
#include <nkqtbase/pooltask.h>
#include <nkqtbase/taskresult.h>

#include <QFuture>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace nkqtbase {

namespace detail {

// Nothing may leave the task: QtConcurrent would keep the exception in the
// future and rethrow it where the result is read, inside a slot, which ends the
// process, and the receiver would never hear back. NKexception has no standard
// base, so it is caught by its own class.
template <class Result, class Work> TaskResult<Result> runTask(Work& work)
{
    try {
        return TaskResult<Result>::success(std::invoke(work));
    } catch (const NKexception& e) {
        return TaskResult<Result>::failure(e.what());
    } catch (const std::exception& e) {
        return TaskResult<Result>::failure(e.what());
    } catch (...) {
        return TaskResult<Result>::failure("Unknown exception");
    }
}

// Takes the place of FutureDispatcher when the work ran inline. The result is
// at hand already, but receivers must see the same order of events as in
// threaded mode: the slot runs from the event loop.
template <class Result> struct DispatchDummy {
    template <class Receiver, class Slot> static void deliver(Receiver* receiver, Slot slot, TaskResult<Result> result)
    {
        QMetaObject::invokeMethod(
            receiver,
            [receiver, slot, result = std::move(result)]() mutable { std::invoke(slot, receiver, std::move(result)); },
            Qt::QueuedConnection);
    }
};

} // namespace detail

// Runs `work` (a copyable callable returning something convertible to Result)
// on Qt's global thread pool, or at once in the calling thread when `threaded`
// is false, and calls `slot` of `receiver` exactly once with a
// TaskResult<Result>: the value, or the failure text when the work threw or its
// task was cancelled. The slot runs in the receiver's thread, never inside this
// call, and not at all if the receiver is destroyed first. The calling thread
// must run an event loop.
template <class Result, class Work, class Receiver, class Slot>
void dispatchResult(bool threaded, Work work, Receiver* receiver, Slot slot)
{
    static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver must be a QObject");
    static_assert(
        std::is_invocable_v<Slot, Receiver*, TaskResult<Result>>, "the slot must take a TaskResult of the result type");

    if (threaded) {
        auto handOver = std::make_shared<detail::ResultHandOver<Result>>();
        const QFuture<void> future = runOnGlobalPool([work = std::move(work), handOver]() mutable {
            handOver->result = detail::runTask<Result>(work);
            handOver->done.store(true, std::memory_order_release);
        });
        auto* dispatcher = new detail::FutureDispatcher<Result>(receiver, slot);
        dispatcher->setFuture(future, std::move(handOver));
        return;
    }
    detail::DispatchDummy<Result>::deliver(receiver, slot, detail::runTask<Result>(work));
}

} // namespace nkqtbase
