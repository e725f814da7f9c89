/*
 * Gives graph nodes their identities from two process-wide atomic counters. The node id is new for
 * every node constructed here, while the root id survives copying and so links the clones that
 * replace one another in a graph.
 */
#include <kelo/base/documentgraph/graphnode.h>

#include <atomic>

namespace kelo {

namespace {
std::atomic<std::uint32_t> nodeIdCounter { 0 };
std::atomic<std::uint32_t> rootIdCounter { 0 };
} // namespace

GraphNodeId nextGraphNodeId()
{
    return GraphNodeId(nodeIdCounter.fetch_add(1, std::memory_order_seq_cst));
}

GraphNodeRootId nextGraphNodeRootId()
{
    return GraphNodeRootId(rootIdCounter.fetch_add(1, std::memory_order_seq_cst));
}

// Moving forward clears the statuses of the steps passed: going from 2 to 4 zeroes entries 2 and
// 3. Moving back clears nothing, but worstStepStatus ignores entries from the current state on.
void GraphNodeContent::setProcessingState(GraphNodeProcessingState state)
{
    const auto from = static_cast<int>(processingState);
    const auto to = static_cast<int>(state);
    for (int i = from; i < to && i < processingStepCount; ++i) {
        stepStatuses[static_cast<std::size_t>(i)] = 0;
    }
    processingState = state;
}

GraphNode::GraphNode()
    : nodeId(nextGraphNodeId())
    , rootId(nextGraphNodeRootId())
{
}

GraphNode::GraphNode(const GraphNodeContent& content)
    : GraphNodeContent(content)
    , nodeId(nextGraphNodeId())
    , rootId(nextGraphNodeRootId())
{
}

GraphNode::GraphNode(const GraphNode& other)
    : GraphNodeContent(other)
    , nodeId(nextGraphNodeId())
    , rootId(other.rootId)
{
}

std::shared_ptr<GraphNode> createGraphNode()
{
    return std::make_shared<GraphNode>();
}

// Even a GraphNode passed here is taken as mere content and gets a new root id, unlike with
// cloneGraphNode.
std::shared_ptr<GraphNode> createGraphNode(const GraphNodeContent& content)
{
    return std::make_shared<GraphNode>(content);
}

std::shared_ptr<GraphNode> cloneGraphNode(const GraphNode& node)
{
    return std::make_shared<GraphNode>(node);
}

} // namespace kelo
