#pragma once
// A one-shot QObject that watches the future of one pool task and hands the
// task's result to a receiver's slot, in the receiver's thread.

#include <nkqtbase/taskresult.h>
#include <nkqtbase/templatemetaobject.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace nkqtbase::detail {

// The part that moc can process (it cannot process class templates).
class FutureDispatcherBase : public QObject {
    Q_OBJECT

public:
    ~FutureDispatcherBase() override;

signals:
    // The result has been taken from the future; the typed delivery that the
    // derived class connected passes it on.
    void done();

protected:
    explicit FutureDispatcherBase(QObject* parent = nullptr);

    // Ends the dispatcher when the watcher reports its future finished.
    void watch(QFutureWatcherBase* watcher);

private:
    void onFinished();
    virtual void takeResult() = 0;
};

// The class name of every FutureDispatcher's meta-object, whatever its result
// type; each instantiation's meta-object stands below that of the base.
using FutureDispatcherMetaStrings = ClassNameStrings<43>;
extern const FutureDispatcherMetaStrings futureDispatcherMetaStrings;

// What a task of dispatchResult leaves beside its future rather than in it:
// Qt's result store orders its copies through Qt's own mutex, which the
// thread sanitizer cannot see, so a result read back from the store looked
// like a race; the flag here is seen.
template <class Result> struct ResultHandOver {
    TaskResult<Result> result;
    std::atomic<bool> done { false };
};

// Lives in the thread that creates it, which must run an event loop: the
// watcher reports there. Deletes itself once it has delivered; a future that
// never finishes keeps it alive.
template <class Result> class FutureDispatcher final : public FutureDispatcherBase {
public:
    template <class Receiver, class Slot>
    FutureDispatcher(Receiver* receiver, Slot slot)
        : m_result(std::make_shared<TaskResult<Result>>())
    {
        // The result travels beside the signal rather than in it, so it needs
        // no meta type; the dispatcher may be gone before a queued call runs,
        // the shared result is not. Qt picks a direct or a queued call by the
        // receiver's thread at emission and drops it if the receiver is gone.
        connect(this, &FutureDispatcherBase::done, receiver,
            [receiver, slot, result = m_result] { std::invoke(slot, receiver, std::move(*result)); });
    }

    // The receiver is connected by now, so a future that finished before this
    // call is still reported, once. Call one of the two once.
    void setFuture(const QFuture<TaskResult<Result>>& future)
    {
        auto* watcher = new QFutureWatcher<TaskResult<Result>>(this);
        m_take = [watcher] {
            const QFuture<TaskResult<Result>> finished = watcher->future();
            // A cancelled future may hold no result (reading it would read past
            // the end) or a stored exception (reading it would rethrow it here).
            if (finished.isCanceled() || finished.resultCount() == 0) {
                return cancelled();
            }
            return finished.result();
        };
        watch(watcher);
        watcher->setFuture(future);
    }

    // A task that leaves its result in `handOver` and sets its flag last.
    void setFuture(const QFuture<void>& future, std::shared_ptr<ResultHandOver<Result>> handOver)
    {
        auto* watcher = new QFutureWatcher<void>(this);
        m_take = [watcher, handOver = std::move(handOver)] {
            if (watcher->future().isCanceled() || !handOver->done.load(std::memory_order_acquire)) {
                return cancelled();
            }
            return std::move(handOver->result);
        };
        watch(watcher);
        watcher->setFuture(future);
    }

    static const QMetaObject staticMetaObject;
    const QMetaObject* metaObject() const override
    {
        return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
    }
    void* qt_metacast(const char* className) override
    {
        if (className == nullptr) {
            return nullptr;
        }
        if (std::strcmp(className, futureDispatcherMetaStrings.className) == 0) {
            return static_cast<void*>(this);
        }
        return FutureDispatcherBase::qt_metacast(className);
    }
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override
    {
        return FutureDispatcherBase::qt_metacall(call, id, arguments);
    }

private:
    static TaskResult<Result> cancelled() { return TaskResult<Result>::failure("The task was cancelled"); }

    void takeResult() override { *m_result = m_take(); }

    std::function<TaskResult<Result>()> m_take;
    std::shared_ptr<TaskResult<Result>> m_result;
};

template <class Result>
const QMetaObject FutureDispatcher<Result>::staticMetaObject = { {
    QMetaObject::SuperData::link<FutureDispatcherBase::staticMetaObject>(),
    futureDispatcherMetaStrings.data,
    classNameOnlyMetaData,
    classNameOnlyStaticMetacall,
    nullptr,
    nullptr,
} };

} // namespace nkqtbase::detail
