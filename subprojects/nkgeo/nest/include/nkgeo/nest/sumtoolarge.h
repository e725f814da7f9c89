#pragma once
// The refusal of a Minkowski sum whose convolution crosses itself more often
// than allowed, even in pieces. The exact arrangement of the segments that can
// bound the sum (those at the rings' left turns) holds every crossing (about
// 220 bytes each), and rings with many sharp pockets cross up to the square of
// their count: two spiky stars of 200 points between 4 and 17 million times,
// of 300 points between 45 and 68 million. The limit bounds every single
// arrangement a sum builds, so its memory: a sum beyond it is the union of the
// sums of pieces, a ring cut in two along a diagonal, again and again, at most
// maxSumCutDepth times deep, until each piece's sum is within the limit; the
// pieces' sums are united on arrangements within the limit too. All the
// crossings counted for one sum (the pieces', the unions', and those of the
// counts that found a piece too large, each stopping just past the limit)
// are at most sumCrossingsPerLimit times the limit, which bounds its time. The
// crossings are counted, up to the limit, before any is stored.

#include <nkcore/nkexception.h>

#include <cstddef>

namespace nkgeo::d2 {

// About 880 MB of arrangement at the most.
inline constexpr std::size_t defaultMaxSumCrossings = 4000000;
// How many times over a sum may be cut, a piece cut again inside a piece.
inline constexpr int maxSumCutDepth = 8;
// All the crossings counted for one sum, as a multiple of the limit.
inline constexpr std::size_t sumCrossingsPerLimit = 16;

class SumTooLarge : public NKexception {
public:
    explicit SumTooLarge(std::size_t limit);
    ~SumTooLarge() override;

    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
};

} // namespace nkgeo::d2
