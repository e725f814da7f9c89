#pragma once
// The refusal of a Minkowski sum whose convolution crosses itself more often
// than allowed: the exact arrangement of the segments that can bound the sum
// (those at the rings' left turns) holds every crossing (about 220 bytes each),
// and rings with many sharp pockets cross up to the square of their count: two
// spiky stars of 200 points between 4 and 17 million times, of 300 points
// between 45 and 68 million. The crossings are counted, up to the limit, before
// any is stored.

#include <nkcore/nkexception.h>

#include <cstddef>

namespace nkgeo::d2 {

// About 880 MB of arrangement at the most.
inline constexpr std::size_t defaultMaxSumCrossings = 4000000;

class SumTooLarge : public NKexception {
public:
    explicit SumTooLarge(std::size_t limit);
    ~SumTooLarge() override;

    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
};

} // namespace nkgeo::d2
