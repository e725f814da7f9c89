#pragma once
// Frees graph versions that nobody else holds on a thread of its own, so that
// the handler's thread does not spend a pass's worth of time taking apart the
// version it has just replaced.

#include <kelo/base/documentgraph/documentgraph.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelo::backend::detail {

class GraphReaper {
public:
    GraphReaper();
    // Frees what is still queued, then ends the thread.
    ~GraphReaper();
    GraphReaper(const GraphReaper&) = delete;
    GraphReaper& operator=(const GraphReaper&) = delete;

    // Takes the caller's reference; a version still held elsewhere is only
    // released, the last holder frees it where it is.
    void retire(std::shared_ptr<const kelo::DocumentGraph> graph);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<const kelo::DocumentGraph>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kelo::backend::detail
