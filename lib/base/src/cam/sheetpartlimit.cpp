#include <kelo/base/cam/sheetpartlimit.h>
#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::cam {

std::int64_t configuredMaxSheetParts()
{
    return nkqtbase::wholeNumberSetting(
        maxSheetPartsSettingKey, defaultMaxSheetParts, 1, std::numeric_limits<std::int64_t>::max());
}

} // namespace kelo::cam
