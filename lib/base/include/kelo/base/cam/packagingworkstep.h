#pragma once
// The packaging work step: the parts of the node's sources packed into
// containers, with the number of containers and the weight of each.

#include <kelo/base/cam/fillfromsourcesinput.h>
#include <kelo/base/cam/sourceworkstep.h>
#include <kelo/base/cam/workstepresult.h>

#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
class Brep;
} // namespace nkgeo::d3

namespace kelo::cam {

// From a user-defined, packaging or transform step: that step with reset
// packaging content; status 0 with a default step from any other.
WorkStepResult createPackagingWorkStep(const WorkStep& source);

// Packs the sources' assemblies into containers of the given box and weight
// limit. On failure (status 0, with undefinedError or overweightParts) the
// step keeps an empty assembly and reset content. Exceptions of the packing
// reach the caller.
WorkStepResult updatePackagePackaging(
    const WorkStep& workStep, const std::vector<SourceWorkStep>& sources, const PackagingFillInput& package);

// The node of the tree that holds this very body, depth first; null when none does.
std::shared_ptr<const nkgeo::d3::Assembly> findAssemblyOfBrep(
    const std::shared_ptr<const nkgeo::d3::Assembly>& node, const nkgeo::d3::Brep* brep);

} // namespace kelo::cam
