#pragma once
// A node of the document graph: one work step of one article with the process
// chosen for it, the user's and the deduced data and its processing results.
// Nodes are values: once shared they never change; a change makes a copy with
// a new node id.

#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/errormap.h>
#include <kelo/base/cam/workstep.h>
#include <kelo/base/documentgraph/graphnodeprocessingstate.h>
#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <nkcore/nkstd/vector.h>
#include <nkcore/nkstrongtype.h>

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelo {

struct GraphNodeIdTag { };
struct GraphNodeRootIdTag { };
// Names one node object, i.e. one state of a node.
using GraphNodeId = NKStrongTypeBaseMinimal<std::uint32_t, GraphNodeIdTag>;
// Names a node across its changes; clones keep it.
using GraphNodeRootId = NKStrongTypeBaseMinimal<std::uint32_t, GraphNodeRootIdTag>;

using UserData = QVariantMap;

struct GraphNodeAttributes {
    ProcessType processType = ProcessType::undefined;
    QString processId;
    friend bool operator==(const GraphNodeAttributes&, const GraphNodeAttributes&) = default;
};

struct ArticleAttributes {
    UserData userData;
};

struct InitialGraphNodeAttributes {
    cam::CreateWorkStepOptions createWorkStepOptions;
};

struct ImportGraphNodeAttributes {
    std::int32_t multiplicity = 1;
};

inline constexpr int processingStepCount = 5;

struct GraphNodeContent {
    cam::WorkStep workStep;
    GraphNodeProcessingState processingState = GraphNodeProcessingState::CreateWorkStep;
    GraphNodeAttributes attributes;
    std::shared_ptr<const ArticleAttributes> articleAttributes;
    std::optional<InitialGraphNodeAttributes> initialAttributes;
    std::optional<ImportGraphNodeAttributes> importAttributes;
    ProcessType processType = ProcessType::undefined;
    QString processId;
    UserData userData;
    WorkStepSpecificData workStepSpecificData;
    UserData deducedData;
    // Element i belongs to the step that runs in state i; 0 done, 1 done with
    // remarks, 2 not run or failed.
    std::array<std::int32_t, processingStepCount> stepStatuses { 2, 2, 2, 2, 2 };
    std::array<cam::error::ReplyStateMap, processingStepCount> replyStateIndicators;

    std::int32_t& stepStatus(int step) { return stepStatuses.at(static_cast<std::size_t>(step)); }
    std::int32_t stepStatus(int step) const { return stepStatuses.at(static_cast<std::size_t>(step)); }
    cam::error::ReplyStateMap& stepReplyStateIndicators(int step)
    {
        return replyStateIndicators.at(static_cast<std::size_t>(step));
    }
    const cam::error::ReplyStateMap& stepReplyStateIndicators(int step) const
    {
        return replyStateIndicators.at(static_cast<std::size_t>(step));
    }

    // Raising the state marks the steps passed over as done; lowering keeps the
    // statuses of the steps that will run again until they do.
    void setProcessingState(GraphNodeProcessingState state);
};

// Fresh ids from the process-wide counters.
GraphNodeId nextGraphNodeId();
GraphNodeRootId nextGraphNodeRootId();

class GraphNode : public GraphNodeContent {
public:
    // Fresh node id, then fresh root id.
    GraphNode();
    explicit GraphNode(const GraphNodeContent& content);
    // Fresh node id; the root id is kept.
    GraphNode(const GraphNode& other);
    GraphNode& operator=(const GraphNode&) = delete;

    GraphNodeId nodeId;
    GraphNodeRootId rootId;
};

std::shared_ptr<GraphNode> createGraphNode();
std::shared_ptr<GraphNode> createGraphNode(const GraphNodeContent& content);
std::shared_ptr<GraphNode> cloneGraphNode(const GraphNode& node);
// A copy that starts an article of its own: fresh node id and fresh root id.
inline std::shared_ptr<GraphNode> duplicateGraphNode(const GraphNode& node)
{
    return createGraphNode(static_cast<const GraphNodeContent&>(node));
}

// The status and the reply state indicators of the step that runs in `state`.
inline std::int32_t& processingStateStatus(GraphNodeContent& node, GraphNodeProcessingState state)
{
    return node.stepStatus(static_cast<int>(state));
}
inline cam::error::ReplyStateMap& processingStateIndicators(GraphNodeContent& node, GraphNodeProcessingState state)
{
    return node.stepReplyStateIndicators(static_cast<int>(state));
}

} // namespace kelo

// Node ids are plain numbers; the node lists cross threads and QVariant values.
Q_DECLARE_TYPEINFO(kelo::GraphNodeId, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(kelo::GraphNodeId)
Q_DECLARE_TYPEINFO(kelo::ImportGraphNodeAttributes, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(kelo::InitialGraphNodeAttributes, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(nkstd::vector<std::shared_ptr<kelo::GraphNode const>>)
