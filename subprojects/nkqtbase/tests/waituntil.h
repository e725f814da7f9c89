#pragma once
// Event-loop helpers for tests of queued delivery. The deadline is generous and
// only stops a broken test from hanging; no test depends on how fast anything is.

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace nkqtbase::test {

// Runs the calling thread's event loop until `done` holds or the deadline has
// passed; returns `done()`. Deferred deletions run too, as in a real loop.
template <class Predicate> bool waitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(30))
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

// Waits until everything queued so far for the thread of `context` (this thread
// or another) has run: a marker posted behind it is handled only after all of it.
inline bool drainQueue(QObject* context)
{
    // Shared, so that a marker still queued after a missed deadline stays valid.
    const auto marker = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(
        context, [marker] { *marker = true; }, Qt::QueuedConnection);
    return waitUntil([&marker] { return marker->load(); });
}

} // namespace nkqtbase::test
