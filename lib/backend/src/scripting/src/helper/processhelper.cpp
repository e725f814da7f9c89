#include "helper/processhelper.h"

#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/data/processtree/processgraph.h>
#include <kelo/base/data/processtree/processtypehierarchy.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/documentgraph/graphnode.h>
#include <kelo/base/documentgraph/graphqueries.h>

#include <spdlog/spdlog.h>

#include <array>
#include <variant>

namespace kelo::backend {

std::optional<ProcessRows> findProcessTable(const rowapi::AnyTables& tables)
{
    for (const auto& table : tables) {
        if (const auto* rows = std::get_if<rowapi::Rows<rowapi::Type::process>>(&table)) {
            return *rows;
        }
    }
    return std::nullopt;
}

ProcessRows effectiveProcessTable(const rowapi::AnyTables& externalTables, const rowapi::AnyTables& internalTables)
{
    if (auto rows = findProcessTable(externalTables)) {
        return std::move(*rows);
    }
    if (auto rows = findProcessTable(internalTables)) {
        return std::move(*rows);
    }
    return std::get<rowapi::Rows<rowapi::Type::process>>(kelo::defaultTable(rowapi::Type::process));
}

ProcessRows allowedProcesses(const ProcessRows& processTable, const std::shared_ptr<const GraphNode>& node)
{
    const auto tree = kelo::createProcessGraph(processTable);
    if (!tree) {
        SPDLOG_ERROR("allowedProcesses():  Process table inconsistent.");
        return {};
    }

    const cam::WorkStep workStep = node->workStep;
    cam::CreateWorkStepOptions options;
    if (node->initialAttributes) {
        options.flipSide = node->initialAttributes->createWorkStepOptions.flipSide;
        options.bendCorrection = node->initialAttributes->createWorkStepOptions.bendCorrection;
    }
    // Creating a work step may unfold a part, and many rows share a work-step
    // type: each type is tried once per call. The answer depends only on the
    // type, so the result is the same as trying every row.
    std::array<std::optional<bool>, nkenum::count<cam::WorkStepType>()> creatable;
    const auto canCreate = [&](cam::WorkStepType type) {
        auto& known = creatable.at(static_cast<std::size_t>(type));
        if (!known) {
            options.workStepType = type;
            // A refused creation has status 0 and may hand back the source step
            // unchanged, so its type alone does not tell.
            const auto created = cam::createWorkStep(workStep, type, options);
            known = created.status != 0 && created.workStep.type != cam::WorkStepType::undefined;
        }
        return *known;
    };

    ProcessRows result;
    for (auto& row : kelo::processRowsByDepth(*tree)) {
        if (!row.active || !kelo::isProcessActive(row.identifier, *tree) || !kelo::isValidProcessType(row.type)) {
            continue;
        }
        if (canCreate(kelo::processTypeWorkStepType(row.type))) {
            result.push_back(std::move(row));
        }
    }
    return result;
}

} // namespace kelo::backend
