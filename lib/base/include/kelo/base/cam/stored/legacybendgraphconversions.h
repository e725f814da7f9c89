#pragma once
// The bend graphs that older project files held in their legacy form,
// converted once per load: work steps that shared one legacy graph in the
// file share one converted graph after reading. The reader of a project file
// opens one set for the whole load on its own thread; the set ends with the
// load, so no entry outlives it and loads on other threads never meet it.

#include <memory>
#include <unordered_map>
#include <utility>

namespace nkcad::bendgraph {
class BendGraph;
class LegacyBendGraph;
} // namespace nkcad::bendgraph

namespace kelo::cam {

class LegacyBendGraphConversions {
public:
    // Active on this thread until destroyed; an enclosing set is active again
    // afterwards.
    LegacyBendGraphConversions();
    ~LegacyBendGraphConversions();
    LegacyBendGraphConversions(const LegacyBendGraphConversions&) = delete;
    LegacyBendGraphConversions& operator=(const LegacyBendGraphConversions&) = delete;

    // The converted graph of a legacy one; the thread's active set converts
    // each legacy object once, without one every call converts.
    static std::shared_ptr<const nkcad::bendgraph::BendGraph> converted(
        const std::shared_ptr<const nkcad::bendgraph::LegacyBendGraph>& legacy);

private:
    LegacyBendGraphConversions* m_enclosing = nullptr;
    // The entry keeps the legacy object, so that its address names it for
    // as long as the set lives.
    std::unordered_map<const nkcad::bendgraph::LegacyBendGraph*,
        std::pair<std::shared_ptr<const nkcad::bendgraph::LegacyBendGraph>,
            std::shared_ptr<const nkcad::bendgraph::BendGraph>>>
        m_entries;
};

} // namespace kelo::cam
