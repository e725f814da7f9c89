#include <kelo/scripting/sourcewidthlimit.h>

#include <QSettings>

namespace kelo::backend {

qint64 configuredMaxSourceWidth()
{
    bool ok = false;
    const qint64 value = QSettings().value(QLatin1String(maxSourceWidthSettingKey)).toLongLong(&ok);
    return ok && value > 0 ? value : defaultMaxSourceWidth;
}

} // namespace kelo::backend
