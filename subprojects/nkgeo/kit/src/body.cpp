/*
 * Keeps a shape and a tolerance behind each body and supplies the shape helpers that the other
 * operations build on. A new body starts with an empty compound instead of a null shape, and a
 * copy duplicates the geometry, so it shares no curve or surface with its source. Moving hands
 * over the implementation pointer, so a moved-from body must be assigned again before its shape or
 * tolerance is used.
 */
#include "impl.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

namespace nkgeo::kit {

namespace detail {

TopoDS_Shape emptyCompound()
{
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    return compound;
}

TopoDS_Shape deepCopy(const TopoDS_Shape& shape)
{
    // A null input yields an empty compound, which lets the copy constructor treat a null result
    // as a failure.
    if (shape.IsNull()) {
        return emptyCompound();
    }
    return guarded("body copy", TopoDS_Shape {}, [&] {
        BRepBuilderAPI_Copy copy(shape, /*copyGeom*/ true, /*copyMesh*/ false);
        return copy.Shape();
    });
}

TopoDS_Shape facesCompound(const TopoDS_Shape& shape)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        builder.Add(compound, it.Current());
    }
    return compound;
}

void addShape(Body& body, const TopoDS_Shape& shape)
{
    TopoDS_Shape& target = body.impl().shape;
    // Collects into a new compound because shape handles share their contents: adding to the old
    // one would show through every other handle to it. Direct children are carried over in order,
    // so repeated calls do not nest compounds.
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    if (!target.IsNull()) {
        if (target.ShapeType() == TopAbs_COMPOUND) {
            for (TopoDS_Iterator it(target); it.More(); it.Next()) {
                builder.Add(compound, it.Value());
            }
        } else {
            builder.Add(compound, target);
        }
    }
    builder.Add(compound, shape);
    target = compound;
}

} // namespace detail

Body::Body()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->shape = detail::emptyCompound();
}

Body::Body(double tolerance)
    : Body()
{
    // Only the size counts: -0.001 is stored as 0.001.
    m_impl->tolerance = std::abs(tolerance);
}

Body::Body(const Body& other)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->shape = detail::deepCopy(other.m_impl->shape);
    if (m_impl->shape.IsNull()) {
        // A copy the kit refused would silently lose the region: that is a failure of the copy.
        throw std::runtime_error("Geometry kit failed to copy a body");
    }
    m_impl->tolerance = other.m_impl->tolerance;
}

Body& Body::operator=(const Body& other)
{
    // The full copy exists before the move replaces anything, so a copy that throws leaves this
    // body as it was.
    if (this != &other) {
        *this = Body(other);
    }
    return *this;
}

Body::Body(Body&& other) noexcept = default;
Body& Body::operator=(Body&& other) noexcept = default;
Body::~Body() = default;

double Body::tolerance() const
{
    return m_impl->tolerance;
}

void Body::setTolerance(double tolerance)
{
    m_impl->tolerance = std::abs(tolerance);
}

// Stops at the first face that has a surface; a body without faces gives true.
bool hasNoFaceSurface(const Body& body)
{
    return detail::guarded("face surfaces", true, [&] {
        for (TopExp_Explorer it(body.impl().shape, TopAbs_FACE); it.More(); it.Next()) {
            if (!BRep_Tool::Surface(TopoDS::Face(it.Current())).IsNull()) {
                return false;
            }
        }
        return true;
    });
}

std::size_t faceCount(const Body& body)
{
    std::size_t n = 0;
    // The explorer counts uses, so a face shared by two solids counts twice here but once in
    // subShapeCount.
    for (TopExp_Explorer it(body.impl().shape, TopAbs_FACE); it.More(); it.Next()) {
        ++n;
    }
    return n;
}

std::size_t subShapeCount(const Body& body)
{
    // The maps hold each shared edge or vertex once: a box gives 6 + 12 + 8 = 26.
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(body.impl().shape, TopAbs_FACE, faces);
    TopExp::MapShapes(body.impl().shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(body.impl().shape, TopAbs_VERTEX, vertices);
    return static_cast<std::size_t>(faces.Extent() + edges.Extent() + vertices.Extent());
}

} // namespace nkgeo::kit
