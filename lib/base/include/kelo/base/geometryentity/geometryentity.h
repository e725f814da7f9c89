#pragma once
// One face or edge of one body in an assembly tree: the child indices down to
// the sub-assembly that holds the body, and the descriptor in that body.

#include <nkgeo/d3/assemblypath.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/descriptors.h>

#include <variant>

namespace kelo {

struct GeometryEntity {
    using Descriptor = std::variant<nkgeo::d3::EdgeDescriptor, nkgeo::d3::FaceDescriptor>;

    nkgeo::d3::AssemblyPath assemblyPath;
    Descriptor descriptor;

    friend bool operator==(const GeometryEntity&, const GeometryEntity&) = default;
};

} // namespace kelo
