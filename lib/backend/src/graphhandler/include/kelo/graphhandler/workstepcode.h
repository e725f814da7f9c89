#pragma once
// The per-type work-step code as the node tasks call it. Tasks run on pool
// threads in parallel, so every function must be safe to call concurrently
// (it only reads its arguments). Each may throw; the tasks turn that into a
// failed step of the node.

#include <kelo/base/cam/fillfromsourcesinput.h>
#include <kelo/base/cam/nestorinput.h>
#include <kelo/base/cam/sourceworkstep.h>
#include <kelo/base/cam/workstepresult.h>
#include <kelo/base/documentgraph/graphnode.h>

#include <optional>
#include <vector>

namespace nkcad {
class Part;
}
namespace nkgeo::d3 {
class Assembly;
class PreBrep;
} // namespace nkgeo::d3

namespace kelo::cam {

struct TubeUpdateInput {
    double length = 0.;
    std::int32_t multiplicity = 0;
    double nestingDistance = 0.;
};

class WorkStepCode {
public:
    virtual ~WorkStepCode() = default;

    virtual SourceDescription sourcesOf(const WorkStep& workStep) const = 0;
    virtual joining::Joining createJoining(const std::vector<SourceWorkStep>& sources) const = 0;
    virtual joining::Joining mergeJoining(const joining::Joining& previous, const joining::Joining& computed) const = 0;
    // Status 0 when the type does not apply to the base.
    virtual WorkStepResult createWorkStepOfType(const WorkStep& base, WorkStepType type,
        const std::optional<InitialGraphNodeAttributes>& initialAttributes) const = 0;
    // The sheet-metal part in the assembly for those candidates, or none.
    virtual std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly& inputAssembly,
        const std::vector<WorkStepType>& candidates,
        const std::optional<InitialGraphNodeAttributes>& initialAttributes) const = 0;
    virtual WorkStepResult updateTubeWorkStep(const WorkStep& workStep, const TubeUpdateInput& input) const = 0;
    virtual WorkStepResult updateSheetBendingWorkStep(const WorkStep& workStep) const = 0;
    virtual WorkStepResult updateSheetWorkStep(const WorkStep& workStep, const SheetUpdateInput& input) const = 0;
    virtual WorkStepResult fillWorkStepFromSources(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources,
        const FillFromSourcesInput& input) const = 0;
    // One stage of finishing an imported body: 0 converts and prepares it, 1
    // meshes its face `face`, 2 completes it. Different faces of one body are
    // meshed concurrently.
    virtual void finalizeBodyStage(nkgeo::d3::PreBrep& body, int stage, unsigned int face) const;
};

} // namespace kelo::cam
