#include <nkgeo/nest/sumtoolarge.h>

#include <string>

namespace nkgeo::d2 {

SumTooLarge::SumTooLarge(std::size_t limit)
    : NKexception("Minkowski sum refused: the convolution of the two rings crosses itself more than "
        + std::to_string(limit) + " times, the most the sum's arrangement may hold")
    , m_limit(limit)
{
}

SumTooLarge::~SumTooLarge() = default;

} // namespace nkgeo::d2
