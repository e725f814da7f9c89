#pragma once
// The features a detected sheet carries in the cut-outs of its surfaces.

#include <nkcad/sheet/part.h>
#include <nkcore/nkstd/vector.h>

namespace nkcad {

// The sheet first, then the features found on it (protrusions, beadings,
// pockets, countersinkings); empty when the sheet's graphs do not agree.
nkstd::vector<Feature> detectSheetFeatures(Sheet sheet);

} // namespace nkcad
