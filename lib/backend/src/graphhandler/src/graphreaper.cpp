#include "graphreaper.h"

#include <utility>

namespace kelo::backend::detail {

GraphReaper::GraphReaper()
    : m_thread([this]() { run(); })
{
}

GraphReaper::~GraphReaper()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void GraphReaper::retire(std::shared_ptr<const kelo::DocumentGraph> graph)
{
    // Only this thread can make new references from ours, so a count of one
    // stays one until the reaper drops it.
    if (!graph || graph.use_count() != 1) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(graph));
    }
    m_wake.notify_one();
}

void GraphReaper::run()
{
    std::vector<std::shared_ptr<const kelo::DocumentGraph>> taken;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this]() { return m_stopping || !m_queue.empty(); });
            taken.swap(m_queue);
            stopping = m_stopping;
        }
        taken.clear();
        if (stopping) {
            return;
        }
    }
}

} // namespace kelo::backend::detail
