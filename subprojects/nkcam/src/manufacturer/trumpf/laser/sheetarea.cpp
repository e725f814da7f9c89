/*
 * Places points and sample positions relative to the sheet, scales the position level with path
 * length, and shifts program items to a new position. The sheet checks read the dimensions in
 * laserTechnology; the translation is a free function that works on the list it is given.
 */
#include <nkgeo/d2/segmentedit.h>

#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <algorithm>
#include <cmath>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

// Halves away from zero; a size that is no number is no sheet.
double roundedSize(double v)
{
    return std::isfinite(v) ? std::round(v) : 0.0;
}

} // namespace

bool Sheet::isOnSheet(std::int64_t x, std::int64_t y) const
{
    return x >= 0 && y >= 0 && static_cast<double>(x) < roundedSize(laserTechnology.sheet.dimX)
        && static_cast<double>(y) < roundedSize(laserTechnology.sheet.dimY);
}

bool Sheet::isOutsideInnerMargin(const nkgeo::Point2d& p) const
{
    const double length = laserTechnology.sheet.dimX;
    const double width = laserTechnology.sheet.dimY;
    // The y test is a negated >= so that a y that is no number counts as outside; a plain < would
    // let it pass as inside.
    return p.x() < 4.99 || p.x() > length - 4.99 || !(p.y() >= 4.99) || p.y() > width - 4.99;
}

bool Sheet::isOutsideOuterMargin(const nkgeo::Point2d& p) const
{
    const double length = laserTechnology.sheet.dimX;
    const double width = laserTechnology.sheet.dimY;
    return p.x() < -2.99 || p.x() > length + 2.99 || !(p.y() >= -2.99) || p.y() > width + 2.99;
}

double Sheet::positionLevelForLength(const nkgeo::d2::Path& path) const
{
    const double length = path.empty() ? 0.0 : nkgeo::d2::length(path);
    const double m = minimumPositionLevel;
    // Rises linearly from the minimum at 100 mm to 40 at 500 mm. With a minimum of 10, a 300 mm
    // path gives 10 + 30 * 0.0025 * 200 = 25.
    const double v = m + (40.0 - m) * 0.0025 * (length - 100.0);
    // A path whose length is no number keeps the minimum level.
    if (!(v >= m)) {
        return m;
    }
    return std::min(v, 40.0);
}

std::vector<ProgramItem> translatedWithoutCorrection(std::vector<ProgramItem> actions, const nkgeo::Vector2d& v)
{
    std::vector<ProgramItem> out;
    out.reserve(actions.size());
    for (ProgramItem& item : actions) {
        // The shift is in the coordinates themselves, so correction items are dropped while the
        // other items keep their order.
        if (std::holds_alternative<LaserCorrection>(item)) {
            continue;
        }
        if (auto* movement = std::get_if<Movement>(&item)) {
            movement->segment = nkgeo::d2::translate(v, movement->segment);
        }
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace nkcam::manufacturer::trumpf::laser
