/*
 * Answers two yes-or-no questions about flat representations: whether two of them agree in counts
 * and areas, and whether one holds only permitted content.
 */
#include <kelo/base/cam/twodimrepresentationqueries.h>

#include <cmath>
#include <numeric>

namespace kelo::cam {

namespace {

double netArea(const std::vector<nkgeo::d2::InnerOuterPolygon>& list)
{
    return std::accumulate(list.begin(), list.end(), 0.,
        [](double sum, const nkgeo::d2::InnerOuterPolygon& iop) { return sum + iop.area(); });
}

} // namespace

// The shapes themselves are not compared: total areas of 100.00 and 100.05 with equal counts are
// equivalent wherever the contours lie. Bend lines and bend zones enter by number alone.
bool isEquivalent(const TwoDimRepresentation& a, const TwoDimRepresentation& b)
{
    return a.innerOuterPolygons.size() == b.innerOuterPolygons.size()
        && a.overlappingAreas.size() == b.overlappingAreas.size() && a.bendLines.size() == b.bendLines.size()
        && a.bendZones.size() == b.bendZones.size()
        && std::abs(netArea(a.innerOuterPolygons) - netArea(b.innerOuterPolygons)) < 0.1
        && std::abs(netArea(a.overlappingAreas) - netArea(b.overlappingAreas)) < 0.1;
}

bool hasValidContent(const TwoDimRepresentation& rep)
{
    const auto& nesting = rep.nestingResult;
    const bool noNesting = nesting.parts.empty() && nesting.boundaries.empty() && nesting.nestings.empty();
    // A nesting result and bend lines exclude each other. Of the engravings, segments are not
    // tested below and therefore do not make the content invalid.
    if (!noNesting && !rep.bendLines.empty()) {
        return false;
    }
    const auto& scene = rep.engravings;
    return scene.objects<nkgeo::Point2d>().empty() && scene.objects<nkgeo::d2::Text>().empty()
        && scene.objects<nkgeo::d2::Path>().empty() && scene.objects<nkgeo::d2::Polygon>().empty()
        && scene.objects<nkgeo::d2::InnerOuterPolygon>().empty() && scene.objects<nkgeo::d2::Group>().empty();
}

} // namespace kelo::cam
