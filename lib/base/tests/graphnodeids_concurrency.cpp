/*
 * Creates graph nodes from several threads at once and checks that their node ids and root ids are
 * unique and leave no gaps.
 */
#include <kelo/base/documentgraph/graphnode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(GraphNodeIds, NodesCreatedFromEightThreadsGetDistinctConsecutiveIds)
{
    constexpr int threads = 8;
    constexpr int perThread = 20000;
    const auto first = kelo::createGraphNode();
    std::vector<std::vector<std::uint32_t>> nodeIds(threads);
    std::vector<std::vector<std::uint32_t>> rootIds(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker appends only to its own inner vector, and the outer ones are sized
        // beforehand, so the lists need no lock.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const auto node = kelo::createGraphNode();
                nodeIds[t].push_back(node->nodeId.value());
                rootIds[t].push_back(node->rootId.value());
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    for (auto* lists : { &nodeIds, &rootIds }) {
        std::vector<std::uint32_t> all;
        for (const auto& l : *lists) {
            all.insert(all.end(), l.begin(), l.end());
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), std::size_t { threads * perThread });
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
        // Without duplicates, 160000 ids that span 159999 must be consecutive; a node created
        // elsewhere meanwhile would break this.
        EXPECT_EQ(all.back() - all.front(), std::uint32_t { threads * perThread - 1 });
    }
    EXPECT_EQ(nodeIds[0].front() > first->nodeId.value(), true);
}

} // namespace
