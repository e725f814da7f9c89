/*
 * Builds the bending step for a sheet part and prepares the source for the step that follows it.
 * Creation checks the part, unfolds it, derives the deduction graph from the unfolding and the 2D
 * representation from that graph. Findings gather in the result's bending indicators along the
 * way, so a refusal can still report them. Status 0 is a refusal, 1 a step without indicators and
 * 2 a step with some.
 */
#include <kelo/base/cam/partsides.h>
#include <kelo/base/cam/sheetbendingworkstep.h>
#include <kelo/base/cam/twodimrepresentationbuilder.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/connectivity.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetvalidity.h>

namespace kelo::cam {

namespace {

using BendMap = error::Map<bend::ReplyStateIndicator, bend::ReplyStateContent>;

// Merges into the indicators already present, so earlier findings survive; an absent map counts as
// empty.
void raise(WorkStepResult& result, bend::ReplyStateIndicator indicator, UndetectedFeaturesContent content = {})
{
    auto& map = result.replyStateIndicators.member<WorkStepType::sheetBending>();
    BendMap one;
    one.set(indicator, std::move(content));
    map = error::merge(map.value_or(BendMap {}), one);
}

bool hasBendIndicator(const WorkStepResult& result)
{
    const auto& map = result.replyStateIndicators.member<WorkStepType::sheetBending>();
    return map && !map->empty();
}

// Refused: what was found so far, and an empty step.
WorkStepResult refused(WorkStepResult result)
{
    result.status = 0;
    result.workStep = WorkStep {};
    return result;
}

} // namespace

WorkStepResult createSheetBendingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options)
{
    const auto& part = source.part;
    // The order matters: the part must exist and be a sheet before its sheet is read. Failing here
    // returns a default result without indicators.
    if (!part || !part->isSheet() || !nkcad::isValidSheet(part->sheet()) || !part->sheet().hasAcyclicSurfaceGraph()) {
        return {};
    }
    const CreateWorkStepOptions effective = options.value_or(defaultFlipSide(*part));
    const std::int32_t side = effective.flipSide ? 0 : 1;

    WorkStepResult result;
    // Raised before the coverage check below, so that a refusal there still names the unassigned
    // faces.
    if (auto faces = unassignedFaces(*part, side); !faces.empty()) {
        raise(result, bend::ReplyStateIndicator::undetectedFeatures, UndetectedFeaturesContent { std::move(faces) });
    }
    // Asked for bending by name, a part is bent even where it would not be offered.
    if (effective.workStepType != WorkStepType::sheetBending
        && (part->coveredAreaRatio() != 1.0 || !allElementsOnSide(*part, side))) {
        return refused(std::move(result));
    }

    auto unfolded = std::make_shared<const nkcad::bendgraph::BendGraph>(nkcad::bendgraph::unfold(part, side == 0));
    const auto surfaces = part->sheet().surfaceGraph.numVertices();
    // A bend joins two surfaces, so a single surface has nothing to bend. A differing vertex count
    // means that the unfolding does not represent each surface of the sheet exactly once.
    if (!nkcad::bendgraph::isConnected(*unfolded) || surfaces < 2 || surfaces != unfolded->numVertices()) {
        return refused(std::move(result));
    }
    auto deduction = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(*unfolded, effective.bendCorrection);
    auto rep = std::make_shared<const TwoDimRepresentation>(createTwoDimRepresentation(*deduction, std::nullopt, true));
    if (rep->innerOuterPolygons.empty()) {
        raise(result, bend::ReplyStateIndicator::undefinedError);
        return refused(std::move(result));
    }
    if (rep->innerOuterPolygons.size() > 1) {
        raise(result, bend::ReplyStateIndicator::multipleOuterContours);
    }

    WorkStep& step = result.workStep;
    step.type = WorkStepType::sheetBending;
    step.part = part;
    step.inputAssembly = source.inputAssembly;
    step.twoDimRep = std::move(rep);
    step.internalDetails.bendGraph = std::move(unfolded);
    step.internalDetails.deductionBendGraph = std::move(deduction);
    step.internalDetails.createWorkStepOptions = effective;
    result.status = hasBendIndicator(result) ? 2 : 1;
    return result;
}

// The input assembly is left out on purpose of routing: a cutting step created from a source
// without one, but with a deduction graph of two or more flanges, reuses the graphs and
// representation passed on here.
AfterProcessingResult updateSheetBendingAfterProcessing(const WorkStep& workStep)
{
    SourceWorkStep next;
    next.workStep.part = workStep.part;
    next.workStep.twoDimRep = workStep.twoDimRep;
    next.workStep.internalDetails.bendGraph = workStep.internalDetails.bendGraph;
    next.workStep.internalDetails.deductionBendGraph = workStep.internalDetails.deductionBendGraph;
    AfterProcessingResult result;
    result.status = 1;
    result.sources.push_back(std::move(next));
    return result;
}

} // namespace kelo::cam
