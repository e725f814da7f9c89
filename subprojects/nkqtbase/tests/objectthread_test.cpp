/*
 * Checks that ObjectThread runs the object it owns either in a thread of its own or, in
 * single-thread mode, as a child in the creating thread. Worker writes its thread ids into a Trace
 * on the test's stack, and runQueued tells which thread serves the object's event queue. The tests
 * compare these ids with the current thread before and after the owner goes away. A Trace must
 * therefore be declared before the owner, so that it is still there when the worker's destructor
 * writes to it.
 */
#include "waituntil.h"

#include <nkqtbase/objectthread.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using nkqtbase::ObjectThread;
using nkqtbase::test::waitUntil;

// Where the worker was built and destroyed, and what reached its constructor.
struct Trace {
    // A plain id is enough here because the constructor runs in the test's own thread.
    std::thread::id constructedIn;
    // Atomic because the destructor may run in the object's thread. The default id belongs to no
    // running thread and stands for "not destroyed yet".
    std::atomic<std::thread::id> destroyedIn {};
    bool threaded = false;
    int token = 0;
};

class Worker : public QObject {
public:
    // The move-only token shows that constructor arguments are forwarded and not copied; a copy
    // would not compile.
    Worker(bool threaded, Trace* trace, std::unique_ptr<int> token)
        : m_trace(trace)
    {
        trace->constructedIn = std::this_thread::get_id();
        trace->threaded = threaded;
        trace->token = *token;
    }
    ~Worker() override { m_trace->destroyedIn = std::this_thread::get_id(); }

private:
    Trace* m_trace;
};

// Another object type, to tell two instantiations apart.
class OtherWorker : public QObject {
public:
    explicit OtherWorker(int) { }
};

// Posts a call to the object and waits until it has run; gives the thread it ran in.
std::thread::id runQueued(QObject* object)
{
    // The posted lambda writes to this local through a reference, so the function has to wait for
    // the call before it returns.
    std::atomic<std::thread::id> ranIn {};
    // The queued connection forces the way through the event loop. With the default connection
    // type, a call from the object's own thread would run at once and prove nothing about the
    // queue.
    QMetaObject::invokeMethod(
        object, [&ranIn] { ranIn = std::this_thread::get_id(); }, Qt::QueuedConnection);
    EXPECT_TRUE(waitUntil([&ranIn] { return ranIn.load() != std::thread::id(); }));
    return ranIn;
}

TEST(ObjectThread, ThreadedObjectLivesAndDiesInItsOwnRunningThread)
{
    Trace trace;
    // The id and the flag stand outside the inner block because they are compared after the
    // owner's destructor has run.
    std::thread::id objectThreadId;
    std::atomic<bool> threadFinished = false;
    {
        // The first argument chooses the mode and the second is the owner's parent; the rest goes
        // to Worker's constructor, whose own first parameter also happens to be the mode.
        ObjectThread<Worker> owner(true, nullptr, true, &trace, std::make_unique<int>(7));
        Worker* worker = owner.object();
        ASSERT_NE(worker, nullptr);
        EXPECT_TRUE(trace.threaded);
        EXPECT_EQ(trace.token, 7);
        // The object is built in the creating thread and lives in the other one afterwards. Qt
        // does not move an object that has a parent, hence the null parent checked next.
        EXPECT_EQ(trace.constructedIn, std::this_thread::get_id());
        EXPECT_EQ(worker->parent(), nullptr);

        QThread* objectThread = worker->thread();
        ASSERT_NE(objectThread, QThread::currentThread());
        EXPECT_TRUE(objectThread->isRunning());
        // QThread emits finished from the ending thread, and the direct connection sets the flag
        // right there. A queued one would need this thread's event loop, which does not get to run
        // between the end of the block and the check.
        QObject::connect(
            objectThread, &QThread::finished, objectThread, [&threadFinished] { threadFinished = true; },
            Qt::DirectConnection);

        objectThreadId = runQueued(worker);
        EXPECT_NE(objectThreadId, std::this_thread::get_id());
    }
    // This holds only if the owner's destructor waits for the thread to end; merely asking it to
    // quit would leave the flag to chance.
    EXPECT_TRUE(threadFinished);
    EXPECT_EQ(trace.destroyedIn.load(), objectThreadId);
}

TEST(ObjectThread, SingleThreadModeKeepsTheObjectAsAChildInTheCreatingThread)
{
    Trace trace;
    {
        ObjectThread<Worker> owner(false, nullptr, false, &trace, std::make_unique<int>(3));
        Worker* worker = owner.object();
        ASSERT_NE(worker, nullptr);
        EXPECT_FALSE(trace.threaded);
        EXPECT_EQ(trace.token, 3);
        EXPECT_EQ(worker->thread(), QThread::currentThread());
        EXPECT_EQ(worker->parent(), &owner);
        // Queued work still arrives, from this thread's event loop.
        EXPECT_EQ(runQueued(worker), std::this_thread::get_id());
        // The queued call has not cost the object its life: it goes with the owner at the end of
        // this block.
        EXPECT_EQ(trace.destroyedIn.load(), std::thread::id());
    }
    EXPECT_EQ(trace.destroyedIn.load(), std::this_thread::get_id());
}

TEST(ObjectThread, DeletingTheParentTearsDownThreadAndObject)
{
    for (const bool threaded : { true, false }) {
        SCOPED_TRACE(threaded ? "threaded" : "single thread");
        Trace trace;
        auto parent = std::make_unique<QObject>();
        // Not deleted by hand: the parent owns it and deletes it with its other children.
        auto* owner = new ObjectThread<Worker>(threaded, parent.get(), threaded, &trace, std::make_unique<int>(1));
        EXPECT_EQ(owner->parent(), parent.get());
        // Taken while the worker still exists. In single-thread mode it is the current thread's
        // id, so one comparison below serves both modes.
        const std::thread::id objectThreadId = runQueued(owner->object());

        parent.reset();
        EXPECT_EQ(trace.destroyedIn.load(), objectThreadId);
    }
}

TEST(ObjectThread, APreparedObjectIsTakenOverWithWhatItsCreatorSet)
{
    for (const bool threaded : { true, false }) {
        SCOPED_TRACE(threaded ? "threaded" : "single thread");
        Trace trace;
        auto prepared = std::make_unique<Worker>(threaded, &trace, std::make_unique<int>(5));
        prepared->setObjectName(QStringLiteral("set before the hand-over"));
        // The unique_ptr is emptied by the hand-over, so the raw pointer is kept to show that the
        // owner holds the same object and not a new one.
        Worker* const worker = prepared.get();
        std::thread::id objectThreadId;
        {
            const ObjectThread<Worker> owner(nkqtbase::ThreadStackSize {}, threaded, nullptr, std::move(prepared));
            ASSERT_EQ(owner.object(), worker);
            if (threaded) {
                EXPECT_EQ(worker->parent(), nullptr);
                ASSERT_NE(worker->thread(), QThread::currentThread());
                // The thread is in its event loop once the owner exists: the
                // first post wakes a dispatcher that is there, rather than
                // one the new thread is still making.
                EXPECT_NE(worker->thread()->eventDispatcher(), nullptr);
            } else {
                EXPECT_EQ(worker->parent(), &owner);
            }
            // A plain QString may be shared between the threads here because the lambda writes it
            // before it sets the atomic flag, and the test reads it after seeing that flag.
            // Setting the flag first would make this a data race.
            QString seen;
            std::atomic<bool> ran = false;
            QMetaObject::invokeMethod(
                worker,
                [&] {
                    seen = worker->objectName();
                    objectThreadId = std::this_thread::get_id();
                    ran = true;
                },
                Qt::QueuedConnection);
            ASSERT_TRUE(waitUntil([&ran] { return ran.load(); }));
            EXPECT_EQ(seen, QStringLiteral("set before the hand-over"));
            // Compares two booleans: the ids must differ when threaded is true and be equal when
            // it is false.
            EXPECT_EQ(objectThreadId != std::this_thread::get_id(), threaded);
        }
        EXPECT_EQ(trace.destroyedIn.load(), objectThreadId);
    }
}

// Every instantiation answers the one class name, inherits QObject directly,
// and casts only to its own type; queued calls still reach the object.
TEST(ObjectThread, EveryInstanceHasTheMetaObjectOfTheClassTemplate)
{
    Trace trace;
    // One owner in each mode, so the meta-object checks cover both.
    const ObjectThread<Worker> first(false, nullptr, false, &trace, std::make_unique<int>(0));
    const ObjectThread<OtherWorker> second(true, nullptr, 2);
    for (const QObject* owner : { static_cast<const QObject*>(&first), static_cast<const QObject*>(&second) }) {
        const QMetaObject* meta = owner->metaObject();
        EXPECT_STREQ(meta->className(), "nkqtbase::ObjectThread<ThreadObject>");
        EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
        // Equal counts mean that the template adds no signals, slots or properties of its own to
        // those of QObject.
        EXPECT_EQ(meta->methodCount(), QObject::staticMetaObject.methodCount());
        EXPECT_EQ(meta->propertyCount(), QObject::staticMetaObject.propertyCount());
        EXPECT_TRUE(owner->inherits("nkqtbase::ObjectThread<ThreadObject>"));
        EXPECT_TRUE(owner->inherits("QObject"));
        // The implementation base does not show up in the meta-object chain, in line with the
        // direct superclass checked above.
        EXPECT_FALSE(owner->inherits("nkqtbase::detail::ObjectThreadBase"));
        auto* mutableOwner = const_cast<QObject*>(owner);
        EXPECT_EQ(mutableOwner->qt_metacast("nkqtbase::ObjectThread<ThreadObject>"), mutableOwner);
        EXPECT_EQ(mutableOwner->qt_metacast("QObject"), mutableOwner);
        EXPECT_EQ(mutableOwner->qt_metacast("Worker"), nullptr);
    }
    // The class name is shared but the meta-objects are not. qobject_cast goes by the meta-object,
    // so the cast to the Worker instantiation gives null although both report the same name.
    EXPECT_NE(&ObjectThread<Worker>::staticMetaObject, &ObjectThread<OtherWorker>::staticMetaObject);
    QObject* asObject = const_cast<ObjectThread<OtherWorker>*>(&second);
    EXPECT_EQ(qobject_cast<ObjectThread<OtherWorker>*>(asObject), &second);
    EXPECT_EQ(qobject_cast<ObjectThread<Worker>*>(asObject), nullptr);
    // Signals and queued calls through the meta-object still arrive.
    bool destroyedSeen = false;
    {
        auto owner = std::make_unique<ObjectThread<OtherWorker>>(true, nullptr, 3);
        // A plain bool will do: the owner is destroyed in this thread, and a connection without a
        // context object calls the lambda directly from there.
        QObject::connect(owner.get(), &QObject::destroyed, [&destroyedSeen] { destroyedSeen = true; });
        EXPECT_NE(runQueued(owner->object()), std::this_thread::get_id());
        std::atomic<bool> ran = false;
        ASSERT_TRUE(QMetaObject::invokeMethod(
            owner.get(), [&ran] { ran = true; }, Qt::QueuedConnection));
        // The owner itself lives in this thread even when its worker does not, so its queued call
        // arrives only when events are processed here.
        EXPECT_TRUE(waitUntil([&ran] {
            QCoreApplication::processEvents();
            return ran.load();
        }));
    }
    EXPECT_TRUE(destroyedSeen);
}

} // namespace
