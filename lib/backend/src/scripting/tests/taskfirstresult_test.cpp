// Waiting for the first result of a pool task: values, tasks that end without
// one, and a task the waiting thread has to run itself.
#include "taskfirstresult.h"

#include <nkcore/nkexception.h>
#include <nkqtbase/pooltask.h>

#include <QFutureInterface>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kelo::backend::firstTaskResult;

namespace {

std::string failureOf(const QFuture<int>& future)
{
    try {
        firstTaskResult(future);
    } catch (const NKexception& e) {
        return e.what();
    }
    return "no failure";
}

TEST(TaskFirstResultTest, GivesTheTasksResultAsOftenAsAsked)
{
    const QFuture<QByteArray> future = QtConcurrent::run([] { return QByteArray("abc"); });
    EXPECT_EQ(firstTaskResult(future), QByteArray("abc"));
    EXPECT_EQ(firstTaskResult(future), QByteArray("abc"));
}

TEST(TaskFirstResultTest, ATaskWithoutResultIsAFailureNotACrash)
{
    struct Case {
        const char* name;
        QFuture<int> future;
        const char* failure;
    };
    QFutureInterface<int> cancelled;
    cancelled.reportStarted();
    cancelled.cancel();
    cancelled.reportFinished();
    QFutureInterface<int> empty;
    empty.reportStarted();
    empty.reportFinished();
    const std::vector<Case> cases {
        { "threw", QtConcurrent::run([]() -> int { throw std::runtime_error("boom"); }),
            "The asynchronous task failed." },
        { "threw something else", QtConcurrent::run([]() -> int { throw 5; }), "The asynchronous task failed." },
        { "cancelled", cancelled.future(), "The asynchronous task was cancelled." },
        { "finished empty", empty.future(), "The asynchronous task gave no result." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.future), c.failure);
    }
}

// A task of the program's own starts carries the text of what it threw to
// the waiting script, whichever family the exception comes from.
TEST(TaskFirstResultTest, APoolTaskThatThrewKeepsItsReason)
{
    struct Case {
        const char* name;
        QFuture<int> future;
        const char* failure;
    };
    const std::vector<Case> cases {
        { "NKexception", nkqtbase::runOnGlobalPool([]() -> int { throw NKexception("Nesting input invalid: x"); }),
            "The asynchronous task failed: Nesting input invalid: x" },
        { "std::exception", nkqtbase::runOnGlobalPool([]() -> int { throw std::runtime_error("boom"); }),
            "The asynchronous task failed: boom" },
        { "something else", nkqtbase::runOnGlobalPool([]() -> int { throw 5; }), "The asynchronous task failed." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.future), c.failure);
        // The reason stays for every later wait.
        EXPECT_EQ(failureOf(c.future), c.failure);
    }
}

TEST(TaskFirstResultTest, AResultReportedBeforeTheTaskEndsIsTakenAtOnce)
{
    QFutureInterface<int> running;
    running.reportStarted();
    running.reportResult(7, 0);
    EXPECT_EQ(firstTaskResult(running.future()), 7);
    running.reportFinished();
}

TEST(TaskFirstResultTest, ATaskThatHasNotStartedIsRunByTheWaitingThread)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore release;
    // Occupies the pool's only thread until the end of the test.
    const QFuture<void> blocker = QtConcurrent::run(&pool, [&] {
        started.release();
        release.acquire();
    });
    started.acquire();
    const QFuture<int> queued = QtConcurrent::run(&pool, [] { return 42; });
    EXPECT_EQ(firstTaskResult(queued), 42);
    release.release();
    pool.waitForDone();
}

} // namespace
