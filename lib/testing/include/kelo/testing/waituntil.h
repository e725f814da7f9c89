#pragma once
// Runs the event loop until a condition holds. The deadline is generous and
// only stops a broken test from hanging; no test depends on how fast anything is.

#include <kelo/testing/timefactor.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace kelo::testing {

// Runs the calling thread's event loop until `done` holds or the deadline has
// passed; returns `done()`. Deferred deletions run too, as in a real loop.
// `deadline` is what a release build on an idle machine needs, with a margin:
// the wait lasts the build's time factor times as long (timefactor.h).
template <class Predicate> bool waitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10))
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
    QTimer::singleShot(scaled(deadline), &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

} // namespace kelo::testing
