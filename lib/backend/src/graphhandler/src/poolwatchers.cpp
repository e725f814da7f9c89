#include "poolwatchers.h"

#include <memory>
#include <utility>

namespace kelo::backend::detail {

PoolWatchers::PoolWatchers(QObject* parent)
    : QObject(parent)
{
}

PoolWatchers::~PoolWatchers()
{
    // Before the entries their connections refer to.
    for (const auto& entry : m_watchers) {
        delete entry->watcher;
    }
}

void PoolWatchers::watch(QFuture<void> future, std::function<void()> onFinished)
{
    Watcher* entry = nullptr;
    if (m_idle.empty()) {
        m_watchers.push_back(std::make_unique<Watcher>());
        entry = m_watchers.back().get();
        entry->watcher = new QFutureWatcher<void>(this);
        QObject::connect(entry->watcher, &QFutureWatcherBase::finished, this, [this, entry]() {
            auto callback = std::exchange(entry->onFinished, nullptr);
            if (callback) {
                callback();
            }
            // Idle only now: the callback may start tasks, and none of them
            // may take the watcher whose signal is still being emitted.
            m_idle.push_back(entry);
        });
    } else {
        entry = m_idle.back();
        m_idle.pop_back();
    }
    entry->onFinished = std::move(onFinished);
    entry->watcher->setFuture(future);
}

} // namespace kelo::backend::detail
