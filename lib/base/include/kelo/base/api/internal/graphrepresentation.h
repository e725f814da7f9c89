/*
 * Holds plain data types that write themselves to a cereal archive, with PrivateGuiDataGraphRep as
 * the root of the tree. Nodes and articles refer to each other by NodeId and not by pointer.
 * Texts, prices, pictures and geometry stand apart in PrivateResources, in lists whose entries
 * carry the id of their node, so a reader joins them by that id. Each serialize function passes
 * its members together with their names, which makes names and order part of the output.
 */
#pragma once
// The document graph as the scripts describe it to a graphical front end:
// nodes, articles, and the display resources of each.

#include <kelo/base/cam/worksteptype.h>
#include <kelo/base/documentgraph/processtype.h>
#include <nkcore/nkstd/vector.h>

#include <QByteArray>
#include <QString>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace nkgeo::d2 {
// A declaration is enough here because scenes are held through shared_ptr. Code that instantiates
// the serialize templates for them needs the full type.
class Scene;
} // namespace nkgeo::d2

namespace nkgeo::d3 {
class Assembly;
} // namespace nkgeo::d3

namespace nkqtbase {
template <class T> class Future;
} // namespace nkqtbase

namespace kelo::api::internal {

// Turns a member into a pair of its name and value: KELO_NVP(nodeId) becomes
// cereal::make_nvp("nodeId", nodeId). Renaming a member therefore also renames its key in archives
// that store names, such as JSON.
#define KELO_NVP(member) cereal::make_nvp(#member, member)

// A type of its own and not a bare integer, so that the compiler refuses a RootId in its place. In
// an archive with names it appears as a nested object with the single key graphNodeId.
struct NodeId {
    std::uint32_t graphNodeId = 0;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(graphNodeId)); }
};

struct RootId {
    std::uint32_t graphNodeRootId = 0;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(graphNodeRootId)); }
};

// The edges of the graph are stored at both ends: an edge from A to B is expressed by B among the
// targets of A and A among the sources of B. Nothing here keeps the two lists in step; that is up
// to the code that fills them.
struct PrivateNodeRepresentation {
    NodeId nodeId;
    RootId rootId;
    nkstd::vector<NodeId> sourceNodeIds;
    nkstd::vector<NodeId> targetNodeIds;
    kelo::cam::WorkStepType workStepType {};
    kelo::ProcessType processType {};
    QString processId;
    QString processName;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(rootId), KELO_NVP(sourceNodeIds), KELO_NVP(targetNodeIds), KELO_NVP(workStepType),
            KELO_NVP(processType), KELO_NVP(processId), KELO_NVP(processName));
    }
};

// An article has one nodeId of its own and, separately, the list nodeIds. The multiplicity starts
// at 0, not 1, so it has to be set explicitly.
struct PrivateArticleRepresentation {
    QString name;
    QString externalPartNumber;
    QString externalDrawingNumber;
    QString externalRevisionNumber;
    QString comment;
    std::int32_t multiplicity = 0;
    NodeId nodeId;
    RootId rootId;
    nkstd::vector<NodeId> nodeIds;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(name), KELO_NVP(externalPartNumber), KELO_NVP(externalDrawingNumber),
            KELO_NVP(externalRevisionNumber), KELO_NVP(comment), KELO_NVP(multiplicity), KELO_NVP(nodeId),
            KELO_NVP(rootId), KELO_NVP(nodeIds));
    }
};

struct PrivateGraphData {
    QString projectName;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(projectName)); }
};

// The multiplicity belongs to the pair of articles and not to either one, so the same source can
// count differently for two targets.
struct PrivateSourceMultEntry {
    NodeId sourceArticleNodeId;
    NodeId targetArticleNodeId;
    std::int32_t multiplicity = 0;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(sourceArticleNodeId), KELO_NVP(targetArticleNodeId), KELO_NVP(multiplicity));
    }
};

// Cereal has no built-in support for QByteArray or QString, so code that archives these types must
// bring the matching functions along.
struct PngEntry {
    NodeId nodeId;
    QByteArray data;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(data)); }
};

// Copying an entry shares the assembly instead of duplicating it, and the const keeps holders from
// changing it under one another. The pointer is null until it is set.
struct AssemblyEntry {
    NodeId nodeId;
    std::shared_ptr<const nkgeo::d3::Assembly> assembly;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(assembly)); }
};

struct SceneEntry {
    NodeId nodeId;
    std::shared_ptr<const nkgeo::d2::Scene> data;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(data)); }
};

// Unlike SceneEntry, this holds a list, so one entry can carry several drawings for the same node,
// or none.
struct ScenesEntry {
    NodeId nodeId;
    nkstd::vector<std::shared_ptr<const nkgeo::d2::Scene>> data;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(data)); }
};

struct ManufacturingStateMessage {
    QString level;
    QString message;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(level), KELO_NVP(message)); }
};

struct ManufacturingStateEntry {
    NodeId nodeId;
    nkstd::vector<ManufacturingStateMessage> actualState;
    nkstd::vector<ManufacturingStateMessage> virtualState;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(actualState), KELO_NVP(virtualState));
    }
};

struct NodeTextEntry {
    NodeId nodeId;
    QString brief;
    QString details;
    QString toolTip;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(brief), KELO_NVP(details), KELO_NVP(toolTip));
    }
};

struct ArticleTextEntry {
    NodeId nodeId;
    QString details;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(details)); }
};

// An empty optional means that there is no value, which differs from a price of 0.0. Readers must
// check for it before they calculate.
struct ArticleCalcDataEntry {
    NodeId nodeId;
    std::optional<double> approxSemimanufacturedShare;
    std::optional<double> manufacturingPriceExclSurcharges;
    std::optional<double> manufacturingPriceInclSurcharges;
    std::optional<double> recursiveManufacturingPriceExclSurcharges;
    std::optional<double> recursiveManufacturingPriceInclSurcharges;
    std::optional<double> sellingPrice;
    std::optional<double> recursiveSellingPrice;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(approxSemimanufacturedShare), KELO_NVP(manufacturingPriceExclSurcharges),
            KELO_NVP(manufacturingPriceInclSurcharges), KELO_NVP(recursiveManufacturingPriceExclSurcharges),
            KELO_NVP(recursiveManufacturingPriceInclSurcharges), KELO_NVP(sellingPrice),
            KELO_NVP(recursiveSellingPrice));
    }
};

struct ArticleSignatureNodeDataEntry {
    NodeId nodeId;
    QString material;
    std::optional<double> mass;
    std::optional<double> sheetThickness;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(material), KELO_NVP(mass), KELO_NVP(sheetThickness));
    }
};

struct NodeCalcDataEntry {
    NodeId nodeId;
    std::optional<double> materialCosts;
    std::optional<double> setupTime;
    std::optional<double> unitTime;
    std::optional<double> manufacturingPriceExclSurcharges;
    std::optional<double> manufacturingPriceInclSurcharges;
    std::optional<double> sellingPrice;
    template <class Archive> void serialize(Archive& ar)
    {
        ar(KELO_NVP(nodeId), KELO_NVP(materialCosts), KELO_NVP(setupTime), KELO_NVP(unitTime),
            KELO_NVP(manufacturingPriceExclSurcharges), KELO_NVP(manufacturingPriceInclSurcharges),
            KELO_NVP(sellingPrice));
    }
};

struct NodeProblematicGeometryEntry {
    NodeId nodeId;
    bool hasProblematicGeometries = false;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(hasProblematicGeometries)); }
};

// Holds a future and not a finished bool, so the entry can exist before the answer is known. The
// pointer itself may also be null.
struct NodeForceSheetMetalPartEntry {
    NodeId nodeId;
    std::shared_ptr<const nkqtbase::Future<bool>> canForceFuture;
    template <class Archive> void serialize(Archive& ar) { ar(KELO_NVP(nodeId), KELO_NVP(canForceFuture)); }
};

// Several lists share an entry type: SceneEntry serves four of them and AssemblyEntry two. An
// entry does not say which kind it is; that follows from the list alone. The lists are
// independent, so a node may be missing from some, and positions in one say nothing about another.
struct PrivateResources {
    nkstd::vector<PngEntry> pngs;
    nkstd::vector<AssemblyEntry> inputAssemblies;
    nkstd::vector<AssemblyEntry> outputAssemblies;
    nkstd::vector<SceneEntry> defaultScenes;
    nkstd::vector<SceneEntry> bendZoneScenes;
    nkstd::vector<SceneEntry> lowerDieAffectZoneScenes;
    nkstd::vector<ScenesEntry> technicalDrawingScenes;
    nkstd::vector<SceneEntry> tubeOutlineScenes;
    nkstd::vector<ManufacturingStateEntry> manufacturingStates;
    nkstd::vector<NodeTextEntry> nodeTexts;
    nkstd::vector<ArticleTextEntry> articleTexts;
    nkstd::vector<ArticleCalcDataEntry> articleCalcData;
    nkstd::vector<ArticleSignatureNodeDataEntry> articleSignatureNodeData;
    nkstd::vector<NodeCalcDataEntry> nodeCalcData;
    nkstd::vector<NodeProblematicGeometryEntry> nodeProblematicGeometryData;
    nkstd::vector<NodeForceSheetMetalPartEntry> nodeForceSheetMetalPartData;
    template <class Archive> void serialize(Archive& ar)
    {
        // A new list must be added here as well as above, or it is silently left out of the
        // output.
        ar(KELO_NVP(pngs), KELO_NVP(inputAssemblies), KELO_NVP(outputAssemblies), KELO_NVP(defaultScenes),
            KELO_NVP(bendZoneScenes), KELO_NVP(lowerDieAffectZoneScenes), KELO_NVP(technicalDrawingScenes),
            KELO_NVP(tubeOutlineScenes), KELO_NVP(manufacturingStates), KELO_NVP(nodeTexts), KELO_NVP(articleTexts),
            KELO_NVP(articleCalcData), KELO_NVP(articleSignatureNodeData), KELO_NVP(nodeCalcData),
            KELO_NVP(nodeProblematicGeometryData), KELO_NVP(nodeForceSheetMetalPartData));
    }
};

struct PrivateGuiDataGraphRep {
    nkstd::vector<PrivateNodeRepresentation> nodes;
    nkstd::vector<PrivateArticleRepresentation> articles;
    PrivateResources resources;
    PrivateGraphData data;
    nkstd::vector<PrivateSourceMultEntry> sourceMults;
    template <class Archive> void serialize(Archive& ar)
    {
        // Archives that store no names rely on this order, so writer and reader must agree on it.
        ar(KELO_NVP(nodes), KELO_NVP(articles), KELO_NVP(resources), KELO_NVP(data), KELO_NVP(sourceMults));
    }
};

#undef KELO_NVP

} // namespace kelo::api::internal

// Tells Qt's containers that they may relocate a NodeId by copying its bytes, which holds because
// it is a single integer. The macro specialises a Qt template and so has to stand outside the
// namespace.
Q_DECLARE_TYPEINFO(kelo::api::internal::NodeId, Q_MOVABLE_TYPE);
