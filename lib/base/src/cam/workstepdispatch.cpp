/*
 * Routes work step operations to the code for the step's type: creating one step from another,
 * updating it after processing, refilling it from its source steps, and detecting a part in an
 * assembly. Simple types are handled here, while cutting, bending, joining and packaging mostly go
 * to functions of their own. Results carry a status beside the step; here 0 goes with a refusal
 * and 1 with a usable step. Inputs are taken by const reference and changes are made on copies.
 */
#include <kelo/base/cam/joiningworkstep.h>
#include <kelo/base/cam/packagingworkstep.h>
#include <kelo/base/cam/sheetbendingworkstep.h>
#include <kelo/base/cam/sheetcuttingworkstep.h>
#include <kelo/base/cam/tubecuttingupdate.h>
#include <kelo/base/cam/tubecuttingworkstep.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/geometryentity/setfacecolors.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>

#include <algorithm>

namespace kelo::cam {

namespace {

WorkStepResult withStatus(std::int32_t status, WorkStep workStep)
{
    WorkStepResult result;
    result.status = status;
    result.workStep = std::move(workStep);
    return result;
}

// Kept as it is when the type matches, else refused with a default step.
WorkStepResult sameTypeOnly(const WorkStep& source, WorkStepType type)
{
    return source.type == type ? withStatus(1, source) : WorkStepResult {};
}

// Sheet and tube steps are refused with a default result. For other types the copy goes back to
// the input assembly and loses its flat representation, so results of the source's own processing
// in those two members are not carried over.
WorkStepResult createUserDefinedBase(const WorkStep& source)
{
    if (source.type == WorkStepType::sheet || source.type == WorkStepType::tube) {
        return {};
    }
    WorkStep step = source;
    step.type = WorkStepType::userDefinedBase;
    step.content = WorkStepDataContent<WorkStepType::userDefinedBase> {};
    step.twoDimRep = nullptr;
    step.assembly = source.inputAssembly;
    return withStatus(1, std::move(step));
}

WorkStepResult createTransform(const WorkStep& source)
{
    const bool qualifies = source.type == WorkStepType::userDefined || source.type == WorkStepType::packaging
        || source.type == WorkStepType::transform;
    if (!qualifies) {
        return {};
    }
    WorkStep step = source;
    step.type = WorkStepType::transform;
    // The content is replaced even if the source is already a transform step, so its commands are
    // not taken along.
    step.content = WorkStepDataContent<WorkStepType::transform> {};
    return withStatus(1, std::move(step));
}

} // namespace

WorkStepResult createWorkStep(
    const WorkStep& source, WorkStepType target, const std::optional<CreateWorkStepOptions>& options)
{
    switch (target) {
    case WorkStepType::sheet:
        return sameTypeOnly(source, WorkStepType::sheet);
    case WorkStepType::sheetCutting:
        return createSheetCuttingWorkStep(source, options);
    case WorkStepType::joining:
        return createJoiningWorkStep(source);
    case WorkStepType::tubeCutting:
        return createTubeCuttingWorkStep(source, options);
    case WorkStepType::userDefined:
        return sameTypeOnly(source, WorkStepType::userDefined);
    case WorkStepType::userDefinedBase:
        return createUserDefinedBase(source);
    case WorkStepType::transform:
        return createTransform(source);
    case WorkStepType::tube:
        // Unlike sameTypeOnly, a refusal here still returns the source step, with status 0,
        // instead of a default one.
        return withStatus(source.type == WorkStepType::tube ? 1 : 0, source);
    case WorkStepType::sheetBending:
        return createSheetBendingWorkStep(source, options);
    case WorkStepType::packaging:
        return createPackagingWorkStep(source);
    case WorkStepType::undefined:
    default:
        return {};
    }
}

AfterProcessingResult updateAfterProcessing(const WorkStep& workStep)
{
    switch (workStep.type) {
    case WorkStepType::sheet:
    case WorkStepType::userDefinedBase:
    case WorkStepType::tube:
        return AfterProcessingResult { 1, {} };
    case WorkStepType::sheetCutting:
        return updateSheetCuttingAfterProcessing(workStep);
    case WorkStepType::joining:
        return updateJoiningAfterProcessing(workStep);
    case WorkStepType::tubeCutting:
        return updateTubeCuttingAfterProcessing(workStep);
    case WorkStepType::sheetBending:
        return updateSheetBendingAfterProcessing(workStep);
    // User-defined, transform and packaging steps end up here and get a default result.
    default:
        return {};
    }
}

// The number of sources decides the outcome. None returns the step unchanged with status 0; one
// returns a copy of that source, retyped as user-defined, with status 1; two or more return a
// blank user-defined step with status 2. In the last two cases nothing of workStep itself is kept.
WorkStepResult updatePackageUserDefined(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources)
{
    if (sources.empty()) {
        return withStatus(0, workStep);
    }
    if (sources.size() == 1) {
        WorkStep step = sources.front().workStep;
        step.type = WorkStepType::userDefined;
        step.content = WorkStepDataContent<WorkStepType::userDefined> {};
        return withStatus(1, std::move(step));
    }
    WorkStep blank;
    blank.type = WorkStepType::userDefined;
    blank.content = WorkStepDataContent<WorkStepType::userDefined> {};
    return withStatus(2, std::move(blank));
}

// Takes the geometry of the single source and replays this step's own colour commands on it.
// Because it starts from the source's assembly on each call, colours from an earlier run do not
// pile up. Any other number of sources is refused with an undefinedError indicator.
WorkStepResult updatePackageTransform(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources)
{
    if (sources.size() != 1) {
        WorkStepResult refused = withStatus(0, workStep);
        error::Map<transform::ReplyStateIndicator, transform::ReplyStateContent> map;
        map.set(transform::ReplyStateIndicator::undefinedError);
        refused.replyStateIndicators.member<WorkStepType::transform>() = map;
        return refused;
    }
    const WorkStep& from = sources.front().workStep;
    // Starting from a copy of workStep keeps its type and commands; only the members assigned
    // below come from the source.
    WorkStep step = workStep;
    step.part = from.part;
    step.inputAssembly = from.inputAssembly;
    step.assembly = from.assembly;
    step.twoDimRep = from.twoDimRep;
    step.internalDetails.bendGraph = from.internalDetails.bendGraph;
    step.internalDetails.deductionBendGraph = from.internalDetails.deductionBendGraph;
    // The content must be that of a transform step, and the commands must be setColor commands;
    // std::get throws std::bad_variant_access otherwise.
    const auto& commands = std::get<WorkStepDataContent<WorkStepType::transform>>(workStep.content).commands;
    for (const auto& command : commands) {
        const auto& setColor = std::get<CommandContent<CommandType::setColor>>(command);
        if (step.assembly) {
            // Each command works on the assembly left by the one before, so the order of the
            // commands counts. Without an assembly they have no effect.
            step.assembly
                = setFaceColors(*step.assembly, { setColor.entities.begin(), setColor.entities.end() }, setColor.color);
        }
    }
    return withStatus(1, std::move(step));
}

// The status tells whether the number of sources suits the type: sheet and userDefinedBase accept
// none, sheetBending exactly one, and the cutting and tube steps any number.
WorkStepResult updatePackage(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources)
{
    switch (workStep.type) {
    case WorkStepType::sheet:
    case WorkStepType::userDefinedBase:
        return withStatus(sources.empty() ? 1 : 0, workStep);
    case WorkStepType::sheetCutting:
    case WorkStepType::tubeCutting:
    case WorkStepType::tube:
        return withStatus(1, workStep);
    case WorkStepType::joining:
        return updatePackageJoining(workStep, sources);
    case WorkStepType::sheetBending:
        return withStatus(sources.size() == 1 ? 1 : 0, workStep);
    case WorkStepType::userDefined:
        return updatePackageUserDefined(workStep, sources);
    case WorkStepType::transform:
        return updatePackageTransform(workStep, sources);
    default:
        return withStatus(0, workStep);
    }
}

WorkStepResult updatePackage(
    const WorkStep& workStep, const std::vector<SourceWorkStep>& sources, const FillFromSourcesInput& input)
{
    // A packaging step without packaging input falls through to the other overload, whose default
    // case returns it unchanged with status 0.
    if (workStep.type == WorkStepType::packaging && input.packaging) {
        return updatePackagePackaging(workStep, sources, *input.packaging);
    }
    return updatePackage(workStep, sources);
}

std::shared_ptr<const nkcad::Part> detectPart(
    const nkgeo::d3::Assembly& assembly, const std::vector<WorkStepType>& wanted)
{
    const auto wants = [&](WorkStepType t) { return std::find(wanted.begin(), wanted.end(), t) != wanted.end(); };
    const bool tube = wants(WorkStepType::tubeCutting);
    if (!wants(WorkStepType::sheetCutting) && !tube && !wants(WorkStepType::sheetBending)) {
        return nullptr;
    }
    // shared_from_this requires the assembly to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    const auto node = nkgeo::d3::skipSingleChildLevels(assembly.shared_from_this());
    if (!node || !node->brep()) {
        return nullptr;
    }
    // A wanted tubeCutting takes precedence: detectParts then runs even if sheet types are wanted
    // too. Only the first entry of the list is returned, so its order decides which part wins.
    auto ranked = tube ? nkcad::detectParts(*node->brep(), true)
                       : nkcad::rankParts(nkcad::detectSheetParts(*node->brep(), true));
    if (ranked.empty()) {
        return nullptr;
    }
    return std::make_shared<const nkcad::Part>(std::move(ranked.front()));
}

std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly& assembly)
{
    std::vector<WorkStepType> all;
    // The loop relies on tube having the highest value of the enumeration; a type numbered above
    // it would not be included.
    for (std::int32_t t = 0; t <= static_cast<std::int32_t>(WorkStepType::tube); ++t) {
        all.push_back(static_cast<WorkStepType>(t));
    }
    return detectPart(assembly, all);
}

} // namespace kelo::cam
