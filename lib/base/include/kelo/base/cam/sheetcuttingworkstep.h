#pragma once
// The sheet-cutting work step: a flat part cut out of a sheet, made from a
// flat detected sheet, from a flat drawing, or from an earlier unfolding.

#include <kelo/base/cam/afterprocessingresult.h>
#include <kelo/base/cam/createworkstepoptions.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/workstepresult.h>
#include <nkgeo/coordinatesystem.h>

#include <optional>

namespace kelo::cam {

// Status 0 with a default step for sources that cannot be cut (sheets,
// user-defined, packaging and transform steps, bent or inconsistent sheets),
// and with the source unchanged for an earlier representation without a
// contour; the laser indicator map is engaged on every made step, status 2
// when it reports something. A flat part without a contour, or an unfolding
// that cannot be laid flat, gives status 0 with undefinedError: failures of
// the flat layout and of the builders end as that reply, never as exceptions.
WorkStepResult createSheetCuttingWorkStep(const WorkStep& source, const std::optional<CreateWorkStepOptions>& options);

// Proposes the raw sheet of the cut part's thickness as the one source; none
// when the step has no thickness.
AfterProcessingResult updateSheetCuttingAfterProcessing(const WorkStep& workStep);

// The contours and engraving segments mapped by the frame, contours oriented
// again (a mirror reverses them); nothing else is carried over and the
// transformation stays the identity. Not named `transform`: that name is the
// transform step's indicator namespace.
TwoDimRepresentation transformRepresentation(const TwoDimRepresentation& rep, const nkgeo::CoordinateSystem2d& frame);

} // namespace kelo::cam
