/*
 * Reads the source width limit from the program settings, passing a default and 1 as lower bound.
 */
#include <kelo/scripting/sourcewidthlimit.h>
#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::backend {

qint64 configuredMaxSourceWidth()
{
    return nkqtbase::wholeNumberSetting(
        maxSourceWidthSettingKey, defaultMaxSourceWidth, 1, std::numeric_limits<qint64>::max());
}

} // namespace kelo::backend
