/*
 * Declares the WorkStepCode implementation that DocumentGraphHandler::create supplies when its
 * caller passes none. The handler holds it as a shared const object and hands that pointer on to
 * the pool tasks it starts.
 */
#pragma once
// The work-step code the program runs: every call goes through the work-step
// dispatch of the cam library to the code of the node's type.

#include <kelo/graphhandler/workstepcode.h>

namespace kelo::cam {

// Adds no data members: what a call works on comes in through its arguments.
class WorkStepDispatchCode final : public WorkStepCode {
public:
    SourceDescription sourcesOf(const WorkStep& workStep) const override;
    joining::Joining createJoining(const std::vector<SourceWorkStep>& sources) const override;
    joining::Joining mergeJoining(const joining::Joining& previous, const joining::Joining& computed) const override;
    // A result with status 0 means that no step of this type came about; createWorkStepTask then
    // goes on to the next candidate.
    WorkStepResult createWorkStepOfType(const WorkStep& base, WorkStepType type,
        const std::optional<InitialGraphNodeAttributes>& initialAttributes) const override;
    std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly& inputAssembly,
        const std::vector<WorkStepType>& candidates,
        const std::optional<InitialGraphNodeAttributes>& initialAttributes) const override;
    WorkStepResult updateTubeWorkStep(const WorkStep& workStep, const TubeUpdateInput& input) const override;
    WorkStepResult updateSheetBendingWorkStep(const WorkStep& workStep) const override;
    WorkStepResult updateSheetWorkStep(const WorkStep& workStep, const SheetUpdateInput& input) const override;
    WorkStepResult fillWorkStepFromSources(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources,
        const FillFromSourcesInput& input) const override;
};

} // namespace kelo::cam
