/*
 * Builds the message for a refused Minkowski sum from the limit passed in and the fixed bounds on
 * cutting the rings, and keeps the limit in m_limit.
 */
#include <nkgeo/nest/sumtoolarge.h>

#include <string>

namespace nkgeo::d2 {

SumTooLarge::SumTooLarge(std::size_t limit)
    : NKexception("Minkowski sum refused: the convolution of the two rings crosses itself more than "
        + std::to_string(limit) + " times, the most one arrangement of the sum may hold, and cutting the rings "
        + "into pieces (at most " + std::to_string(maxSumCutDepth) + " cuts deep, "
        + std::to_string(sumCrossingsPerLimit) + " times that many crossings for all pieces) does not bring it under")
    , m_limit(limit)
{
}

SumTooLarge::~SumTooLarge() = default;

} // namespace nkgeo::d2
