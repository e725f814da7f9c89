#pragma once
// Polygons and regions with holes in the QVariant value archives: a polygon is
// {"path": [segment records]} and must be closed within 1e-4 ("Non-closed
// Path"); a region is {"outerPolygon", "innerPolygons"}. These overloads are
// more specialised than the stored forms for every archive, so they win for
// the value archives only.

#include <nkcore/nkexception.h>
#include <nkgeo/d2/stored/polygon.h>
#include <nkqtbase/qvariantinputarchive.h>
#include <nkqtbase/qvariantoutputarchive.h>
#include <nkserialization/list.h>

namespace nkgeo::d2 {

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
    if (path.empty() || !isClosed(path, 1e-4)) {
        throw NKCerealException("Non-closed Path");
    }
    polygon = Polygon(path);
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
