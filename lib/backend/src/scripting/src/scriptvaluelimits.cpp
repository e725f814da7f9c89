#include <kelo/scripting/scriptvaluelimits.h>

#include <QSettings>

namespace kelo::backend {

namespace {

qint64 limitSetting(const char* key, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = QSettings().value(QLatin1String(key)).toLongLong(&ok);
    return ok && value > 0 ? value : defaultValue;
}

} // namespace

ScriptValueLimits configuredScriptValueLimits()
{
    return ScriptValueLimits { limitSetting(maxValueBytesSettingKey, defaultMaxValueBytes),
        limitSetting(maxArrayElementsSettingKey, defaultMaxArrayElements) };
}

} // namespace kelo::backend
