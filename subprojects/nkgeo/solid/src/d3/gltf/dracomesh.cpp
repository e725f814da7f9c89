/*
 * Turns a body's triangle mesh into a draco-compressed mesh for glTF, along with the ids, bounds
 * and matrix its accessors need. dracoCompress lets detail::dracoInput build the draco::Mesh and
 * then encodes it. Both derive the quantisation from the same bounding box, which keeps the matrix
 * in step with the stored integers. Within dracoInput, triangle corners become points, points
 * become one packed 64-bit value per attribute, and equal values and then equal points are merged.
 * Numbers are given in order of first appearance throughout, so the output depends on the order of
 * the triangles.
 */
#include "d3/gltf/dracoinput.h"

#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/gltf/dracomesh.h>
#include <nkgeo/d3/polybrep.h>

#include <draco/compression/encode.h>

#include <algorithm>
#include <bit>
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
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // takes this branch; casting it to an integer would be undefined.
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min())
            && r <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return 0;
    }
    return static_cast<std::int32_t>(r);
}

// Must agree with how dracoInput packs the ids: one byte, two bytes, or the bit pattern of a float
// for the remaining kinds.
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

// The numbers are glTF's component type codes, for example 5121 for unsigned byte and 5126 for
// float.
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

// Picks the smallest type by face count: 255 faces give a byte, 256 a short, 65536 a float. A
// 32-bit float holds whole numbers exactly up to 16777216, so ids below that survive the
// conversion.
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

// Per axis, factor takes a length to quantised units, step takes one unit back to a length, and
// lower is the coordinate that becomes 0.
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
        // A mesh that is flat along an axis has range 0. The factor 1 then avoids dividing by
        // zero, and its points, which all lie on the lower bound, become 0.
        if (range != 0.0 && !std::isnan(range) && std::isfinite(range)) {
            // For lower = -5 and range 10 the factor is 6553.5, so the coordinate 0 becomes
            // 32767.5, rounded to 32768. The matrix takes that back to about 0.00008.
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

// Scale on the diagonal and offset in the last column, so that multiplying a quantised position
// gives step * q + lower.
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

// Pass the bounding box of the mesh that was quantised; another box gives a matrix that does not
// undo the stored positions.
Matrix4d dequantizationMatrix(const Box3d& box)
{
    return matrixOf(quantisation(box));
}

namespace detail {

namespace {

// Numbers keys in the order they first come; open addressing over a table of
// at least twice the expected count.
template <class Key> class FirstComeNumbers {
public:
    explicit FirstComeNumbers(std::size_t expected)
    {
        // The size stays a power of two, here and in grow, because m_mask = size - 1 replaces the
        // modulo only then.
        std::size_t size = 16;
        while (size < 2 * expected) {
            size *= 2;
        }
        m_slots.assign(size, none);
        m_mask = size - 1;
    }

    // Returns the number of a known key or gives a new one the next number, which is its index in
    // keys. Collisions move on to the next slot, wrapping at the end. The search ends because at
    // least half of the slots are kept free.
    std::uint32_t number(const Key& key)
    {
        for (std::size_t at = hash(key) & m_mask;; at = (at + 1) & m_mask) {
            const std::uint32_t n = m_slots[at];
            if (n == none) {
                // With 16 slots the ninth key triggers this, as 2 * 9 exceeds 16. Growing moves
                // the entries, so the slot found is no longer valid and the search starts again.
                if (2 * (keys.size() + 1) > m_slots.size()) {
                    grow();
                    return number(key);
                }
                m_slots[at] = static_cast<std::uint32_t>(keys.size());
                keys.push_back(key);
                return m_slots[at];
            }
            if (keys[n] == key) {
                return n;
            }
        }
    }

    // Holds each key at the index that is its number. distinct moves this list out, after which
    // the table must not be used again.
    std::vector<Key> keys;

private:
    // Marks a free slot, so this value can never serve as a number.
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    static std::size_t hash(std::uint64_t key)
    {
        // The mask looks only at the low bits, while packed positions also differ in high ones.
        // The shifts and multiplications carry the high bits down, so such keys do not pile up in
        // the same slots.
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key);
    }
    static std::size_t hash(const std::array<std::uint32_t, 4>& key)
    {
        return hash((static_cast<std::uint64_t>(key[0]) << 32 | key[1])
            ^ hash(static_cast<std::uint64_t>(key[2]) << 32 | key[3]));
    }

    void grow()
    {
        std::vector<std::uint32_t> slots(2 * m_slots.size(), none);
        m_mask = slots.size() - 1;
        // Slots are refilled from keys alone. No comparison is needed because the keys are already
        // distinct, and their numbers do not change.
        for (std::uint32_t n = 0; n < keys.size(); ++n) {
            std::size_t at = hash(keys[n]) & m_mask;
            while (slots[at] != none) {
                at = (at + 1) & m_mask;
            }
            slots[at] = n;
        }
        m_slots = std::move(slots);
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
};

// One attribute's distinct values in the order the points first have them,
// and per point the number of its value.
struct DistinctValues {
    std::vector<std::uint64_t> values;
    std::vector<std::uint32_t> ofPoint;
};

DistinctValues distinct(const std::vector<std::uint64_t>& perPoint)
{
    // Half the point count is only a first guess at the number of distinct values; the table grows
    // when there are more. For the input 7, 9, 7 the values are 7, 9 and the points get 0, 1, 0.
    FirstComeNumbers<std::uint64_t> numbers(perPoint.size() / 2);
    DistinctValues d;
    d.ofPoint.reserve(perPoint.size());
    for (const std::uint64_t v : perPoint) {
        d.ofPoint.push_back(numbers.number(v));
    }
    d.values = std::move(numbers.keys);
    return d;
}

// Values of `components` entries of `type`, stored as the low bytes of each
// 64-bit value.
int addAttribute(draco::Mesh& mesh, draco::GeometryAttribute::Type attribute, std::int8_t components,
    draco::DataType type, const std::vector<std::uint64_t>& values)
{
    draco::GeometryAttribute a;
    const auto width = draco::DataTypeLength(type) * components;
    a.Init(attribute, nullptr, components, type, false, width, 0);
    // The attribute starts with an identity mapping, point i to value i, and has room for the
    // distinct values only. dracoInput replaces the mapping where points share values.
    const int id = mesh.AddAttribute(a, true, static_cast<std::uint32_t>(values.size()));
    draco::PointAttribute& added = *mesh.attribute(id);
    for (std::uint32_t i = 0; i < values.size(); ++i) {
        std::array<std::uint8_t, 8> bytes {};
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            // The lowest byte goes first, so the packers must place the first component in the
            // lowest bits. The widest value in use, three 16-bit coordinates, takes 6 of the 8
            // bytes.
            bytes[b] = static_cast<std::uint8_t>(values[i] >> (8 * b));
        }
        added.SetAttributeValue(draco::AttributeValueIndex(i), bytes.data());
    }
    return id;
}

std::uint64_t packed(const std::array<std::uint8_t, 3>& v)
{
    return static_cast<std::uint64_t>(v[0]) | static_cast<std::uint64_t>(v[1]) << 8
        | static_cast<std::uint64_t>(v[2]) << 16;
}

} // namespace

DracoInput dracoInput(const Brep& body)
{
    const PolyBrep& mesh = polyBrep(body);
    const Quantisation quant = quantisation(mesh.boundingBox);
    const auto& factor = quant.factor;
    const auto& lower = quant.lower;
    const auto triangleCount = static_cast<std::uint32_t>(mesh.polyTriangles.size());

    // The corners' points: per vertex a chain of its (normal, face) uses.
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    // One distinct corner of a vertex. Its index in uses is the point number, and next links to
    // another use of the same vertex, with none ending the chain.
    struct Use {
        std::uint32_t normal;
        std::uint32_t face;
        std::uint32_t next;
    };
    std::vector<std::uint32_t> first(mesh.polyVertices.size(), none);
    std::vector<Use> uses;
    uses.reserve(mesh.polyVertices.size() + mesh.polyVertices.size() / 4);
    // Per point its vertex; per corner its point.
    std::vector<std::uint32_t> pointVertex;
    pointVertex.reserve(uses.capacity());
    std::vector<std::uint32_t> corners(3 * static_cast<std::size_t>(triangleCount));
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const PolyTriangle& triangle = mesh.polyTriangles[t];
        const std::uint32_t face = mesh.polyTriangleDescriptorToFaceDescriptor[t].value();
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::uint32_t vertex = triangle.polyVertexDescriptorTriangle[corner].value();
            const std::uint32_t normal = triangle.polyNormalDescriptorTriangle[corner].value();
            std::uint32_t point = first[vertex];
            // Corners share a point only if vertex, normal and face all agree. Two triangles of
            // one face with the same normal at a vertex share one there, while a triangle of a
            // neighbouring face gets its own.
            while (point != none && (uses[point].normal != normal || uses[point].face != face)) {
                point = uses[point].next;
            }
            if (point == none) {
                point = static_cast<std::uint32_t>(uses.size());
                // The new use becomes the head of its vertex's chain. pointVertex has to grow in
                // the same step, since both lists are indexed by point number.
                uses.push_back({ normal, face, first[vertex] });
                first[vertex] = point;
                pointVertex.push_back(vertex);
            }
            corners[3 * static_cast<std::size_t>(t) + corner] = point;
        }
    }
    const auto pointCount = static_cast<std::uint32_t>(uses.size());

    DracoInput input;
    input.cornerPoints = pointCount;
    input.faceDescriptorKind = faceDescriptorKind(body.faceCount());
    // Each point's quantised values, as the bytes draco stores.
    std::vector<std::uint64_t> positions, normals, colors, faces;
    positions.reserve(pointCount);
    normals.reserve(pointCount);
    colors.reserve(pointCount);
    faces.reserve(pointCount);
    for (std::uint32_t point = 0; point < pointCount; ++point) {
        const Point3d& p = mesh.polyVertices[pointVertex[point]].point;
        const Vector3d& n = mesh.polyNormals[uses[point].normal].normal;
        std::uint64_t position = 0;
        std::array<std::uint8_t, 3> normal {};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // Positions in the mesh's own box give 0 to 65535, so the cut to 16 bits loses
            // nothing.
            const auto q = static_cast<std::uint16_t>(rounded((p[axis] - lower[axis]) * factor[axis]));
            // Each axis takes 16 bits: x lowest, then y, then z.
            position |= static_cast<std::uint64_t>(q) << (16 * axis);
            input.minPosition[axis] = std::min(input.minPosition[axis], q);
            input.maxPosition[axis] = std::max(input.maxPosition[axis], q);
            // Going through int8_t keeps the two's complement pattern: a component of -1 becomes
            // -127 and is stored as byte 129, which draco reads back as DT_INT8.
            normal[axis] = static_cast<std::uint8_t>(static_cast<std::int8_t>(rounded(n[axis] * 127.0)));
        }
        positions.push_back(position);
        normals.push_back(packed(normal));

        const std::uint32_t f = uses[point].face;
        const Vector3d c = body.faceColor(FaceDescriptor(f));
        // Colour components from 0 to 1 are scaled to a byte each, so 0.5 gives 127.5 and is
        // rounded to 128.
        colors.push_back(packed({ static_cast<std::uint8_t>(rounded(c[0] * 255.0)),
            static_cast<std::uint8_t>(rounded(c[1] * 255.0)), static_cast<std::uint8_t>(rounded(c[2] * 255.0)) }));
        input.maxFace = std::max(input.maxFace, f);
        if (input.faceDescriptorKind == AccessorKind::ScalarUnsignedByte) {
            faces.push_back(static_cast<std::uint8_t>(f));
        } else if (input.faceDescriptorKind == AccessorKind::ScalarUnsignedShort) {
            faces.push_back(static_cast<std::uint16_t>(f));
        } else {
            // The float's bits are stored, not its value cut to an integer, because addAttribute
            // copies raw bytes.
            faces.push_back(std::bit_cast<std::uint32_t>(static_cast<float>(f)));
        }
    }

    // What draco's soup builder does when it finishes, here over the points
    // instead of the corners: each attribute keeps its distinct values (in
    // the order the points first have them), then points of the same values
    // are one. A mapping stays the identity while nothing merged into it.
    const std::array<DistinctValues, 4> kept { distinct(positions), distinct(normals), distinct(colors),
        distinct(faces) };
    FirstComeNumbers<std::array<std::uint32_t, 4>> points(pointCount);
    std::vector<std::uint32_t> merged(pointCount);
    std::vector<std::uint32_t> firstOfMerged;
    for (std::uint32_t point = 0; point < pointCount; ++point) {
        const std::size_t before = points.keys.size();
        // Points are compared by their four value numbers instead of the values themselves, which
        // is equivalent because each number stands for one distinct value. Different vertices can
        // meet here when they round to the same position and their other values agree.
        merged[point] = points.number(
            { kept[0].ofPoint[point], kept[1].ofPoint[point], kept[2].ofPoint[point], kept[3].ofPoint[point] });
        // The key list grows only when the combination is new. Recording the point at that moment
        // makes the index in firstOfMerged equal to the merged number, which the mappings below
        // depend on.
        if (points.keys.size() > before) {
            firstOfMerged.push_back(point);
        }
    }
    // The soup builder's mapping is the identity only where it merged nothing
    // of the corners, one point each.
    const std::size_t cornerCount = corners.size();
    const bool cornersMerged = firstOfMerged.size() < cornerCount;

    auto out = std::make_unique<draco::Mesh>();
    out->SetNumFaces(triangleCount);
    input.positionId = addAttribute(*out, draco::GeometryAttribute::POSITION, 3, draco::DT_UINT16, kept[0].values);
    input.normalId = addAttribute(*out, draco::GeometryAttribute::NORMAL, 3, draco::DT_INT8, kept[1].values);
    input.colorId = addAttribute(*out, draco::GeometryAttribute::COLOR, 3, draco::DT_UINT8, kept[2].values);
    input.faceDescriptorId = addAttribute(
        *out, draco::GeometryAttribute::GENERIC, 1, faceDescriptorType(input.faceDescriptorKind), kept[3].values);
    const std::array<int, 4> ids { input.positionId, input.normalId, input.colorId, input.faceDescriptorId };
    for (std::size_t a = 0; a < ids.size(); ++a) {
        draco::PointAttribute& attribute = *out->attribute(ids[a]);
        // Where neither condition holds, each corner has its own value, in order, and the identity
        // mapping set by addAttribute is already right.
        if (cornersMerged || kept[a].values.size() < cornerCount) {
            attribute.SetExplicitMapping(firstOfMerged.size());
            // Points merged into one share all four value numbers, so the first of them can stand
            // for the group.
            for (std::uint32_t p = 0; p < firstOfMerged.size(); ++p) {
                attribute.SetPointMapEntry(
                    draco::PointIndex(p), draco::AttributeValueIndex(kept[a].ofPoint[firstOfMerged[p]]));
            }
        }
    }
    // The count is that of the merged points, and the faces below index into the same range.
    out->set_num_points(static_cast<std::uint32_t>(firstOfMerged.size()));
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        const auto at = [&](std::size_t corner) {
            // Two steps lead from a corner to its final point: corners gives the point before
            // merging, merged the number after it.
            return draco::PointIndex(merged[corners[3 * static_cast<std::size_t>(t) + corner]]);
        };
        out->SetFace(draco::FaceIndex(t), { at(0), at(1), at(2) });
    }
    // Colour and face descriptor are the face's.
    if (triangleCount > 0) {
        out->SetAttributeElementType(input.positionId, draco::MESH_CORNER_ATTRIBUTE);
        out->SetAttributeElementType(input.normalId, draco::MESH_CORNER_ATTRIBUTE);
        out->SetAttributeElementType(input.colorId, draco::MESH_FACE_ATTRIBUTE);
        out->SetAttributeElementType(input.faceDescriptorId, draco::MESH_FACE_ATTRIBUTE);
    }
    input.mesh = std::move(out);
    return input;
}

} // namespace detail

// An empty result means that draco could not encode the mesh; no error is thrown, so the caller
// has to check for it.
DracoMesh dracoCompress(const Brep& body)
{
    const PolyBrep& mesh = polyBrep(body);
    const Quantisation quant = quantisation(mesh.boundingBox);
    const auto triangleCount = static_cast<std::uint32_t>(mesh.polyTriangles.size());
    const detail::DracoInput input = detail::dracoInput(body);
    const std::unique_ptr<draco::Mesh>& finished = input.mesh;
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
    // The position bounds are those of the quantised integers, not of the original coordinates;
    // result.dequantization relates the two.
    result.attributes[positionSlot]
        = { input.positionId, AccessorKind::Vec3UnsignedShort, { input.minPosition }, { input.maxPosition }, false };
    // The bounds are the full range of the encoding, since a unit normal scaled by 127 stays
    // within -127 to 127. They are not measured from the mesh, and the colour bounds are not
    // either.
    result.attributes[normalSlot] = { input.normalId, AccessorKind::Vec3Byte,
        { std::array<std::int8_t, 3> { -127, -127, -127 } }, { std::array<std::int8_t, 3> { 127, 127, 127 } }, true };
    result.attributes[colorSlot] = { input.colorId, AccessorKind::Vec3UnsignedByte,
        { std::array<std::uint8_t, 3> { 0, 0, 0 } }, { std::array<std::uint8_t, 3> { 255, 255, 255 } }, true };
    // The upper bound is the largest face number that a triangle uses, which can be below the face
    // count minus one when a face has no triangles.
    result.attributes[faceDescriptorSlot]
        = { input.faceDescriptorId, input.faceDescriptorKind, { std::uint32_t { 0 } }, { input.maxFace }, false };
    // Copied out because the encoder's buffer ends with this function.
    result.bytes.assign(buffer.data(), buffer.data() + buffer.size());
    return result;
}

} // namespace nkgeo::d3::gltf
