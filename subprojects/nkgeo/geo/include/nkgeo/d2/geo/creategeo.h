#pragma once
// GEO drawings created from 2D scenes: header, one part per closed outline with
// its contours, elements, markings and bendings.

#include <nkgeo/d2/geo/geolocal.h>
#include <nkgeo/d2/geo/sceneparts.h>

#include <tngeo/contour.h>
#include <tngeo/header.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::d2 {

// Empty when the scene holds no part.
std::string createGeoText(const Scene& scene);
// No value (and an error in the log) when the scene holds no closed outline. Throws
// std::runtime_error when the local date cannot be determined.
std::optional<std::shared_ptr<GeoLocal>> createGeo(const Scene& scene);

// `totalArea` is the sum of the parts' net areas.
TnGeo::TcHeader createGeoHeader(const Scene& scene, std::int32_t partCount, double totalArea);

// Points that the table lacks (the centre of an arc that a polygon rebuilt) are added to it.
std::vector<std::shared_ptr<const TnGeo::TiContour>> createContours(
    const ScenePart& part, TnGeo::PointTable& points, const TnGeo::AttributeTable& attributes);
void fillClosedContour(const Polygon& outline, const scene::Style& style, TnGeo::PointTable& points,
    const std::vector<std::int32_t>& attributeNumbers, TnGeo::TcContour& contour, std::int32_t& contourNumber);
TnGeo::TcContour createSegmentContour(const Segment& segment, const scene::Style& style, TnGeo::PointTable& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber);
TnGeo::TcContour createPathContour(const Path& path, const scene::Style& style, TnGeo::PointTable& points,
    const std::vector<std::int32_t>& attributeNumbers, std::int32_t& openContourCounter, std::int32_t& contourNumber);
TnGeo::ElementList createElements(const Path& chain, const scene::Style& style, TnGeo::PointTable& points,
    const std::vector<std::int32_t>& attributeNumbers);
std::shared_ptr<const TnGeo::TiElement> createElement(const Segment& segment, const scene::Style& style,
    TnGeo::PointTable& points, const std::vector<std::int32_t>& attributeNumbers);
std::vector<std::shared_ptr<const TnGeo::TiBending>> createBendings(
    const std::vector<Scene::Object<Group>>& bendLineGroups, TnGeo::PointTable& points);

// The GEO colour code of a scene stroke colour.
std::int32_t geoColorCode(scene::Color color);

} // namespace nkgeo::d2
