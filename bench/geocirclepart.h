#pragma once
// A GEO part for the GEO benchmarks: points on a circle about the origin,
// joined in turn by lines and arcs into one closed contour.

#include <tngeo/part.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace kelo::bench {

// `elements` points and as many elements. The arcs turn about the origin,
// a point of its own after those of the circle, or, without
// `arcsAboutOrigin`, about the circle's first point.
inline std::shared_ptr<TnGeo::TcPart> geoCirclePart(int elements, double radius, bool arcsAboutOrigin)
{
    auto part = std::make_shared<TnGeo::TcPart>();
    TnGeo::PointTable points;
    for (int i = 0; i < elements; ++i) {
        const double angle = 2 * std::numbers::pi * i / elements;
        points[i + 1] = TnGeo::TcPoint { radius * std::cos(angle), radius * std::sin(angle), 0 };
    }
    if (arcsAboutOrigin) {
        points[elements + 1] = TnGeo::TcPoint { 0, 0, 0 };
    }
    TnGeo::ElementList list;
    for (int i = 0; i < elements; ++i) {
        if (i % 2 == 0) {
            auto line = std::make_shared<TnGeo::TcLineSegment>();
            line->setStartPoint(i + 1);
            line->setEndPoint((i + 1) % elements + 1);
            list.push_back(line);
        } else {
            auto arc = std::make_shared<TnGeo::TcArcSegment>();
            arc->setCenterPoint(arcsAboutOrigin ? elements + 1 : 1);
            arc->setStartPoint(i + 1);
            arc->setEndPoint((i + 1) % elements + 1);
            arc->setDirection(1);
            list.push_back(arc);
        }
    }
    part->setPoints(std::move(points));
    part->setElements(std::move(list));
    return part;
}

} // namespace kelo::bench
