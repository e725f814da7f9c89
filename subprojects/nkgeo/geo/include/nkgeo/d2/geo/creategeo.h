#pragma once
// GEO drawings created from 2D scenes: header, one part per closed outline with
// its contours, elements, markings and bendings.

#include <nkgeo/d2/geo/geolocal.h>
#include <nkgeo/d2/geo/sceneparts.h>

#include <tngeo/contour.h>
#include <tngeo/header.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

// Empty when the scene holds no part. Throws TnGeo::TcWriteException when the
// scene's data hold what no GEO file holds (a thickness the reader refuses).
std::string createGeoText(const Scene& scene);
// No value (and an error in the log) when the scene holds no closed outline. Throws
// std::runtime_error when the local date cannot be determined.
std::optional<std::shared_ptr<GeoLocal>> createGeo(const Scene& scene);

// A part's point table with the number of each exact position: the first number in ascending order,
// found without a pass over the table. A position the table lacks (the centre of an arc that a
// polygon rebuilt) is added under the next number.
class GeoPointNumbers {
public:
    explicit GeoPointNumbers(TnGeo::PointTable table);
    std::int32_t number(const Point2d& p);
    const TnGeo::PointTable& table() const { return m_table; }
    TnGeo::PointTable release() { return std::move(m_table); }

private:
    TnGeo::PointTable m_table;
    std::map<std::pair<double, double>, std::int32_t> m_index;
};

// `totalArea` is the sum of the parts' net areas.
TnGeo::TcHeader createGeoHeader(const Scene& scene, std::int32_t partCount, double totalArea);

std::vector<std::shared_ptr<const TnGeo::TiContour>> createContours(
    const ScenePart& part, GeoPointNumbers& points, const TnGeo::AttributeTable& attributes);
void fillClosedContour(const Polygon& outline, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, TnGeo::TcContour& contour, std::int32_t& contourNumber);
TnGeo::TcContour createSegmentContour(const Segment& segment, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber);
TnGeo::TcContour createPathContour(const Path& path, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber);
TnGeo::ElementList createElements(const Path& chain, const scene::Style& style, GeoPointNumbers& points,
    const std::vector<std::int32_t>& attributeNumbers);
std::shared_ptr<const TnGeo::TiElement> createElement(const Segment& segment, const scene::Style& style,
    GeoPointNumbers& points, const std::vector<std::int32_t>& attributeNumbers);
std::vector<std::shared_ptr<const TnGeo::TiBending>> createBendings(
    const std::vector<Scene::Object<Group>>& bendLineGroups, GeoPointNumbers& points);

// The GEO colour code of a scene stroke colour.
std::int32_t geoColorCode(scene::Color color);

} // namespace nkgeo::d2
