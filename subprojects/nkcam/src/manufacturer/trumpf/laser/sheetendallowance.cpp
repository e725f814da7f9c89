/*
 * Picks a contour's end allowance from fixed windows of sheet thickness and net area, with 0.0 for
 * the cases that get none; microjoints lead to the smaller value.
 */
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

namespace nkcam::manufacturer::trumpf::laser {

double Sheet::endAllowance(std::uint32_t contour, std::int32_t gasType) const
{
    if (!endAllowanceEnabled || contourData.kinds.at(contour) == 1 || gasType != 1
        || static_cast<std::int32_t>(laserTechnology.sheet.material) >= 2) {
        return 0.0;
    }
    const bool joints = !contourData.microjoints.at(contour).empty();
    const nkgeo::d2::Polygon& polygon = partHandler->contours.at(contour);
    // A round hole closes on itself without a step.
    if (!joints && polygon.isCircle()) {
        return 0.0;
    }
    double area = 0.0;
    {
        // The area is computed on first use, even from this const method, so the check, the
        // computation and the read share one lock.
        const std::lock_guard lock(*partHandler->mutex);
        const nkcam::laser::PolygonDescriptor d { contour };
        if (!partHandler->isAreaCentroidComputed(d)) {
            partHandler->computeAreaCentroid(d);
        }
        area = partHandler->netAreas.at(contour);
    }
    const double t = laserTechnology.sheet.thickness;
    // Thickness 5.0 with area 4500 falls below this window and is too thick for the next one, so
    // it gets 0.0.
    if (t >= 4.99 && area >= 4999.0 && area <= 17956.0) {
        return joints ? 0.6 : 1.5;
    }
    if (t >= 2.99 && t < 4.99 && area >= 2999.0 && area <= 17956.0) {
        return joints ? 0.6 : 2.5;
    }
    return 0.0;
}

} // namespace nkcam::manufacturer::trumpf::laser
