/*
 * Builds drawings straight from model objects, without a Scene or GEO text. Elements name their
 * points by number in the part's point table, and no number, direction or radius is checked here,
 * so tests can also build parts that a conversion must refuse. Usually elements go into contours,
 * bendings or a part, and drawing() finally wraps the parts in a file with a matching header.
 */
#pragma once
// Small builders for GEO models in tests: parts from points and elements.

#include <nkgeo/d2/geo/geolocal.h>

#include <tngeo/attribute.h>
#include <tngeo/bending.h>
#include <tngeo/contour.h>
#include <tngeo/elements.h>
#include <tngeo/part.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace nkgeo::d2::testing {

// Sixteen values for a 4 by 4 matrix, with the ones at indexes 0, 5, 10 and 15. The layered
// conversion refuses a part with another matrix, which is why part() sets this one.
inline TnGeo::TcMatrix identityMatrix()
{
    return { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
}

inline std::shared_ptr<const TnGeo::TiElement> line(
    int from, int to, int color = 0, int lineType = 0, std::vector<std::int32_t> attributes = {})
{
    auto e = std::make_shared<TnGeo::TcLineSegment>();
    e->setStartPoint(from);
    e->setEndPoint(to);
    e->setColor(color);
    e->setLineType(lineType);
    e->setAttributeNumbers(std::move(attributes));
    return e;
}

// Direction 1 reads back as counter-clockwise and -1 as clockwise. The radius is not stored; it
// follows from the points.
inline std::shared_ptr<const TnGeo::TiElement> arc(
    int from, int to, int centre, int direction, int color = 0, std::vector<std::int32_t> attributes = {})
{
    auto e = std::make_shared<TnGeo::TcArcSegment>();
    e->setStartPoint(from);
    e->setEndPoint(to);
    e->setCenterPoint(centre);
    e->setDirection(direction);
    e->setColor(color);
    e->setAttributeNumbers(std::move(attributes));
    return e;
}

inline std::shared_ptr<const TnGeo::TiElement> circle(
    int centre, double radius, int color = 0, std::vector<std::int32_t> attributes = {})
{
    auto e = std::make_shared<TnGeo::TcCircleElement>();
    e->setCenterPoint(centre);
    e->setRadius(radius);
    e->setColor(color);
    e->setAttributeNumbers(std::move(attributes));
    return e;
}

// Angle is in degrees. Height and spacing together give the distance from one line to the next.
inline std::shared_ptr<const TnGeo::TiElement> text(int point, std::vector<std::string> lines, double height = 10.0,
    double angle = 0.0, double spacing = 0.0, std::vector<std::int32_t> attributes = {})
{
    auto e = std::make_shared<TnGeo::TcTextElement>();
    e->setPoint(point);
    e->setLines(std::move(lines));
    e->setHeight(height);
    e->setAngle(angle);
    e->setLineSpacing(spacing);
    e->setAttributeNumbers(std::move(attributes));
    return e;
}

inline std::shared_ptr<const TnGeo::TiAttribute> attribute(int number, int type, std::vector<std::string> values)
{
    auto a = std::make_shared<TnGeo::TcAttribute>();
    a->setNumber(number);
    a->setType(type);
    a->setValues(std::move(values));
    return a;
}

inline std::shared_ptr<const TnGeo::TiContour> contour(int number, int type, TnGeo::ElementList elements)
{
    auto c = std::make_shared<TnGeo::TcContour>();
    c->setNumber(number);
    c->setType(type);
    c->setElements(std::move(elements));
    return c;
}

inline std::shared_ptr<const TnGeo::TiBending> bending(TnGeo::ElementList elements)
{
    auto b = std::make_shared<TnGeo::TcBending>();
    b->setElements(std::move(elements));
    return b;
}

// Returned by value and not yet shared, so a test can still add contours and bendings or replace
// the matrix before passing it to drawing().
inline TnGeo::TcPart part(TnGeo::PointTable points, TnGeo::ElementList elements = {})
{
    TnGeo::TcPart p;
    p.setMatrix(identityMatrix());
    p.setPoints(std::move(points));
    p.setElements(std::move(elements));
    return p;
}

inline std::shared_ptr<GeoLocal> drawing(std::vector<TnGeo::TcPart> parts)
{
    auto file = std::make_shared<TnGeo::TcGeoFile>();
    std::vector<std::shared_ptr<const TnGeo::TiPart>> shared;
    for (auto& p : parts) {
        shared.push_back(std::make_shared<TnGeo::TcPart>(std::move(p)));
    }
    TnGeo::TcHeader header;
    // The count has to be taken before the list is moved into the file below, as the moved-from
    // vector no longer holds the parts.
    header.setPartCount(static_cast<std::int32_t>(shared.size()));
    file->setHeader(header);
    file->setParts(std::move(shared));
    return std::make_shared<GeoLocal>(GeoLocal { std::move(file) });
}

} // namespace nkgeo::d2::testing
