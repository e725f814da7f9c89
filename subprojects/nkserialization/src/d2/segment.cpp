/*
 * Instantiates Segment's serialize template once for each of the four archive types, matching the
 * extern declarations that stop including files doing so.
 */
#include <nkserialization/d2/segment.h>

template void nkgeo::d2::Segment::serialize(nkserialization::PlainOut&, std::uint32_t);
template void nkgeo::d2::Segment::serialize(nkserialization::PlainTrueOut&, std::uint32_t);
template void nkgeo::d2::Segment::serialize(nkserialization::PlainIn&, std::uint32_t);
template void nkgeo::d2::Segment::serialize(nkserialization::PlainTrueIn&, std::uint32_t);
