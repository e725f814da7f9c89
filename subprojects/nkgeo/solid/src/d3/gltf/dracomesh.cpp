#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/gltf/dracomesh.h>
#include <nkgeo/d3/polybrep.h>

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d3::gltf {

namespace {

// The double closest to 1/65535.
constexpr double inverse65535 = 1.5259021896696422e-05;

// Rounded half away from zero, then cut to 32 bits; values beyond that range
// (which a mesh inside its own box never has) become 0.
std::int32_t rounded(double value)
{
    const double r = std::round(value);
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min())
            && r <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return 0;
    }
    return static_cast<std::int32_t>(r);
}

draco::DataType faceDescriptorType(AccessorKind kind)
{
    switch (kind) {
    case AccessorKind::ScalarUnsignedByte:
        return draco::DT_UINT8;
    case AccessorKind::ScalarUnsignedShort:
        return draco::DT_UINT16;
    default:
        return draco::DT_FLOAT32;
    }
}

} // namespace

const char* accessorType(AccessorKind kind)
{
    switch (kind) {
    case AccessorKind::ScalarUnsignedByte:
    case AccessorKind::ScalarUnsignedShort:
    case AccessorKind::ScalarUnsignedInt:
    case AccessorKind::ScalarFloat:
        return "SCALAR";
    default:
        return "VEC3";
    }
}

int componentType(AccessorKind kind)
{
    switch (kind) {
    case AccessorKind::Vec3UnsignedByte:
    case AccessorKind::ScalarUnsignedByte:
        return 5121;
    case AccessorKind::Vec3Byte:
        return 5120;
    case AccessorKind::Vec3UnsignedShort:
    case AccessorKind::ScalarUnsignedShort:
        return 5123;
    case AccessorKind::ScalarUnsignedInt:
        return 5125;
    default:
        return 5126;
    }
}

AccessorKind faceDescriptorKind(std::uint32_t faceCount)
{
    if (faceCount < 256) {
        return AccessorKind::ScalarUnsignedByte;
    }
    if (faceCount < 65536) {
        return AccessorKind::ScalarUnsignedShort;
    }
    return AccessorKind::ScalarFloat;
}

namespace {

struct Quantisation {
    std::array<double, 3> factor {};
    std::array<double, 3> step {};
    std::array<double, 3> lower {};
};

// An empty box (a mesh without points) quantises around the origin.
Quantisation quantisation(const Box3d& box)
{
    Quantisation q;
    const bool empty = isEmpty(box);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        q.lower[axis] = empty ? 0.0 : box.lower[axis];
        const double range = empty ? 0.0 : box.upper[axis] - box.lower[axis];
        if (range != 0.0 && !std::isnan(range) && std::isfinite(range)) {
            q.factor[axis] = 65535.0 / range;
            q.step[axis] = range * inverse65535;
        } else {
            q.factor[axis] = 1.0;
            q.step[axis] = 1.0;
        }
        if (!std::isfinite(q.lower[axis])) {
            q.lower[axis] = 0.0;
        }
    }
    return q;
}

Matrix4d matrixOf(const Quantisation& q)
{
    Matrix4d m = Matrix4d::identity();
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m(axis, axis) = q.step[axis];
        m(axis, 3) = q.lower[axis];
    }
    return m;
}

} // namespace

Matrix4d dequantizationMatrix(const Box3d& box)
{
    return matrixOf(quantisation(box));
}

DracoMesh dracoCompress(const Brep& body)
{
    const PolyBrep& mesh = polyBrep(body);
    const Quantisation quant = quantisation(mesh.boundingBox);
    const auto& factor = quant.factor;
    const auto& lower = quant.lower;

    const auto triangleCount = static_cast<std::uint32_t>(mesh.polyTriangles.size());
    const AccessorKind fdKind = faceDescriptorKind(body.faceCount());
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(static_cast<int>(triangleCount));
    const int positionId = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_UINT16);
    const int normalId = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_INT8);
    const int colorId = builder.AddAttribute(draco::GeometryAttribute::COLOR, 3, draco::DT_UINT8);
    const int fdId = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, faceDescriptorType(fdKind));

    std::array<std::uint16_t, 3> minPosition { 65535, 65535, 65535 };
    std::array<std::uint16_t, 3> maxPosition { 0, 0, 0 };
    std::uint32_t maxFace = 0;
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const PolyTriangle& triangle = mesh.polyTriangles[t];
        const draco::FaceIndex face(t);
        std::array<std::array<std::uint16_t, 3>, 3> positions {};
        std::array<std::array<std::int8_t, 3>, 3> normals {};
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const Point3d& p = mesh.polyVertices[triangle.polyVertexDescriptorTriangle[corner].value()].point;
            const Vector3d& n = mesh.polyNormals[triangle.polyNormalDescriptorTriangle[corner].value()].normal;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                const auto q = static_cast<std::uint16_t>(rounded((p[axis] - lower[axis]) * factor[axis]));
                positions[corner][axis] = q;
                minPosition[axis] = std::min(minPosition[axis], q);
                maxPosition[axis] = std::max(maxPosition[axis], q);
                normals[corner][axis] = static_cast<std::int8_t>(rounded(n[axis] * 127.0));
            }
        }
        builder.SetAttributeValuesForFace(
            positionId, face, positions[0].data(), positions[1].data(), positions[2].data());
        builder.SetAttributeValuesForFace(normalId, face, normals[0].data(), normals[1].data(), normals[2].data());

        const FaceDescriptor f = mesh.polyTriangleDescriptorToFaceDescriptor[t];
        const Vector3d c = body.faceColor(f);
        const std::array<std::uint8_t, 3> color { static_cast<std::uint8_t>(rounded(c[0] * 255.0)),
            static_cast<std::uint8_t>(rounded(c[1] * 255.0)), static_cast<std::uint8_t>(rounded(c[2] * 255.0)) };
        builder.SetPerFaceAttributeValueForFace(colorId, face, color.data());
        maxFace = std::max(maxFace, f.value());
        if (fdKind == AccessorKind::ScalarUnsignedByte) {
            const auto v = static_cast<std::uint8_t>(f.value());
            builder.SetPerFaceAttributeValueForFace(fdId, face, &v);
        } else if (fdKind == AccessorKind::ScalarUnsignedShort) {
            const auto v = static_cast<std::uint16_t>(f.value());
            builder.SetPerFaceAttributeValueForFace(fdId, face, &v);
        } else {
            const auto v = static_cast<float>(f.value());
            builder.SetPerFaceAttributeValueForFace(fdId, face, &v);
        }
    }
    const std::unique_ptr<draco::Mesh> finished = builder.Finalize();
    if (!finished) {
        return {};
    }
    draco::Encoder encoder;
    // Only counts what was encoded; the encoding itself is unchanged.
    encoder.SetTrackEncodedProperties(true);
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(*finished, &buffer).ok()) {
        return {};
    }

    DracoMesh result;
    // The decoder's point count, which the accessors must state: the encoder
    // splits points where the mesh is not manifold, so it can exceed the
    // finalised mesh's.
    result.numPoints = static_cast<std::uint32_t>(
        encoder.num_encoded_points() > 0 ? encoder.num_encoded_points() : finished->num_points());
    result.numFaces = triangleCount;
    result.dequantization = matrixOf(quant);
    result.attributes[positionSlot]
        = { positionId, AccessorKind::Vec3UnsignedShort, { minPosition }, { maxPosition }, false };
    result.attributes[normalSlot] = { normalId, AccessorKind::Vec3Byte,
        { std::array<std::int8_t, 3> { -127, -127, -127 } }, { std::array<std::int8_t, 3> { 127, 127, 127 } }, true };
    result.attributes[colorSlot] = { colorId, AccessorKind::Vec3UnsignedByte,
        { std::array<std::uint8_t, 3> { 0, 0, 0 } }, { std::array<std::uint8_t, 3> { 255, 255, 255 } }, true };
    result.attributes[faceDescriptorSlot] = { fdId, fdKind, { std::uint32_t { 0 } }, { maxFace }, false };
    result.bytes.assign(buffer.data(), buffer.data() + buffer.size());
    return result;
}

} // namespace nkgeo::d3::gltf
