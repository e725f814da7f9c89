/*
 * Builds the limits on script values from two whole-number settings, each with its own key and
 * default and a lower bound of 1, so zero is out of range.
 */
#include <kelo/scripting/scriptvaluelimits.h>
#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::backend {

namespace {

qint64 limitSetting(const char* key, qint64 defaultValue)
{
    return nkqtbase::wholeNumberSetting(key, defaultValue, 1, std::numeric_limits<qint64>::max());
}

} // namespace

ScriptValueLimits configuredScriptValueLimits()
{
    return ScriptValueLimits { limitSetting(maxValueBytesSettingKey, defaultMaxValueBytes),
        limitSetting(maxArrayElementsSettingKey, defaultMaxArrayElements) };
}

} // namespace kelo::backend
