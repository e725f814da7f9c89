#pragma once
// The triangle mesh of one body: vertices, corner normals, triangles with their
// faces, the triangles of every face and the vertex chain along every edge.
// Built once (tessellation or load), then only read, from any number of threads.

#include <nkcore/classversions.h>
#include <nkcore/nkexception.h>
#include <nkcore/nkstd/vector.h>
#include <nkcore/nkstrongtype.h>
#include <nkgeo/box.h>
#include <nkgeo/coordinatesystem.h>
#include <nkgeo/d3/descriptors.h>
#include <nkgeo/point.h>
#include <nkgeo/stored/sequence.h>
#include <nkgeo/stored/values.h>
#include <nkgeo/vector.h>

#include <cereal/cereal.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/memory.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace nkgeo::d3 {

struct PolyVertexDescriptorTag { };
struct PolyNormalDescriptorTag { };
struct PolyTriangleDescriptorTag { };
using PolyVertexDescriptor = NKStrongTypeBaseMinimal<unsigned int, PolyVertexDescriptorTag>;
using PolyNormalDescriptor = NKStrongTypeBaseMinimal<unsigned int, PolyNormalDescriptorTag>;
using PolyTriangleDescriptor = NKStrongTypeBaseMinimal<unsigned int, PolyTriangleDescriptorTag>;

struct PolyVertex {
    Point3d point;
    friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

struct PolyNormal {
    Vector3d normal;
    friend bool operator==(const PolyNormal&, const PolyNormal&) = default;
};

struct PolyTriangle {
    std::array<PolyVertexDescriptor, 3> polyVertexDescriptorTriangle {};
    std::array<PolyNormalDescriptor, 3> polyNormalDescriptorTriangle {};
    friend bool operator==(const PolyTriangle&, const PolyTriangle&) = default;
};

struct PolyEdge {
    nkstd::vector<PolyVertexDescriptor> polyVertexDescriptors;
    friend bool operator==(const PolyEdge&, const PolyEdge&) = default;
};

class PolyBrep {
public:
    nkstd::vector<PolyVertex> polyVertices;
    nkstd::vector<PolyNormal> polyNormals;
    nkstd::vector<PolyTriangle> polyTriangles;
    // One chain per edge of the body, at the edge's index.
    nkstd::vector<PolyEdge> polyEdges;
    nkstd::vector<FaceDescriptor> polyTriangleDescriptorToFaceDescriptor;
    // Derived from the list above by buildFaceTriangleIndex.
    nkstd::vector<nkstd::vector<PolyTriangleDescriptor>> faceDescriptorToPolyTriangleDescriptors;
    Box3d boundingBox;

    // Precondition: every face of a triangle is below faceCount.
    void buildFaceTriangleIndex(std::uint32_t faceCount);
    void updateBoundingBox();
    // Drops vertices and normals that no triangle or chain uses and renumbers.
    void removeUnusedElements();

    double triangleArea(PolyTriangleDescriptor t) const;
    // Signed: positive for a closed mesh whose triangles run counter-clockwise seen from outside.
    double volume() const;
    // Boxes of the mapped points origin + x * r0 + y * r1 + z * r2.
    Box3d edgeBox(std::uint32_t edge, const CoordinateSystem3d& cs) const;
    Box3d triangleBox(PolyTriangleDescriptor t, const CoordinateSystem3d& cs) const;
    Box3d faceTriangleBox(FaceDescriptor f, const CoordinateSystem3d& cs) const;
    Box3d faceBox(FaceDescriptor f, const CoordinateSystem3d& cs) const { return faceTriangleBox(f, cs); }
    // The triangles of a face; empty for a face beyond the stored lists.
    const nkstd::vector<PolyTriangleDescriptor>& faceTriangles(FaceDescriptor f) const;

    // Throws NKCerealException when an id reaches beyond the list it indexes.
    void checkIds() const;

    friend bool operator==(const PolyBrep&, const PolyBrep&) = default;
};

class Brep;

// The newest stored form; older ones are read.
inline constexpr std::uint32_t polyBrepVersion = 3;
// Faces a mesh of the oldest forms may name, which carry no face lists.
inline constexpr std::uint32_t maxStoredFaceCount = 1u << 24;

template <class Archive> void serialize(Archive& ar, PolyVertex& v, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("point", v.point));
}

template <class Archive> void serialize(Archive& ar, PolyNormal& n, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("normal", n.normal));
}

template <class Archive> void save(Archive& ar, const PolyTriangle& t, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("polyVertexDescriptorTriangle", t.polyVertexDescriptorTriangle),
        cereal::make_nvp("polyNormalDescriptorTriangle", t.polyNormalDescriptorTriangle));
}

template <class Archive> void load(Archive& ar, PolyTriangle& t, const std::uint32_t version)
{
    nkcore::refuseNewerClassVersion("nkgeo::d3::PolyTriangle", version);
    ar(cereal::make_nvp("polyVertexDescriptorTriangle", t.polyVertexDescriptorTriangle));
    if (version >= 1) {
        ar(cereal::make_nvp("polyNormalDescriptorTriangle", t.polyNormalDescriptorTriangle));
    } else {
        t.polyNormalDescriptorTriangle = {};
    }
}

namespace detail {

// A list whose storage grows with the items actually read, so a damaged count
// cannot claim more memory than the archive holds.
template <class T> struct StoredList;
template <class T> StoredList<T> storedList(nkstd::vector<T>& items);

template <class T> struct IsList : std::false_type {
};
template <class T> struct IsList<nkstd::vector<T>> : std::true_type {
};

template <class T> struct StoredList {
    nkstd::vector<T>& items;

    template <class Archive> static void item(Archive& ar, T& value)
    {
        if constexpr (IsList<T>::value) {
            ar(storedList(value));
        } else {
            ar(value);
        }
    }

    template <class Archive> void save(Archive& ar) const
    {
        stored::saveCount(ar, items.size());
        for (T& value : items) {
            item(ar, value);
        }
    }

    template <class Archive> void load(Archive& ar)
    {
        const auto count = stored::loadCount(ar);
        items.clear();
        stored::loadEach(items, count, [&] {
            items.emplace_back();
            item(ar, items.back());
        });
    }
};

template <class T> StoredList<T> storedList(nkstd::vector<T>& items)
{
    return { items };
}
// Saving only reads the list.
template <class T> StoredList<T> storedList(const nkstd::vector<T>& items)
{
    return { const_cast<nkstd::vector<T>&>(items) };
}

} // namespace detail

template <class Archive> void save(Archive& ar, const PolyEdge& e, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("polyVertexDescriptors", detail::storedList(e.polyVertexDescriptors)));
}

template <class Archive> void load(Archive& ar, PolyEdge& e, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("polyVertexDescriptors", detail::storedList(e.polyVertexDescriptors)));
}

template <class Archive> void save(Archive& ar, const PolyBrep& mesh, const std::uint32_t /*version*/)
{
    ar(cereal::make_nvp("polyVertices", detail::storedList(mesh.polyVertices)),
        cereal::make_nvp("polyTriangles", detail::storedList(mesh.polyTriangles)),
        cereal::make_nvp("polyEdges", detail::storedList(mesh.polyEdges)),
        cereal::make_nvp(
            "polyTriangleDescriptorToFaceDescriptor", detail::storedList(mesh.polyTriangleDescriptorToFaceDescriptor)),
        cereal::make_nvp("boundingBox", mesh.boundingBox),
        cereal::make_nvp("polyNormals", detail::storedList(mesh.polyNormals)),
        cereal::make_nvp("faceDescriptorToPolyTriangleDescriptors",
            detail::storedList(mesh.faceDescriptorToPolyTriangleDescriptors)));
}

// Throws NKCerealException for a version newer than the newest known and for
// ids that reach beyond the lists they index.
template <class Archive> void load(Archive& ar, PolyBrep& mesh, const std::uint32_t version)
{
    if (version > polyBrepVersion) {
        nkcore::throwNewerClassVersion("nkgeo::d3::PolyBrep", version, polyBrepVersion);
    }
    if (version <= 2) {
        // The owning body was once stored with its mesh; the mesh keeps no reference to it.
        std::shared_ptr<Brep> parentBrep;
        ar(cereal::make_nvp("parentBrep", parentBrep));
    }
    ar(cereal::make_nvp("polyVertices", detail::storedList(mesh.polyVertices)),
        cereal::make_nvp("polyTriangles", detail::storedList(mesh.polyTriangles)),
        cereal::make_nvp("polyEdges", detail::storedList(mesh.polyEdges)),
        cereal::make_nvp(
            "polyTriangleDescriptorToFaceDescriptor", detail::storedList(mesh.polyTriangleDescriptorToFaceDescriptor)),
        cereal::make_nvp("boundingBox", mesh.boundingBox));
    if (version >= 1) {
        ar(cereal::make_nvp("polyNormals", detail::storedList(mesh.polyNormals)));
    } else {
        mesh.polyNormals = { PolyNormal { Vector3d { 1.0, 0.0, 0.0 } } };
    }
    if (version >= 2) {
        ar(cereal::make_nvp("faceDescriptorToPolyTriangleDescriptors",
            detail::storedList(mesh.faceDescriptorToPolyTriangleDescriptors)));
    } else {
        std::uint32_t faceCount = 0;
        for (const FaceDescriptor f : mesh.polyTriangleDescriptorToFaceDescriptor) {
            if (f.value() >= maxStoredFaceCount) {
                throw NKCerealException("mesh face out of range");
            }
            faceCount = std::max(faceCount, f.value() + 1);
        }
        mesh.buildFaceTriangleIndex(faceCount);
    }
    mesh.checkIds();
}

} // namespace nkgeo::d3

CEREAL_CLASS_VERSION(nkgeo::d3::PolyBrep, 3)
CEREAL_CLASS_VERSION(nkgeo::d3::PolyTriangle, 1)
