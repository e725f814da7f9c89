#pragma once
// Editing which elements of a GEO drawing carry named attributes. Only the
// first part is edited; the given drawing is never changed.

#include <nkgeo/d2/geo/attributes.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::d2 {

// Copies of the elements on each record's stretch, with the record's colour and new named
// attributes, added as contours of one element each. Records without a segment are passed over.
std::shared_ptr<GeoLocal> addElementAttributes(
    const std::shared_ptr<GeoLocal>& geo, const std::vector<ElementAttributes>& records);

// Deletes loose elements and contours carrying an attribute of one of the names (compared
// exactly) and renumbers the remaining attributes without gaps. An attribute that a remaining
// element also carries is kept.
std::shared_ptr<GeoLocal> removeElementsAndContoursWithAttributes(
    const std::shared_ptr<GeoLocal>& geo, const std::vector<std::string>& names);

// Splits the elements at the points (sorted, unique numbers) and strips their attribute numbers;
// a circle split may add its opposite point to the table.
TnGeo::ElementList removeAttributes(
    TnGeo::ElementList elements, const std::vector<std::int32_t>& splitPoints, TnGeo::PointTable& points);

// The pieces of a circle, quad, line or arc split at the point; none for other kinds.
TnGeo::ElementList splitElement(
    const std::shared_ptr<const TnGeo::TiElement>& element, std::int32_t point, TnGeo::PointTable& points);

// (min, max) of a line or an arc; all zero for other kinds.
std::pair<TnGeo::TcPoint, TnGeo::TcPoint> getMinMax(
    const std::shared_ptr<const TnGeo::TiElement>& element, const TnGeo::PointTable& points);

} // namespace nkgeo::d2
