#pragma once
// The refusal of a Minkowski sum whose convolution cycle crosses itself more
// often than allowed: the exact arrangement of the cycle holds every crossing
// (about 220 bytes each), and rings with many sharp pockets cross up to the
// square of the cycle's length: two spiky rings of 200 points 47 million times.
// The crossings are counted, up to the limit, before any is stored.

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
