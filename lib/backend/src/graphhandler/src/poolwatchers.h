#pragma once
// The watchers of a handler's pool tasks, kept for reuse: a watcher made for
// every task cost the handler's thread more than the rest of the task's
// hand-over (its construction asks the system for the processor count).
// Lives in the handler's thread; the watchers are its children, so a
// callback whose watcher goes with it is dropped.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace kelo::backend::detail {

class PoolWatchers : public QObject {
public:
    explicit PoolWatchers(QObject* parent);
    ~PoolWatchers() override;

    // Runs `onFinished` in this object's thread once `future` has finished.
    void watch(QFuture<void> future, std::function<void()> onFinished);

private:
    struct Watcher {
        QFutureWatcher<void>* watcher = nullptr;
        std::function<void()> onFinished;
    };

    // Stable addresses: the connections refer to their entry.
    std::vector<std::unique_ptr<Watcher>> m_watchers;
    std::vector<Watcher*> m_idle;
};

} // namespace kelo::backend::detail
