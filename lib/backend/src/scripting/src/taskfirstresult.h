#pragma once
// Blocking read of the first result of a pool task, for util.getFutureResult.

#include <nkcore/nkexception.h>

#include <QException>
#include <QFuture>

#include <exception>
#include <string>

namespace kelo::backend {

// Blocks, without a time limit and without processing events, until the task
// has its first result, and returns a copy of it. A task that has not started
// yet is taken out of the pool and run by the waiting thread (Qt's waiting
// does so). A task that threw, was cancelled or ended without a result throws
// NKexception: Qt would rethrow the task's exception as it is (for anything
// but a QException a bare QUnhandledException) or read past the end of an
// empty result store.
template <class T> T firstTaskResult(QFuture<T> future)
{
    try {
        if (!future.isResultReadyAt(0)) {
            future.waitForFinished();
            if (future.resultCount() < 1) {
                throw NKexception(future.isCanceled() ? "The asynchronous task was cancelled."
                                                      : "The asynchronous task gave no result.");
            }
        }
        return future.resultAt(0);
    } catch (const QUnhandledException&) {
        throw NKexception("The asynchronous task failed.");
    } catch (const std::exception& e) {
        throw NKexception(std::string("The asynchronous task failed: ") + e.what());
    }
}

} // namespace kelo::backend
