// The CreateWorkStep task: the process table from the pre-processing hook,
// its tree, the work-step types the usable processes allow, and the first of
// them (by priority) that the work-step code can create.

#include "nodetasks.h"

#include <kelo/base/cam/partsides.h>
#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/data/processtree/processtypehierarchy.h>
#include <kelo/base/data/usertables/rowserialization.h>
#include <kelo/base/documentgraph/graphqueries.h>
#include <nkcad/sheet/part.h>
#include <nkcore/deadline.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>

#include <cereal/types/vector.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

namespace kelo::backend {

namespace {

using cam::WorkStepType;
using kelo::GraphNodeProcessingState;
using Result = DocumentGraphHandler::Result;

// The lower number is tried first. The numbers are all different, which makes the order of
// distinct types unambiguous. The return after the switch serves values that no case names.
constexpr int workStepTypePriority(WorkStepType type)
{
    switch (type) {
    case WorkStepType::joining:
        return 0;
    case WorkStepType::sheet:
        return 1;
    case WorkStepType::sheetCutting:
        return 2;
    case WorkStepType::sheetBending:
        return 3;
    case WorkStepType::tubeCutting:
        return 4;
    case WorkStepType::tube:
        return 5;
    case WorkStepType::userDefined:
        return 6;
    case WorkStepType::packaging:
        return 7;
    case WorkStepType::transform:
        return 8;
    case WorkStepType::userDefinedBase:
        return 9;
    case WorkStepType::undefined:
        return 10;
    }
    return 10;
}

// Rows not read keep their defaults; a default row fails the hierarchy check.
kelo::ProcessRows readProcessTable(const QVariant& hookValue)
{
    kelo::ProcessRows rows;
    // A reply that is not a map gives an empty table. No candidate follows from it, so the node
    // ends as Finished with step status 2.
    if (hookValue.type() != QVariant::Map) {
        return rows;
    }
    // A throw while reading is swallowed on purpose of the loop below: whatever rows were filled
    // by then are returned and have to pass the checks in createWorkStepTask.
    try {
        nkqtbase::Plain<nkqtbase::QVariantInputArchive> archive(hookValue);
        archive(cereal::make_nvp("processTable", rows));
    } catch (const std::exception&) {
    }
    return rows;
}

// Counts tree nodes that carry a body, finished or not. A node holding both forms counts once.
std::size_t bodyCount(const nkgeo::d3::Assembly& assembly)
{
    std::size_t count = 0;
    for (const auto& node : assembly.recursiveSubAssemblies()) {
        if (node->brep() || node->preBrep()) {
            ++count;
        }
    }
    return count;
}

} // namespace

namespace detail {

// Turns the usable rows into work-step types, in row order. A process type set on the node wins
// over the table, but only if some usable row has it; otherwise it is ignored here and the table
// decides.
std::pair<std::vector<WorkStepType>, std::optional<kelo::InitialGraphNodeAttributes>> candidateWorkStepTypes(
    const kelo::GraphNode& old, const kelo::ProcessRows& usable)
{
    const auto forced = old.attributes.processType;
    const bool forcedUsable = forced != kelo::ProcessType::undefined
        && std::any_of(usable.begin(), usable.end(), [forced](const auto& row) { return row.type == forced; });
    if (forcedUsable) {
        const auto type = kelo::processTypeWorkStepType(forced);
        kelo::InitialGraphNodeAttributes attributes;
        if (old.initialAttributes) {
            attributes = *old.initialAttributes;
        }
        // Only the work-step type is overwritten; the other initial attributes of the node stay in
        // force.
        attributes.createWorkStepOptions.workStepType = type;
        return { { type }, attributes };
    }
    std::vector<WorkStepType> types;
    for (const auto& row : usable) {
        const auto type = kelo::processTypeWorkStepType(row.type);
        // Several process types can lead to one work-step type. Rows giving sheet, tube, sheet
        // yield sheet and tube, so no type is tried twice.
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            types.push_back(type);
        }
    }
    return { types, old.initialAttributes };
}

// Works on a clone and returns it beside the old node; the graph itself is only read.
Result createWorkStepTask(
    const cam::WorkStepCode& code, const kelo::DocumentGraph& graph, nkgraph::Vertex v, const QVariant& hookValue)
{
    const auto& old = *graph[v];
    Result result;
    result.oldNode = graph[v];
    result.newNode = kelo::cloneGraphNode(old);
    auto& node = *result.newNode;
    // Starts from the outcome for a node that no candidate fits: Finished with status 2. The first
    // candidate that succeeds overwrites both values below.
    node.processingState = GraphNodeProcessingState::Finished;
    node.stepStatus(0) = 2;
    // Indicators of an earlier pass would otherwise be merged with the new ones.
    for (int i = 0; i < kelo::processingStepCount; ++i) {
        node.stepReplyStateIndicators(i) = {};
    }

    const auto rows = readProcessTable(hookValue);
    kelo::ProcessRows usable;
    if (const auto tree = kelo::createProcessGraph(rows)) {
        for (const auto& row : kelo::processRowsByDepth(*tree)) {
            // Three conditions must hold: the row itself is active, the tree counts its process as
            // active, and its type is valid.
            if (row.active && kelo::isProcessActive(row.identifier, *tree) && kelo::isValidProcessType(row.type)) {
                usable.push_back(row);
            }
        }
    } else {
        spdlog::error("Process tree invalid.");
    }
    auto [candidates, initialAttributes] = candidateWorkStepTypes(old, usable);

    cam::WorkStep base = old.workStep;
    // A part that is already known is kept. Detection needs the assembly and sees the candidates
    // still in row order, before the sort.
    if (!base.part && base.inputAssembly) {
        base.part = code.detectPart(*base.inputAssembly, candidates, initialAttributes);
    }
    // For example tube, sheetBending, sheet becomes sheet (1), sheetBending (3), tube (5).
    std::sort(candidates.begin(), candidates.end(),
        [](WorkStepType a, WorkStepType b) { return workStepTypePriority(a) < workStepTypePriority(b); });
    for (const auto type : candidates) {
        cam::WorkStepResult created;
        try {
            created = code.createWorkStepOfType(base, type, initialAttributes);
        } catch (const nkcore::DeadlineExceeded&) {
            // The run is stopped: no candidate is tried any more.
            throw;
        } catch (const std::exception& e) {
            spdlog::error("Creating a work step of type {} failed: {}", toString(type), e.what());
            created = {};
        } catch (const NKexception& e) {
            // The system's own exceptions have no standard base.
            spdlog::error("Creating a work step of type {} failed: {}", toString(type), e.what());
            created = {};
        } catch (...) {
            spdlog::error("Creating a work step of type {} failed", toString(type));
            created = {};
        }
        // Merged before the status is looked at, so what a refused candidate had to say is kept
        // beside the reply of the one that succeeds.
        node.stepReplyStateIndicators(0)
            = cam::mergeReplyStateIndicators(created.replyStateIndicators, node.stepReplyStateIndicators(0));
        if (created.status == 0) {
            continue;
        }
        node.processingState = GraphNodeProcessingState::UpdateWorkStep;
        // Maps the result's status to the step's: 1 becomes 0 and any other value except 0 becomes
        // 1. The 2 set above therefore remains only when no candidate was created.
        node.stepStatus(0) = created.status == 1 ? 0 : 1;
        node.workStep = std::move(created.workStep);
        const auto newType = node.workStep.type;
        bool reachableHoldsInitial = false;
        for (const auto u : graph.reachable(v)) {
            reachableHoldsInitial = reachableHoldsInitial || graph[u]->initialAttributes.has_value();
        }
        // The options the step was created with are recorded as initial attributes only if neither
        // this node nor a reachable one holds any. An input assembly must contain exactly one
        // body; a step without an assembly qualifies too.
        if (!node.initialAttributes && !reachableHoldsInitial && newType != WorkStepType::userDefined
            && newType != WorkStepType::packaging && newType != WorkStepType::transform
            && (!node.workStep.inputAssembly || bodyCount(*node.workStep.inputAssembly) == 1)) {
            node.initialAttributes
                = kelo::InitialGraphNodeAttributes { node.workStep.internalDetails.createWorkStepOptions };
        }
        // Without a process type set on the node, the process found earlier may not suit the new
        // step and is cleared. A set one survives.
        if (old.attributes.processType == kelo::ProcessType::undefined) {
            node.processId.clear();
            node.processType = kelo::ProcessType::undefined;
        }
        break;
    }
    // Such a part is bought, not made, and costs what the user says it does:
    // nothing until then.
    if (node.workStep.type == WorkStepType::userDefinedBase && base.part && base.part->isSheet()
        && old.attributes.processType == kelo::ProcessType::undefined) {
        // The name is for the message only; an assembly that is absent or unnamed still gives a
        // readable sentence.
        const std::string name = base.inputAssembly && !base.inputAssembly->name.empty()
            ? "\"" + base.inputAssembly->name + "\""
            : std::string("a part without a name");
        const std::string features = cam::featuresBeyondTheSheet(*base.part);
        spdlog::warn("{} is sheet metal that no sheet step takes{}; it becomes a purchased part, without costs "
                     "until it is given a price or forced to sheet metal",
            name, features.empty() ? std::string() : " (it has " + features + ")");
    }
    return result;
}

} // namespace detail

} // namespace kelo::backend
