#pragma once
// Event-loop helpers for tests of queued delivery. The deadline is generous and
// only stops a broken test from hanging; no test depends on how fast anything is.

#include <kelo/testing/waituntil.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

namespace nkqtbase::test {

using kelo::testing::waitUntil;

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
