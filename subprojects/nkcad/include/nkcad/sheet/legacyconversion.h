#pragma once
// Turning the legacy feature records of an old part into current elements.

#include <nkcad/sheet/legacyfeature.h>
#include <nkcad/sheet/part.h>
#include <nkcore/nkstd/vector.h>

#include <memory>

namespace nkcad {

// One element per record, in list order: a sheet, protrusion or beading. The
// records are moved from, so each may appear once only; a null pointer, a
// plain feature or a record listed twice throws NKCerealException.
nkstd::vector<PartElement> convertLegacyFeatures(const nkstd::vector<std::shared_ptr<LegacyFeature>>& features);

// The type, body and sheet of the record are dropped.
Protrusion protrusionFromLegacy(LegacyProtrusion&& legacy);
Beading beadingFromLegacy(LegacyBeading&& legacy);

} // namespace nkcad
