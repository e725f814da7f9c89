/*
 * Reads and writes the point list that other sections refer to by number. Reading keeps the
 * numbers of the file, while writing sorts the points, numbers them from 1 and returns the map
 * from old to new numbers.
 */
#include "keywords.h"
#include "sections.h"

#include <tngeo/readexception.h>

#include <algorithm>

namespace TnGeo {

PointTable readPointList(GeoLineReader& reader)
{
    PointTable points;
    while (!reader.isAtHash()) {
        reader.expectKeywordLine(keywords::pointRecord, keywords::pointWord);
        const std::int32_t number = reader.readIntLine();
        const TcPoint point = reader.readPointLine();
        // Elements name a point by its number, so a second point with the same number would be
        // ambiguous.
        if (!points.emplace(number, point).second) {
            reader.fail(messages::duplicatePoint(number));
        }
        reader.expectKeywordLine(keywords::recordEnd, keywords::sectionEndWord);
    }
    reader.expectKeywordLine(keywords::blockEnd, keywords::sectionEndWord);
    return points;
}

// Points 3 at (0, 2), 7 at (5, 0) and 9 at (0, 1) are written in the order 9, 3, 7, and the map
// returned is 3 to 2, 7 to 3 and 9 to 1.
PointRenumbering writePointList(const PointTable& points, GeoLineWriter& writer)
{
    PointRenumbering renumbering;
    writer.writeSectionStart(keywords::pointListId);
    std::vector<std::pair<std::int32_t, TcPoint>> sorted(points.begin(), points.end());
    // By x, then y; ties keep the order of the old numbers, so equal input writes equal files.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.x < b.second.x || (a.second.x == b.second.x && a.second.y < b.second.y);
    });
    std::int32_t k = 0;
    for (const auto& [number, point] : sorted) {
        ++k;
        renumbering.emplace(number, k);
        writer.writeLine(keywords::pointRecord);
        writer.writeInt(k);
        writer.writePoint(point);
        writer.writeLine(keywords::recordEnd);
    }
    writer.writeLine(keywords::blockEnd);
    return renumbering;
}

} // namespace TnGeo
