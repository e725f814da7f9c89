#pragma once
// The technical drawings of a bent sheet part: one per chain of bends that can
// be seen together, largest first.

#include <nkcad/bendmeasurement/measurementviews.h>
#include <nkcad/sheet/part.h>

#include <vector>

namespace nkcad {

// The part must be a sheet (std::bad_variant_access otherwise). A font size
// that is not a finite positive number gives no drawing. Keeps no state, so
// calls on one part may run at once.
std::vector<MeasurementView> bendMeasurementScenes(const Part& part, double fontSize);

} // namespace nkcad
