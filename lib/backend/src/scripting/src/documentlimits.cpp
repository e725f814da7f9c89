#include <kelo/scripting/documentlimits.h>

#include <QSettings>

namespace kelo::backend {

qint64 configuredMaxPdfCharacters()
{
    bool ok = false;
    const qint64 value = QSettings().value(QLatin1String(maxPdfCharactersSettingKey)).toLongLong(&ok);
    return ok && value > 0 ? value : defaultMaxPdfCharacters;
}

} // namespace kelo::backend
