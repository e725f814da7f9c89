#include <kelo/scripting/documentlimits.h>

#include <QSettings>

namespace kelo::backend {

namespace {

qint64 configured(const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = QSettings().value(QLatin1String(key)).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

qint64 configuredMaxPdfCharacters()
{
    return configured(maxPdfCharactersSettingKey, defaultMaxPdfCharacters);
}

qint64 configuredMaxPdfTableColumns()
{
    return configured(maxPdfTableColumnsSettingKey, defaultMaxPdfTableColumns);
}

qint64 configuredMaxPdfCellCharacters()
{
    return configured(maxPdfCellCharactersSettingKey, defaultMaxPdfCellCharacters);
}

qint64 configuredMaxPdfParagraphCharacters()
{
    return configured(maxPdfParagraphCharactersSettingKey, defaultMaxPdfParagraphCharacters);
}

qint64 configuredMaxSvgGradientStops()
{
    return configured(maxSvgGradientStopsSettingKey, defaultMaxSvgGradientStops);
}

} // namespace kelo::backend
