/*
 * Asks wholeNumberSetting for the sum crossing limit, passing nkgeo's default along with 1 and the
 * largest 64-bit integer, and returns it as size_t.
 */
#include <kelo/base/cam/sumcrossinglimit.h>
#include <nkgeo/nest/sumtoolarge.h>
#include <nkqtbase/numericsetting.h>

#include <cstdint>
#include <limits>

namespace kelo::cam {

std::size_t configuredMaxSumCrossings()
{
    return static_cast<std::size_t>(nkqtbase::wholeNumberSetting(maxSumCrossingsSettingKey,
        static_cast<std::int64_t>(nkgeo::d2::defaultMaxSumCrossings), 1, std::numeric_limits<std::int64_t>::max()));
}

} // namespace kelo::cam
