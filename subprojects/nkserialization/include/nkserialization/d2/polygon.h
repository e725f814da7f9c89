#pragma once
// Polygons and regions with holes in the QVariant value archives: a polygon is
// {"path": [segment records]} and must be closed within 1e-4 ("Non-closed
// Path"); a region is {"outerPolygon", "innerPolygons"}. These overloads are
// more specialised than the stored forms for every archive, so they win for
// the value archives only.

#include <nkcore/nkexception.h>
#include <nkgeo/d2/segmentrounding.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkqtbase/refusedvalue.h>
#include <nkserialization/list.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace nkgeo::d2 {

namespace detail {

// A coordinate as a script writes it.
inline std::string scriptNumber(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return fmt::format("{}", value);
}

// Refuses a path with a coordinate that is no finite number, naming the
// first such point: closing a path over it would decide nothing.
inline void requireFinitePoints(const Path& path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Segment& s = path[i];
        const std::pair<const char*, const Point2d*> points[]
            = { { "from", &s.from }, { "to", &s.to }, { "center", &s.center } };
        for (const auto& [name, point] : points) {
            if (point == &s.center && !s.isArc()) {
                continue;
            }
            if (!std::isfinite(point->x()) || !std::isfinite(point->y())) {
                throw nkqtbase::RefusedValue("a path with a point that is not finite (path[" + std::to_string(i) + "]."
                    + name + " is (" + scriptNumber(point->x()) + ", " + scriptNumber(point->y()) + "))");
            }
        }
    }
}

} // namespace detail

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void save(nkqtbase::QVariantOutputArchive<R, U, F, N, V, X>& ar, const Polygon& polygon, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("path", polygon.segments));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void load(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, Polygon& polygon, std::uint32_t /*version*/)
{
    Path path;
    ar(cereal::make_nvp("path", path));
    detail::requireFinitePoints(path);
    if (path.empty() || !isClosed(path, 1e-4)) {
        throw NKCerealException("Non-closed Path");
    }
    Polygon built(path);
    // A polygon that comes back as it was written keeps its bits: building it
    // again would settle its arcs' centres once more.
    const bool asWritten = built.segments.size() == path.size()
        && std::equal(path.begin(), path.end(), built.segments.begin(), equalButForRounding);
    if (asWritten) {
        polygon.segments = std::move(path);
        polygon.assignFutures();
    } else {
        polygon = std::move(built);
    }
}

// The polygon reader of the sheet nesting input by its own name: the load above,
// with the archive on the polygon's map.
template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void loadPolygon(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, Polygon& polygon)
{
    load(ar, polygon, 0);
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void save(
    nkqtbase::QVariantOutputArchive<R, U, F, N, V, X>& ar, const InnerOuterPolygon& value, std::uint32_t /*version*/)
{
    auto& inner = const_cast<std::vector<Polygon>&>(value.innerPolygons);
    ar(cereal::make_nvp("outerPolygon", value.outerPolygon),
        cereal::make_nvp("innerPolygons", nkserialization::listOf(inner)));
}

template <class R, template <class> class U, template <class> class F, template <class> class N, bool V, bool X>
void load(nkqtbase::QVariantInputArchive<R, U, F, N, V, X>& ar, InnerOuterPolygon& value, std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("outerPolygon", value.outerPolygon),
        cereal::make_nvp("innerPolygons", nkserialization::listOf(value.innerPolygons)));
}

} // namespace nkgeo::d2
