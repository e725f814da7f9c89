#pragma once
// Segments in the QVariant value archives: a map with "from", "to", "center"
// (points: a map with "entries" [x, y]), "radius", "length" and "type" as an
// integer; the legacy form ("Type", "from", "to", ["center"]) is read too.
// The one serialisation routine of the geometry library serves these archives;
// this binding compiles it once for the archive configurations the system uses.

#include <nkgeo/d2/stored/segment.h>
#include <nkqtbase/archiveconfigurations.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>

#include <cereal/types/array.hpp>

namespace nkserialization {

using PlainOut = nkqtbase::Plain<nkqtbase::QVariantOutputArchive>;
using PlainTrueOut = nkqtbase::PlainTrue<nkqtbase::QVariantOutputArchive>;
using PlainIn = nkqtbase::Plain<nkqtbase::QVariantInputArchive>;
using PlainTrueIn = nkqtbase::PlainTrue<nkqtbase::QVariantInputArchive>;

} // namespace nkserialization

extern template void nkgeo::d2::Segment::serialize(nkserialization::PlainOut&, std::uint32_t);
extern template void nkgeo::d2::Segment::serialize(nkserialization::PlainTrueOut&, std::uint32_t);
extern template void nkgeo::d2::Segment::serialize(nkserialization::PlainIn&, std::uint32_t);
extern template void nkgeo::d2::Segment::serialize(nkserialization::PlainTrueIn&, std::uint32_t);
