#pragma once
// The kit types behind the facade's values; private to the facade.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/bodyops.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>
#include <nkgeo/kit/message.h>

#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <spdlog/spdlog.h>

#include <string_view>

namespace nkgeo::kit {

struct Body::Impl {
    TopoDS_Shape shape;
    double tolerance = 0.0;
};

struct Curve::Impl {
    Handle(Geom_Curve) curve;
};

struct IndexedBody::Impl {
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces;
    TopTools_IndexedMapOfShape edges;
    TopTools_IndexedMapOfShape vertices;
    Topology topology;
};

namespace detail {

TopoDS_Shape emptyCompound();
// The deep copy of a shape (geometry included).
TopoDS_Shape deepCopy(const TopoDS_Shape& shape);
// A compound of the faces of a shape.
TopoDS_Shape facesCompound(const TopoDS_Shape& shape);
// a op b, with split faces of one surface merged again when `mergeFaces`; a
// null shape when the kit fails. Throws what the kit throws: callers guard it.
TopoDS_Shape booleanShape(const Body& a, const Body& b, BooleanType type, bool mergeFaces = true);
Curve wrap(const Handle(Geom_Curve) & curve);
// Adds a shape to the body's top compound (a new compound, so no frozen shape is edited).
void addShape(Body& body, const TopoDS_Shape& shape);

// Runs f; a kit failure is logged and turned into `fallback`. The one place
// where the kit's exceptions, which have no standard base, are caught.
template <class F, class R> auto guarded(std::string_view what, R fallback, F&& f) -> R
{
    routeMessagesToLog();
    try {
        return f();
    } catch (const Standard_Failure& failure) {
        spdlog::debug("Geometry kit failure in {}: {} {}", what, failure.DynamicType()->Name(),
            failure.GetMessageString() ? failure.GetMessageString() : "");
        return fallback;
    }
}

} // namespace detail
} // namespace nkgeo::kit
