#pragma once
// Cyclic intervals of boundary sample numbers: [s, e] runs forward from s,
// past the last sample back to 0 if need be, to e; [s, s] is the whole contour.

#include <nkcore/nkstd/vector.h>
#include <nkcore/nkstrongtype.h>

#include <cstdint>
#include <iosfwd>
#include <utility>

namespace nkgeo::d1 {

struct IntervalIndexTag;
using IntervalIndex = NKStrongTypeBaseMinimal<std::uint32_t, IntervalIndexTag>;
using IndexInterval = std::pair<IntervalIndex, IntervalIndex>;
using IntervalVector = nkstd::vector<IndexInterval>;

bool contains(IntervalIndex i, IndexInterval iv);
bool isSubInterval(IndexInterval a, IndexInterval b);
// a and b share no stretch (at most end samples).
bool disjoint(IndexInterval a, IndexInterval b);
inline bool areApart(IndexInterval a, IndexInterval b)
{
    return disjoint(a, b);
}
IndexInterval& unite(IndexInterval& a, IndexInterval b);
std::uint32_t length(IndexInterval iv, std::uint32_t n);
// In place, order-preserving: intervals that share a sample are joined.
void mergeIntervals(IntervalVector& v);
IntervalVector& addIntervals(IntervalVector& v, const IntervalVector& w);
// The gaps between the intervals of a merged v; v is sorted in place.
IntervalVector complement(IntervalVector& v);
IntervalVector subtract(IndexInterval iv, const IntervalVector& holes);
IntervalVector subtract(const IntervalVector& v, const IntervalVector& holes);
bool isCovered(IndexInterval iv, const IntervalVector& v);
bool allDisjoint(const IntervalVector& v);

std::ostream& operator<<(std::ostream& os, IndexInterval iv);
std::ostream& operator<<(std::ostream& os, const IntervalVector& v);

} // namespace nkgeo::d1
