/*
 * Derives per-contour cutting values from the contour's type code and the chosen cut technology.
 * The type code selects one of three classes, and that class indexes the kerf and approach tables
 * of the technology.
 */
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/sheetcontour.h>

#include <algorithm>

namespace nkcam::manufacturer::trumpf::laser {

std::int32_t contourClass(std::uint32_t typeCode)
{
    if (typeCode >= 300 && typeCode <= 399) {
        return 0;
    }
    if (typeCode >= 200 && typeCode <= 299) {
        return 1;
    }
    return 2;
}

std::optional<double> kerfOffset(const ContourRecord& contour, const LaserTechnology& technology,
    std::string_view cutTechnologyName, const OffsetRequest& request)
{
    if (!request.present) {
        return std::nullopt;
    }
    const CutTechnology cut = cutTechnology(technology, cutTechnologyName);
    const double base = 0.5 * request.width + request.additionalDistance;
    // With width 0.3, additional distance 0.1 and kerf 0.2 the base is 0.25: side 0 gives 0.15,
    // side 2 gives 0.25 and other sides give -0.25.
    switch (contour.correctionSide) {
    case 0:
        return base - 0.5 * cut.kerfs[static_cast<std::size_t>(contourClass(contour.typeCode))];
    case 2:
        return base;
    default:
        return -base;
    }
}

double leadInValue(const ContourRecord& contour, const LaserTechnology& technology, std::string_view cutTechnologyName)
{
    const CutTechnology cut = cutTechnology(technology, cutTechnologyName);
    const double value = cut.approach[static_cast<std::size_t>(contourClass(contour.typeCode))].radius;
    // A negative cap means no cap; a cap of 0 does apply and brings a positive radius down to 0.
    return contour.leadInCap >= 0 ? std::min(value, contour.leadInCap) : value;
}

} // namespace nkcam::manufacturer::trumpf::laser
