#include "waituntil.h"

#include <nkcore/nkexception.h>
#include <nkqtbase/dispatchresult.h>
#include <nkqtbase/futuredispatcher.h>
#include <nkqtbase/objectthread.h>
#include <nkqtbase/taskresult.h>

#include <QException>
#include <QFutureInterface>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using nkqtbase::ObjectThread;
using nkqtbase::TaskResult;
using nkqtbase::test::drainQueue;
using nkqtbase::test::waitUntil;

// Set by a test around its dispatching call: a slot that sees it set in its own
// thread ran inside that call.
thread_local bool insideDispatch = false;

struct Delivery {
    TaskResult<int> result;
    std::thread::id thread;
    bool duringDispatch = false;
};

// Kept outside the receiver so that it survives a receiver that is deleted early.
class DeliveryLog {
public:
    void add(Delivery delivery)
    {
        const std::lock_guard lock(m_mutex);
        m_deliveries.push_back(std::move(delivery));
        ++m_count;
    }
    int count() const { return m_count; }
    std::vector<Delivery> deliveries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_deliveries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Delivery> m_deliveries;
    std::atomic<int> m_count = 0;
};

class Receiver : public QObject {
public:
    explicit Receiver(DeliveryLog* log)
        : m_log(log)
    {
    }
    void onDone(TaskResult<int> result)
    {
        m_log->add({ std::move(result), std::this_thread::get_id(), insideDispatch });
    }

private:
    DeliveryLog* m_log;
};

std::thread::id threadOf(QObject* object)
{
    if (object->thread() == QThread::currentThread()) {
        return std::this_thread::get_id();
    }
    std::atomic<std::thread::id> id {};
    QMetaObject::invokeMethod(
        object, [&id] { id = std::this_thread::get_id(); }, Qt::BlockingQueuedConnection);
    return id;
}

// Calls dispatchResult in the thread of `caller` and returns when the call has returned.
template <class Work> void dispatchFrom(QObject* caller, bool threaded, Work work, Receiver* receiver)
{
    auto dispatch = [threaded, work, receiver] {
        insideDispatch = true;
        nkqtbase::dispatchResult<int>(threaded, work, receiver, &Receiver::onDone);
        insideDispatch = false;
    };
    if (caller->thread() == QThread::currentThread()) {
        dispatch();
    } else {
        QMetaObject::invokeMethod(caller, dispatch, Qt::BlockingQueuedConnection);
    }
}

void expectFailure(const TaskResult<int>& result, const std::string& text)
{
    EXPECT_FALSE(result.hasValue());
    EXPECT_EQ(result.error(), text);
    try {
        (void)result.value();
        ADD_FAILURE() << "value() of a failed result did not throw";
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), text);
    }
}

TEST(DispatchResult, DeliversOnceInTheReceiverThreadAndNeverInsideTheCall)
{
    for (const bool threaded : { true, false }) {
        for (const bool callerInWorker : { false, true }) {
            for (const bool receiverInWorker : { false, true }) {
                SCOPED_TRACE(::testing::Message() << "threaded " << threaded << ", caller in worker " << callerInWorker
                                                  << ", receiver in worker " << receiverInWorker);
                DeliveryLog log;
                // In single-thread mode an ObjectThread keeps its object here.
                ObjectThread<Receiver> receiverHost(receiverInWorker, nullptr, &log);
                ObjectThread<QObject> callerHost(callerInWorker, nullptr);
                const std::thread::id callerThread = threadOf(callerHost.object());
                const std::thread::id receiverThread = threadOf(receiverHost.object());

                std::atomic<std::thread::id> workThread {};
                dispatchFrom(
                    callerHost.object(), threaded,
                    [&workThread] {
                        workThread = std::this_thread::get_id();
                        return 42;
                    },
                    receiverHost.object());

                ASSERT_TRUE(waitUntil([&log] { return log.count() > 0; }));
                ASSERT_TRUE(drainQueue(callerHost.object()));
                ASSERT_TRUE(drainQueue(receiverHost.object()));
                const std::vector<Delivery> deliveries = log.deliveries();
                ASSERT_EQ(deliveries.size(), 1u);
                EXPECT_EQ(deliveries[0].result.value(), 42);
                EXPECT_TRUE(deliveries[0].result.error().empty());
                EXPECT_EQ(deliveries[0].thread, receiverThread);
                EXPECT_FALSE(deliveries[0].duringDispatch);
                if (threaded) {
                    EXPECT_NE(workThread.load(), callerThread);
                } else {
                    EXPECT_EQ(workThread.load(), callerThread);
                }
            }
        }
    }
}

TEST(DispatchResult, AFailingTaskReachesTheReceiverAsAnError)
{
    struct Case {
        const char* name;
        std::function<int()> work;
        const char* error; // null: the work gives 5
    };
    const std::vector<Case> cases = {
        { "value", [] { return 5; }, nullptr },
        { "system exception", []() -> int { throw NKCerealException("Stack empty"); }, "Stack empty" },
        { "standard exception", []() -> int { throw std::runtime_error("disk full"); }, "disk full" },
        { "anything else", []() -> int { throw 42; }, "Unknown exception" },
    };
    for (const bool threaded : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (threaded ? ", threaded" : ", single thread"));
            DeliveryLog log;
            Receiver receiver(&log);
            dispatchFrom(&receiver, threaded, c.work, &receiver);

            ASSERT_TRUE(waitUntil([&log] { return log.count() > 0; }));
            ASSERT_TRUE(drainQueue(&receiver));
            const std::vector<Delivery> deliveries = log.deliveries();
            ASSERT_EQ(deliveries.size(), 1u);
            if (c.error == nullptr) {
                ASSERT_TRUE(deliveries[0].result.hasValue());
                EXPECT_EQ(deliveries[0].result.value(), 5);
            } else {
                expectFailure(deliveries[0].result, c.error);
            }
        }
    }
}

TEST(DispatchResult, NothingReachesAReceiverDestroyedBeforeDelivery)
{
    for (const bool threaded : { true, false }) {
        SCOPED_TRACE(threaded ? "threaded" : "single thread");
        DeliveryLog log;
        auto receiver = std::make_unique<Receiver>(&log);
        auto release = std::make_shared<std::atomic<bool>>(false);
        dispatchFrom(
            receiver.get(), threaded,
            [release, threaded] {
                while (threaded && !*release) {
                    std::this_thread::yield();
                }
                return 1;
            },
            receiver.get());

        receiver.reset();
        *release = true;
        QThreadPool::globalInstance()->waitForDone();
        QObject context;
        ASSERT_TRUE(drainQueue(&context)); // the watcher's report
        ASSERT_TRUE(drainQueue(&context)); // the dispatcher's deletion
        EXPECT_EQ(log.count(), 0);
    }
}

// Futures that no task of dispatchResult produces: cancelled ones, ones that
// carry an exception, ones that finished before they were handed over.
TEST(FutureDispatcher, SettlesEveryFinishedFutureOnceAndDeletesItself)
{
    using Interface = QFutureInterface<TaskResult<int>>;
    using Dispatcher = nkqtbase::detail::FutureDispatcher<int>;
    struct Case {
        const char* name;
        std::function<void(Interface&, const std::function<void()>& handOver)> run;
        const char* error; // null: the future holds 9
    };
    const std::vector<Case> cases = {
        { "finished before the hand-over",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                future.reportResult(TaskResult<int>::success(9));
                future.reportFinished();
                handOver();
            },
            nullptr },
        { "finished after the hand-over",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                handOver();
                future.reportResult(TaskResult<int>::success(9));
                future.reportFinished();
            },
            nullptr },
        { "cancelled before the hand-over",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                future.cancel();
                future.reportFinished();
                handOver();
            },
            "The task was cancelled" },
        { "cancelled while watched",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                handOver();
                future.cancel();
                future.reportFinished();
            },
            "The task was cancelled" },
        { "cancelled after its result",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                future.reportResult(TaskResult<int>::success(9));
                handOver();
                future.cancel();
                future.reportFinished();
            },
            "The task was cancelled" },
        { "holding an exception",
            [](Interface& future, const auto& handOver) {
                future.reportStarted();
                handOver();
                future.reportException(QUnhandledException());
                future.reportFinished();
            },
            "The task was cancelled" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryLog log;
        Receiver receiver(&log);
        auto* dispatcher = new Dispatcher(&receiver, &Receiver::onDone);
        bool destroyed = false;
        QObject::connect(dispatcher, &QObject::destroyed, [&destroyed] { destroyed = true; });

        Interface future;
        c.run(future, [&] { dispatcher->setFuture(future.future()); });

        ASSERT_TRUE(waitUntil([&] { return destroyed && log.count() > 0; }));
        ASSERT_TRUE(drainQueue(&receiver));
        const std::vector<Delivery> deliveries = log.deliveries();
        ASSERT_EQ(deliveries.size(), 1u);
        if (c.error == nullptr) {
            ASSERT_TRUE(deliveries[0].result.hasValue());
            EXPECT_EQ(deliveries[0].result.value(), 9);
        } else {
            expectFailure(deliveries[0].result, c.error);
        }
    }
}

// Every result type's dispatcher answers the one class name of the template,
// below its base, and casts only to its own type; it still delivers.
TEST(FutureDispatcher, EveryResultTypeHasTheMetaObjectOfTheClassTemplate)
{
    using IntDispatcher = nkqtbase::detail::FutureDispatcher<int>;
    using TextDispatcher = nkqtbase::detail::FutureDispatcher<std::string>;
    using Base = nkqtbase::detail::FutureDispatcherBase;
    DeliveryLog log;
    Receiver receiver(&log);
    auto* dispatcher = new IntDispatcher(&receiver, &Receiver::onDone);
    TextDispatcher other(&receiver, [](Receiver*, TaskResult<std::string>) {});
    for (const QObject* object : { static_cast<const QObject*>(dispatcher), static_cast<const QObject*>(&other) }) {
        const QMetaObject* meta = object->metaObject();
        EXPECT_STREQ(meta->className(), "nkqtbase::detail::FutureDispatcher<Result>");
        EXPECT_EQ(meta->superClass(), &Base::staticMetaObject);
        EXPECT_EQ(meta->methodCount(), Base::staticMetaObject.methodCount());
        EXPECT_TRUE(object->inherits("nkqtbase::detail::FutureDispatcher<Result>"));
        EXPECT_TRUE(object->inherits("nkqtbase::detail::FutureDispatcherBase"));
        auto* mutableObject = const_cast<QObject*>(object);
        EXPECT_EQ(mutableObject->qt_metacast("nkqtbase::detail::FutureDispatcher<Result>"), mutableObject);
        EXPECT_NE(mutableObject->qt_metacast("nkqtbase::detail::FutureDispatcherBase"), nullptr);
    }
    EXPECT_NE(&IntDispatcher::staticMetaObject, &TextDispatcher::staticMetaObject);
    QObject* asObject = &other;
    EXPECT_EQ(qobject_cast<TextDispatcher*>(asObject), &other);
    EXPECT_EQ(qobject_cast<IntDispatcher*>(asObject), nullptr);

    bool destroyed = false;
    QObject::connect(dispatcher, &QObject::destroyed, [&destroyed] { destroyed = true; });
    QFutureInterface<TaskResult<int>> future;
    future.reportStarted();
    future.reportResult(TaskResult<int>::success(4));
    future.reportFinished();
    dispatcher->setFuture(future.future());
    ASSERT_TRUE(waitUntil([&] { return destroyed && log.count() > 0; }));
    ASSERT_TRUE(drainQueue(&receiver));
    const std::vector<Delivery> deliveries = log.deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    ASSERT_TRUE(deliveries[0].result.hasValue());
    EXPECT_EQ(deliveries[0].result.value(), 4);
}

} // namespace
