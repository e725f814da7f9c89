/*
 * Encodes bodies as glTF meshes: a Draco-compressed triangle primitive and an uncompressed line
 * list for the edges, both in the same quantised coordinates. writeMeshes takes the bodies in
 * turn; the primitive builders append bytes to the shared binary section and describe them through
 * SectionWriter, whose returned indices link primitive, accessor and buffer view. Each block of
 * bytes starts at a multiple of 4 and leaves the section at one, and later blocks rely on that.
 * The matrix that undoes the quantisation is handed back with the mesh index, because the node has
 * to apply it.
 */
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/gltf/meshsection.h>
#include <nkgeo/d3/polybrep.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nkgeo::d3::gltf {

namespace {

nlohmann::json boundJson(const AccessorBound& bound)
{
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::uint32_t>) {
                return nlohmann::json::array({ v });
            } else {
                nlohmann::json array = nlohmann::json::array();
                for (const auto c : v) {
                    array.push_back(static_cast<int>(c));
                }
                return array;
            }
        },
        bound.value);
}

// Rounds up to a multiple of 4: 5 gives 8, while 8 and 0 stay.
std::size_t padded(std::size_t length)
{
    return (length + 3) / 4 * 4;
}

// Rounds and keeps the low 16 bits, so 65535.4 gives 65535, 65536 wraps to 0 and -1 to 65535.
std::uint16_t lowBits16(double value)
{
    const double r = std::round(value);
    // Converting a double outside the int32 range is undefined in C++, hence the test first; it is
    // written negated so that NaN fails it too and yields 0.
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min())
            && r <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
        return 0;
    }
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(r));
}

void appendLittleEndian(std::vector<std::uint8_t>& bin, std::uint32_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) {
        bin.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Collects the JSON arrays itself but writes bytes straight into the section it refers to, which
// must outlive it. An index returned by an add method is a position in its array, so entries may
// not be removed or reordered afterwards.
class SectionWriter {
public:
    explicit SectionWriter(MeshSection& section)
        : m_section(section)
    {
    }

    nlohmann::json accessors = nlohmann::json::array();
    nlohmann::json bufferViews = nlohmann::json::array();
    nlohmann::json meshes = nlohmann::json::array();

    std::size_t addView(std::size_t offset, std::size_t length, std::uint32_t stride = 0)
    {
        nlohmann::json view = { { "buffer", 0 }, { "byteOffset", offset }, { "byteLength", length } };
        if (stride != 0) {
            view["byteStride"] = stride;
        }
        bufferViews.push_back(std::move(view));
        return bufferViews.size() - 1;
    }

    std::size_t addAccessor(nlohmann::json json)
    {
        accessors.push_back(std::move(json));
        return accessors.size() - 1;
    }

    // Appends the indices in the narrowest width of their largest value; returns the accessor.
    std::size_t writeIndices(const std::vector<std::uint32_t>& indices, std::uint32_t largest)
    {
        std::size_t width = 4;
        int component = 5125;
        // glTF reserves the highest value of an index type, so 254 is the last that fits one byte
        // and 255 already takes two.
        if (largest <= 254) {
            width = 1;
            component = 5121;
        } else if (largest <= 65534) {
            width = 2;
            component = 5123;
        }
        auto& bin = m_section.bin;
        const std::size_t offset = bin.size();
        const std::size_t length = indices.size() * width;
        bin.reserve(offset + padded(length));
        for (const std::uint32_t index : indices) {
            appendLittleEndian(bin, index, width);
        }
        bin.resize(offset + padded(length), 0);
        // The view counts the indices without the padding: three one-byte indices occupy 4 bytes
        // but give a length of 3.
        const std::size_t view = addView(offset, length);
        return addAccessor({ { "bufferView", view }, { "componentType", component }, { "count", indices.size() },
            { "type", "SCALAR" }, { "min", { 0 } }, { "max", { largest } } });
    }

    std::vector<std::uint8_t>& bin() { return m_section.bin; }

private:
    MeshSection& m_section;
};

// The draco-compressed triangles; null when the body has none that draco could encode.
nlohmann::json trianglePrimitive(SectionWriter& out, const DracoMesh& rec, std::int32_t material)
{
    if (rec.numFaces == 0 || rec.numPoints == 0 || rec.bytes.empty()) {
        return nullptr;
    }
    AccessorKind indexKind = AccessorKind::ScalarUnsignedInt;
    // The largest index is numPoints - 1, so 255 points still fit in bytes, the same limit as in
    // writeIndices.
    if (rec.numPoints <= 255) {
        indexKind = AccessorKind::ScalarUnsignedByte;
    } else if (rec.numPoints <= 65535) {
        indexKind = AccessorKind::ScalarUnsignedShort;
    }
    // The accessors added here name no buffer view: their data comes out of the Draco stream, and
    // they state the type, count and bounds of the decoded result.
    const std::size_t indices = out.addAccessor(
        accessor(indexKind, 3 * rec.numFaces, { std::uint32_t { 0 } }, { std::uint32_t { rec.numPoints - 1 } }, false));
    std::array<std::size_t, 4> ids {};
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const DracoAttribute& a = rec.attributes[slot];
        ids[slot] = out.addAccessor(accessor(a.kind, rec.numPoints, a.min, a.max, a.normalized));
    }
    auto& bin = out.bin();
    const std::size_t offset = bin.size();
    bin.reserve(offset + padded(rec.bytes.size()));
    bin.insert(bin.end(), rec.bytes.begin(), rec.bytes.end());
    bin.resize(offset + padded(rec.bytes.size()), 0);
    const std::size_t view = out.addView(offset, rec.bytes.size());

    const auto& a = rec.attributes;
    nlohmann::json primitive = nlohmann::json::object();
    // Inside the extension the attributes are named by the Draco stream's own ids, while the
    // primitive's attributes below use accessor indices. The two must not be mixed.
    primitive["extensions"]["KHR_draco_mesh_compression"] = { { "bufferView", view },
        { "attributes",
            { { "POSITION", a[positionSlot].id }, { "NORMAL", a[normalSlot].id }, { "COLOR_0", a[colorSlot].id },
                { "_FACEDESCRIPTOR", a[faceDescriptorSlot].id } } } };
    primitive["material"] = material;
    primitive["indices"] = indices;
    primitive["attributes"] = { { "POSITION", ids[positionSlot] }, { "NORMAL", ids[normalSlot] },
        { "COLOR_0", ids[colorSlot] }, { "_FACEDESCRIPTOR", ids[faceDescriptorSlot] } };
    return primitive;
}

// The edges as one line list over quantised vertices; null when the body has no edge segment.
nlohmann::json linePrimitive(SectionWriter& out, const Brep& body, const PolyBrep& mesh, const Matrix4d& dequantization)
{
    std::vector<std::uint32_t> sizes(body.edgeCount(), 0);
    std::size_t pointCount = 0;
    std::vector<std::uint32_t> indices;
    for (std::size_t e = 0; e < mesh.polyEdges.size(); ++e) {
        const auto n = mesh.polyEdges[e].polyVertexDescriptors.size();
        // A polyline of n points has n - 1 segments and thus 2 * (n - 1) indices: 5 points give 8.
        // Without the test on n, the unsigned n - 1 would wrap around for an edge without points.
        if (n >= 1 && e < sizes.size()) {
            sizes[e] = static_cast<std::uint32_t>(2 * (n - 1));
        }
        for (std::size_t k = 1; k < n; ++k) {
            indices.push_back(static_cast<std::uint32_t>(pointCount + k - 1));
            indices.push_back(static_cast<std::uint32_t>(pointCount + k));
        }
        // Edges do not share vertices: after an edge of 3 points with indices 0 1 1 2, the next
        // one starts at 3. Edges of a single point still count here, because the loop below writes
        // their vertex too.
        pointCount += n;
    }
    if (indices.empty()) {
        return nullptr;
    }

    // The node's matrix turns stored numbers back into body coordinates, so its inverse gives the
    // numbers to store.
    const Matrix4d inverse = inverted(dequantization);
    auto& bin = out.bin();
    const std::size_t offset = bin.size();
    bin.reserve(offset + 8 * pointCount);
    // Starting from the opposite ends of the range lets the first vertex set both; there is one,
    // since indices is not empty.
    std::array<std::uint16_t, 3> lo { 65535, 65535, 65535 };
    std::array<std::uint16_t, 3> hi { 0, 0, 0 };
    for (const PolyEdge& edge : mesh.polyEdges) {
        for (const PolyVertexDescriptor v : edge.polyVertexDescriptors) {
            const Point3d& p = mesh.polyVertices[v.value()].point;
            std::array<double, 4> r {};
            for (std::size_t row = 0; row < 4; ++row) {
                r[row] = inverse(row, 0) * p[0] + inverse(row, 1) * p[1] + inverse(row, 2) * p[2] + inverse(row, 3);
            }
            for (std::size_t axis = 0; axis < 3; ++axis) {
                const std::uint16_t q = lowBits16(r[axis] / r[3]);
                lo[axis] = std::min(lo[axis], q);
                hi[axis] = std::max(hi[axis], q);
                appendLittleEndian(bin, q, 2);
            }
            // Three 16-bit values take 6 bytes; two zero bytes fill up to the stride of 8, which
            // keeps each vertex at a multiple of 4.
            bin.push_back(0);
            bin.push_back(0);
        }
    }
    const std::size_t vertexView = out.addView(offset, 8 * pointCount, 8);
    const std::size_t positions = out.addAccessor({ { "bufferView", vertexView }, { "componentType", 5123 },
        { "count", pointCount }, { "type", "VEC3" }, { "min", lo }, { "max", hi } });
    const std::size_t lineIndices = out.writeIndices(indices, static_cast<std::uint32_t>(pointCount - 1));
    // The sizes let a reader cut the index list back into edges: sizes 4 and 2 mean that the first
    // 4 indices belong to edge 0 and the next 2 to edge 1. Material 0 is the default material of
    // the table.
    return { { "attributes", { { "POSITION", positions } } }, { "mode", 1 }, { "material", 0 },
        { "indices", lineIndices }, { "extras", { { "edgeDescriptorSizes", sizes } } } };
}

} // namespace

nlohmann::json accessor(
    AccessorKind kind, std::uint32_t count, const AccessorBound& min, const AccessorBound& max, bool normalized)
{
    return { { "componentType", componentType(kind) }, { "type", accessorType(kind) }, { "count", count },
        { "min", boundJson(min) }, { "max", boundJson(max) }, { "normalized", normalized } };
}

Matrix4d inverted(const Matrix4d& m)
{
    // Cofactor expansion over 2x2 sub-determinants of the row pairs (0,1) and (2,3).
    const auto a = [&](std::size_t r, std::size_t c) { return m(r, c); };
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // m must be invertible, as this divides by its determinant. For a diagonal of 2, 2, 2, 1, s0
    // is 4 and c5 is 2, so inv is 1/8 and r(0, 0) becomes 2 * 2 / 8 = 0.5.
    const double inv = 1.0 / (s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
    Matrix4d r;
    r(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * inv;
    r(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * inv;
    r(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * inv;
    r(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * inv;
    r(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * inv;
    r(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * inv;
    r(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * inv;
    r(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * inv;
    r(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * inv;
    r(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * inv;
    r(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * inv;
    r(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * inv;
    r(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * inv;
    r(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * inv;
    r(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * inv;
    r(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * inv;
    return r;
}

MeshSection writeMeshes(const std::vector<std::shared_ptr<const Brep>>& bodies, const MaterialTable& materials)
{
    MeshSection section;
    SectionWriter out(section);
    for (const auto& body : bodies) {
        // A body placed several times gets one mesh, which its nodes share.
        if (!body || section.meshes.contains(body)) {
            continue;
        }
        const DracoMesh rec = dracoCompress(*body);
        nlohmann::json primitives = nlohmann::json::array();
        nlohmann::json triangles = trianglePrimitive(out, rec, materialIndex(materials, *body));
        // Without encoded triangles the record's matrix is the identity; the
        // edges still get the quantisation of the body's box, so that they stay in place.
        const Matrix4d dequantization
            = triangles.is_null() ? dequantizationMatrix(polyBrep(*body).boundingBox) : rec.dequantization;
        if (!triangles.is_null()) {
            primitives.push_back(std::move(triangles));
        }
        // One node matrix serves both primitives, so the edges must use the very quantisation of
        // the triangles, or they would drift off the surface.
        nlohmann::json lines = linePrimitive(out, *body, polyBrep(*body), dequantization);
        if (!lines.is_null()) {
            primitives.push_back(std::move(lines));
        }
        if (primitives.empty()) {
            continue;
        }
        out.meshes.push_back({ { "primitives", std::move(primitives) } });
        section.meshes.emplace(body, MeshRef { static_cast<std::int32_t>(out.meshes.size() - 1), dequantization });
    }
    // glTF does not allow these arrays to be empty, so a kind with no entries leaves no key at
    // all.
    if (!out.accessors.empty()) {
        section.document["accessors"] = std::move(out.accessors);
    }
    if (!out.bufferViews.empty()) {
        section.document["bufferViews"] = std::move(out.bufferViews);
    }
    if (!out.meshes.empty()) {
        section.document["meshes"] = std::move(out.meshes);
    }
    if (!section.bin.empty()) {
        // A buffer without a URI stands for the binary chunk of the file. Its length already
        // includes the padding that was added block by block.
        section.document["buffers"] = nlohmann::json::array({ { { "byteLength", section.bin.size() } } });
    }
    return section;
}

} // namespace nkgeo::d3::gltf
