/*
 * Reads the configured segment limit and turns a count above it into a refusal text; an empty
 * string means that the count is accepted.
 */
#include <kelo/scripting/polygonsizelimit.h>
#include <nkqtbase/numericsetting.h>

#include <limits>

namespace kelo::backend {

std::size_t configuredMaxPolygonSegments()
{
    return static_cast<std::size_t>(nkqtbase::wholeNumberSetting(maxPolygonSegmentsSettingKey,
        static_cast<std::int64_t>(defaultMaxPolygonSegments), 1, std::numeric_limits<std::int64_t>::max()));
}

QString polygonSizeRefusal(std::size_t count)
{
    const std::size_t limit = configuredMaxPolygonSegments();
    // The limit itself is still allowed: with a limit of 100, a count of 100 passes and 101 is
    // refused.
    if (count <= limit) {
        return {};
    }
    return QStringLiteral("%1 segments are more than the %2 a region may have (program setting %3)")
        .arg(count)
        .arg(limit)
        .arg(QLatin1String(maxPolygonSegmentsSettingKey));
}

} // namespace kelo::backend
