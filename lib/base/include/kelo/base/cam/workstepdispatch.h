#pragma once
// The one door through which work steps are made and changed: a dispatch on
// the work-step type to the code of that type. Entries never change their
// input; exceptions of the type code reach the caller.

#include <kelo/base/cam/afterprocessingresult.h>
#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/fillfromsourcesinput.h>
#include <kelo/base/cam/workstepresult.h>

#include <memory>
#include <optional>
#include <vector>

namespace nkcad {
class Part;
}
namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {

WorkStepResult createWorkStep(
    const WorkStep& source, WorkStepType target, const std::optional<CreateWorkStepOptions>& options);
AfterProcessingResult updateAfterProcessing(const WorkStep& workStep);
// The node's step filled from the steps of its sources. A packaging node needs
// the container data, which this entry does not take: it is refused.
WorkStepResult updatePackage(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources);
// With the update input: a packaging node holding its package parameters is
// packed; every other node as above.
WorkStepResult updatePackage(
    const WorkStep& workStep, const std::vector<SourceWorkStep>& sources, const FillFromSourcesInput& input);
WorkStepResult updatePackageUserDefined(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources);
WorkStepResult updatePackageTransform(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources);

// The best-ranked part of the body below the assembly's single-child levels,
// when a sheet or tube type is wanted. The assembly must be shared-owned.
std::shared_ptr<const nkcad::Part> detectPart(
    const nkgeo::d3::Assembly& assembly, const std::vector<WorkStepType>& wanted);
std::shared_ptr<const nkcad::Part> detectPart(const nkgeo::d3::Assembly& assembly);

} // namespace kelo::cam
