/*
 * Passes work step requests on to free functions, repacking arguments and results where the two
 * sides differ. Joinings are wrapped and unwrapped around their steps, optional attributes are
 * reduced to the options inside them, and tube input becomes three values. The decisions
 * themselves are left to the called functions.
 */
#include <kelo/base/cam/benddiechoice.h>
#include <kelo/base/cam/joiningworkstep.h>
#include <kelo/base/cam/sheetnesting.h>
#include <kelo/base/cam/tubenesting.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/graphhandler/workstepdispatchcode.h>

namespace kelo::cam {

SourceDescription WorkStepDispatchCode::sourcesOf(const WorkStep& workStep) const
{
    // Any status other than 0 is reported as true, and the sources are moved out of the local
    // result rather than copied.
    auto after = updateAfterProcessing(workStep);
    return { after.status != 0, std::move(after.sources) };
}

joining::Joining WorkStepDispatchCode::createJoining(const std::vector<SourceWorkStep>& sources) const
{
    return { joining::createJoiningSteps(sources) };
}

joining::Joining WorkStepDispatchCode::mergeJoining(
    const joining::Joining& previous, const joining::Joining& computed) const
{
    return { joining::mergeJoiningSteps(previous.joiningSteps, computed.joiningSteps) };
}

WorkStepResult WorkStepDispatchCode::createWorkStepOfType(
    const WorkStep& base, WorkStepType type, const std::optional<InitialGraphNodeAttributes>& initialAttributes) const
{
    // Without initial attributes the options stay empty, which is passed on as it is.
    std::optional<CreateWorkStepOptions> options;
    if (initialAttributes) {
        options = initialAttributes->createWorkStepOptions;
    }
    return createWorkStep(base, type, options);
}

std::shared_ptr<const nkcad::Part> WorkStepDispatchCode::detectPart(const nkgeo::d3::Assembly& inputAssembly,
    const std::vector<WorkStepType>& candidates, const std::optional<InitialGraphNodeAttributes>&) const
{
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    return cam::detectPart(inputAssembly, candidates);
}

WorkStepResult WorkStepDispatchCode::updateTubeWorkStep(const WorkStep& workStep, const TubeUpdateInput& input) const
{
    return updateTubeNesting(workStep, { input.length, input.multiplicity, input.nestingDistance });
}

WorkStepResult WorkStepDispatchCode::updateSheetBendingWorkStep(const WorkStep& workStep) const
{
    return updateBendDieChoice(workStep);
}

WorkStepResult WorkStepDispatchCode::updateSheetWorkStep(const WorkStep& workStep, const SheetUpdateInput& input) const
{
    return updateNestorInput(workStep, input);
}

WorkStepResult WorkStepDispatchCode::fillWorkStepFromSources(
    const WorkStep& workStep, const std::vector<SourceWorkStep>& sources, const FillFromSourcesInput& input) const
{
    return updatePackage(workStep, sources, input);
}

} // namespace kelo::cam
