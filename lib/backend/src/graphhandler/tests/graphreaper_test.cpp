// Replaced graph versions: the reaper frees the ones only it holds on its own
// thread, and leaves a version that is still held to its last holder.
#include "graphreaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace kelo::backend::detail {
namespace {

struct FreedOn {
    std::atomic<int> count { 0 };
    std::optional<std::thread::id> thread;
};

std::shared_ptr<const DocumentGraph> recordedGraph(FreedOn& freed)
{
    auto graph = std::make_shared<DocumentGraph>();
    graph->addVertex(createGraphNode());
    const DocumentGraph* raw = new DocumentGraph(*graph);
    return { raw, [&freed](const DocumentGraph* g) {
                freed.thread = std::this_thread::get_id();
                delete g;
                freed.count.fetch_add(1);
            } };
}

TEST(GraphReaper, FreesAnUnsharedVersionOnItsOwnThreadAndAStillHeldOneWhereItIsLastReleased)
{
    FreedOn alone;
    FreedOn shared;
    std::shared_ptr<const DocumentGraph> holder;
    {
        GraphReaper reaper;
        reaper.retire(recordedGraph(alone));
        auto graph = recordedGraph(shared);
        holder = graph;
        reaper.retire(std::move(graph));
        reaper.retire(nullptr);
    }
    // The reaper's end has freed what it was given.
    EXPECT_EQ(alone.count.load(), 1);
    ASSERT_TRUE(alone.thread.has_value());
    EXPECT_NE(*alone.thread, std::this_thread::get_id());

    EXPECT_EQ(shared.count.load(), 0);
    ASSERT_EQ(holder->numVertices(), 1u);
    holder.reset();
    EXPECT_EQ(shared.count.load(), 1);
    EXPECT_EQ(shared.thread, std::this_thread::get_id());
}

} // namespace
} // namespace kelo::backend::detail
