/*
 * Works out the area and centroid that remain of a contour once the contours inside it are taken
 * away, and keeps them per contour in netAreas and netCentroids. A bit in areaCentroidComputed
 * tells whether an entry has been filled, so test it before reading the tables.
 */
#include <nkcam/laser/parthandler.h>

#include <cmath>
#include <functional>

namespace nkcam::laser {

namespace {

constexpr double minNetArea = 1e-5;

} // namespace

bool PartHandlerCore::isAreaCentroidComputed(PolygonDescriptor i) const
{
    const std::size_t word = i.value() / 32;
    return word < areaCentroidComputed.size() && ((areaCentroidComputed[word] >> (i.value() % 32)) & 1u) != 0;
}

void PartHandlerCore::computeAreaCentroid(PolygonDescriptor i) const
{
    const nkgeo::d2::Polygon& polygon = contours.at(i.value());
    const double area = std::abs(polygon.signedArea());
    const nkgeo::Point2d centroid = polygon.centroid();

    double subtracted = 0.0;
    double momentX = 0.0;
    double momentY = 0.0;
    const std::function<void(PolygonDescriptor)> visit = [&](PolygonDescriptor visited) {
        for (const PolygonDescriptor j : children.at(visited.value())) {
            // A child with entries in contourIntervals takes nothing away itself; its own children
            // are subtracted in its place.
            if (j.value() < contourIntervals.size() && !contourIntervals[j.value()].empty()) {
                visit(j);
                continue;
            }
            const nkgeo::d2::Polygon& hole = contours.at(j.value());
            const double a = std::abs(hole.signedArea());
            const nkgeo::Point2d c = hole.centroid();
            if (a == 0.0 || !std::isfinite(c.x()) || !std::isfinite(c.y())) {
                continue;
            }
            subtracted += a;
            momentX += a * c.x();
            momentY += a * c.y();
        }
    };
    visit(i);

    const double net = area - subtracted;
    nkgeo::Point2d netCentroid { 0.0, 0.0 };
    // The centroid is an area-weighted difference: 100 at x = 5 less 20 at x = 8 gives (500 - 160)
    // / 80 = 4.25. A smaller or negative net area leaves it at (0, 0) instead of dividing by
    // almost nothing.
    if (net >= minNetArea) {
        netCentroid = nkgeo::Point2d { (area * centroid.x() - momentX) / net, (area * centroid.y() - momentY) / net };
    }
    const std::size_t n = contours.size();
    if (netAreas.size() < n) {
        netAreas.resize(n, 0.0);
        netCentroids.resize(n, nkgeo::Point2d { 0.0, 0.0 });
    }
    if (areaCentroidComputed.size() < (n + 31) / 32) {
        areaCentroidComputed.resize((n + 31) / 32, 0u);
    }
    netAreas[i.value()] = net;
    netCentroids[i.value()] = netCentroid;
    areaCentroidComputed[i.value() / 32] |= 1u << (i.value() % 32);
}

} // namespace nkcam::laser
