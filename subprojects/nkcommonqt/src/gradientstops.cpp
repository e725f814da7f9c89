/*
 * Estimates how many gradient stops a drawing makes the renderer handle, adding those of the
 * pictures embedded in it, level by level.
 */
#include "drawingreading.h"

#include <nkcommonqt/images/gradientstops.h>
#include <nkcommonqt/images/imagedatafault.h>

namespace nkcommonqt::images {

namespace {

std::int64_t stopsOf(const QByteArray& data, int depth)
{
    // Deeper drawings are refused before anything is drawn.
    if (depth > maxDrawingNesting) {
        return 0;
    }
    const DrawingReading reading = readDrawing(data);
    // Each referring gradient is counted as if it took all the stops again: 10 stops and 3 such
    // gradients give 40.
    std::int64_t stops = reading.gradientStops * (1 + reading.referringGradients);
    for (const QByteArray& picture : reading.pictures) {
        stops += stopsOf(picture, depth + 1);
    }
    return stops;
}

} // namespace

std::int64_t gradientStops(const QByteArray& data)
{
    return stopsOf(data, 0);
}

} // namespace nkcommonqt::images
