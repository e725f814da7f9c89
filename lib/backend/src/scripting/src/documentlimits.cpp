#include <kelo/scripting/documentlimits.h>
#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::backend {

namespace {

qint64 configured(const char* key, qint64 fallback)
{
    return nkqtbase::wholeNumberSetting(key, fallback, 1, std::numeric_limits<qint64>::max());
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
