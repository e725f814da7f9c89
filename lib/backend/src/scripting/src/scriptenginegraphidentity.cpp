#include <kelo/scripting/scriptenginegraphidentity.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace kelo::backend {

namespace {

// Graphs are told apart by their ownership (control block), which the weak
// pointer in the table keeps from being reused while the entry exists. Entries
// of released graphs are dropped whenever a new graph is numbered, so the
// table holds about as many entries as there are live graphs.
class GraphSerials {
public:
    std::uint64_t serial(const std::shared_ptr<const void>& graph)
    {
        std::lock_guard lock(m_mutex);
        const std::weak_ptr<const void> key = graph;
        if (auto found = m_serials.find(key); found != m_serials.end()) {
            return found->second;
        }
        std::erase_if(m_serials, [](const auto& entry) { return entry.first.expired(); });
        const std::uint64_t serial = m_next++;
        m_serials.emplace(key, serial);
        return serial;
    }

private:
    std::mutex m_mutex;
    std::map<std::weak_ptr<const void>, std::uint64_t, std::owner_less<>> m_serials;
    std::uint64_t m_next = 1;
};

GraphSerials& graphSerials()
{
    static GraphSerials serials;
    return serials;
}

} // namespace

QString documentGraphIdentity(const std::shared_ptr<const kelo::DocumentGraph>& graph)
{
    if (!graph) {
        return QStringLiteral("0x0");
    }
    return QStringLiteral("0x") + QString::number(graphSerials().serial(graph), 16);
}

} // namespace kelo::backend
