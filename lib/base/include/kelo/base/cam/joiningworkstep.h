#pragma once
// The joining work step: an input assembly of several parts split into one
// source per kind of part, and put back together from the processed sources.

#include <kelo/base/cam/afterprocessingresult.h>
#include <kelo/base/cam/joining.h>
#include <kelo/base/cam/workstepresult.h>

#include <memory>
#include <vector>

namespace nkgeo::d3 {
class Assembly;
}

namespace kelo::cam {

// Status 1 with the step turned into a joining step when the source is of type
// undefined, joining or userDefinedBase and its input assembly, below its
// single-child levels, has at least two sub-assemblies; else status 0 and an
// unchanged copy.
WorkStepResult createJoiningWorkStep(const WorkStep& source);
// One source per group of isomorphic sub-assemblies, its geometry held at the origin.
AfterProcessingResult updateJoiningAfterProcessing(const WorkStep& workStep);
// The joined assembly: a copy of every source's assembly at each of its occurrences.
WorkStepResult updatePackageJoining(const WorkStep& workStep, const std::vector<SourceWorkStep>& sources);

// A deep copy without parent whose frame is the occurrence's global frame
// composed with the geometry's own frame.
std::shared_ptr<nkgeo::d3::Assembly> placeAtOccurrence(
    const nkgeo::d3::Assembly& geometry, const nkgeo::d3::Assembly& occurrence);

namespace joining {

// One step per source with a non-empty assembly, in source order, each
// entry a copy placed at one of the source's occurrences.
std::vector<JoiningStep> createJoiningSteps(const std::vector<SourceWorkStep>& sources);
// The new steps, those matching a previous step carrying its comment and view
// and keeping the previous order after the unmatched new ones.
std::vector<JoiningStep> mergeJoiningSteps(
    const std::vector<JoiningStep>& previous, const std::vector<JoiningStep>& computed);
// Same number of entries, pairing up one to one by isomorphism.
bool stepsMatch(const JoiningStep& a, const JoiningStep& b);

} // namespace joining

} // namespace kelo::cam
