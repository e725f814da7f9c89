#pragma once
// The work step of bending a detected sheet-metal part: its unfolded bend
// graph, the deduction bend graph made from it and the flat representation,
// and the follow-up step that carries the flat part on.

#include <kelo/base/cam/afterprocessingresult.h>
#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/workstepresult.h>

#include <optional>

namespace kelo::cam {

// Status 0 with an empty step for a part that cannot be bent, with the bend
// indicators found so far; 2 when a bend indicator is raised. Without options
// the flip side follows the part's single-sided features. Exceptions of the
// unfolding, the derivation and the representation builder reach the caller.
WorkStepResult createSheetBendingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options);

// One untyped follow-up step sharing the part, the flat representation and
// both bend graphs.
AfterProcessingResult updateSheetBendingAfterProcessing(const WorkStep& workStep);

} // namespace kelo::cam
