// The GLB files are read back by a reader written here from the glTF 2.0
// layout, and their triangles are decoded by draco's own decoder: the checks
// do not trust the writer's view of its output.
#include "exportbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcore/deadline.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/gltf/meshsection.h>
#include <nkgeo/d3/sheetassembly.h>

#include <draco/compression/decode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>

using namespace exportbodies;
using nlohmann::json;
namespace gltf = nkgeo::d3::gltf;

namespace {

// Exports assemblies to GLB and checks the result against the bodies' own meshes. A test passes
// its tree through scriptGlb to readGlb, which splits the container into JSON and binary data.
// checkDocumentRules then looks at the JSON structure, and checkMeshes walks the tree in file
// order, decodes the triangles, reads the line buffers and compares the node matrices. Both sides
// of a mesh comparison use one Quantiser made from the body's bounding box, so they meet as whole
// numbers. Further tests cover materials, index widths, names, matrix inversion and meshing that
// is stopped midway.
struct Glb {
    std::string text;
    json document;
    std::vector<std::uint8_t> bin;
    bool hasBin = false;
};

// Puts four bytes together with the lowest first, as GLB stores them: 67 6C 54 46 gives
// 0x46546C67. The caller has to make sure that at + 3 lies inside b.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8
        | static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Fails the test and gives nothing when the container is not a GLB file.
std::optional<Glb> readGlb(const std::vector<std::uint8_t>& bytes)
{
    // Twelve bytes of file header and eight of JSON chunk header make 20. With that many present,
    // the reads up to offset 16 below stay in range.
    if (bytes.size() < 20) {
        ADD_FAILURE() << "shorter than a GLB header";
        return std::nullopt;
    }
    EXPECT_EQ(u32(bytes, 0), 0x46546C67u) << "magic glTF";
    EXPECT_EQ(u32(bytes, 4), 2u) << "version";
    EXPECT_EQ(u32(bytes, 8), bytes.size()) << "total length";
    const std::uint32_t j = u32(bytes, 12);
    EXPECT_EQ(u32(bytes, 16), 0x4E4F534Au) << "JSON chunk type";
    EXPECT_EQ(j % 4, 0u);
    // The sum is formed as size_t, so a chunk length close to the 32-bit limit does not wrap round
    // and pass the check.
    if (20 + static_cast<std::size_t>(j) > bytes.size()) {
        ADD_FAILURE() << "JSON chunk beyond the file";
        return std::nullopt;
    }
    Glb glb;
    glb.text.assign(bytes.begin() + 20, bytes.begin() + 20 + j);
    // The chunk is filled up with spaces to a multiple of four. A text of 33 characters takes 36
    // bytes, end is 32 and the padding is 36 - 33 = 3. Cutting it off lets the text be compared
    // with a fresh dump later.
    const auto end = glb.text.find_last_not_of(' ');
    EXPECT_LT(glb.text.size() - (end + 1), 4u) << "padding of at most three spaces";
    glb.text.resize(end + 1);
    glb.document = json::parse(glb.text);
    const std::size_t binAt = 20 + j;
    // A file without binary data ends right after the JSON chunk, in which case hasBin stays false
    // and bin empty.
    if (binAt < bytes.size()) {
        EXPECT_GE(bytes.size(), binAt + 8);
        const std::uint32_t b = u32(bytes, binAt);
        EXPECT_EQ(u32(bytes, binAt + 4), 0x004E4942u) << "BIN chunk type";
        EXPECT_EQ(b % 4, 0u);
        // The binary chunk has to reach the end of the file exactly, which is why everything
        // behind its header can be taken as bin.
        EXPECT_EQ(binAt + 8 + b, bytes.size());
        glb.bin.assign(bytes.begin() + static_cast<std::ptrdiff_t>(binAt + 8), bytes.end());
        glb.hasBin = true;
    }
    return glb;
}

std::vector<std::uint8_t> scriptGlb(const Assembly& root)
{
    // The null body applies the material to every body. It lands at index 1, because index 0 is
    // the default material that the line primitives use.
    gltf::Material material;
    material.metallicFactor = 0.45;
    material.roughnessFactor = 0.4;
    return gltf::createGlb(root, { { nullptr, material } });
}

// The structural rules every written document keeps: sorted compact JSON, no
// empty top-level array, no accessor or view of length 0, the extensions.
void checkDocumentRules(const Glb& glb)
{
    const json& d = glb.document;
    // The parsed JSON keeps its object keys sorted and dump() adds no white space, so equal text
    // proves that the file was written sorted and compact.
    EXPECT_EQ(d.dump(), glb.text) << "compact, keys in ascending order";
    EXPECT_EQ(d["asset"], json({ { "generator", "nkgeo" }, { "version", "2.0" } }));
    const json extensions = { "KHR_draco_mesh_compression", "KHR_mesh_quantization" };
    EXPECT_EQ(d["extensionsUsed"], extensions);
    EXPECT_EQ(d["extensionsRequired"], extensions);
    for (const auto& [key, value] : d.items()) {
        if (value.is_array()) {
            EXPECT_FALSE(value.empty()) << key;
        }
    }
    // The accessors used as indices are collected first, because glTF allows 32-bit unsigned
    // integers (5125) for indices but not for vertex attributes.
    std::set<std::size_t> indexAccessors;
    for (const auto& m : d.value("meshes", json::array())) {
        for (const auto& p : m["primitives"]) {
            indexAccessors.insert(p["indices"].get<std::size_t>());
        }
    }
    const json accessors = d.value("accessors", json::array());
    for (std::size_t i = 0; i < accessors.size(); ++i) {
        EXPECT_GE(accessors[i]["count"].get<std::uint64_t>(), 1u);
        if (accessors[i]["componentType"] == 5125) {
            EXPECT_TRUE(indexAccessors.contains(i)) << "unsigned int only for indices: " << accessors[i].dump();
        }
    }
    for (const auto& v : d.value("bufferViews", json::array())) {
        EXPECT_GE(v["byteLength"].get<std::uint64_t>(), 1u);
        // Each view must end inside the binary chunk. The decoders below read at these offsets
        // without checking them again.
        EXPECT_LE(v["byteOffset"].get<std::size_t>() + v["byteLength"].get<std::size_t>(), glb.bin.size());
    }
    EXPECT_EQ(d.contains("buffers"), glb.hasBin);
    if (d.contains("buffers")) {
        // The declared length includes the chunk's padding, since bin holds every byte up to the
        // end of the file.
        EXPECT_EQ(d["buffers"], json::array({ { { "byteLength", glb.bin.size() } } }));
    }
    for (const auto& m : d["materials"]) {
        EXPECT_EQ(m.contains("alphaCutoff"), m["alphaMode"] == "MASK");
    }
    const auto& nodes = d["nodes"];
    // Children are numbered before their parents, so the last node is the added top node that
    // carries the scale, and the one before it is the root of the assembly.
    const std::size_t top = nodes.size() - 1;
    EXPECT_EQ(d["scene"], 0);
    EXPECT_EQ(d["scenes"], json::array({ { { "nodes", { top } } } }));
    EXPECT_EQ(nodes[top]["children"], json::array({ top - 1 }));
}

// The nodes of the tree in the order the file numbers them (children first).
void postOrder(const Assembly& node, std::vector<const Assembly*>& out)
{
    // Position i in out is node i in the file. Six leaves under a root get 0 to 5 and the root
    // gets 6.
    for (const auto& child : node.subAssemblies) {
        postOrder(*child, out);
    }
    out.push_back(&node);
}

// Maps each axis of a bounding box to the whole numbers 0 to 65535, with step as the way back. On
// an axis from 0 to 10 the factor is 6553.5, so 5 becomes 32767.5 and rounds to 32768.
struct Quantiser {
    std::array<double, 3> lower {};
    std::array<double, 3> factor {};
    std::array<double, 3> step {};

    explicit Quantiser(const Box3d& box)
    {
        for (std::size_t a = 0; a < 3; ++a) {
            lower[a] = box.lower[a];
            const double range = box.upper[a] - box.lower[a];
            // An axis without extent takes factor and step 1, which avoids a division by zero. Its
            // coordinates all equal the lower bound and become 0.
            factor[a] = range > 0 ? 65535.0 / range : 1.0;
            step[a] = range > 0 ? range / 65535.0 : 1.0;
        }
    }
    std::array<int, 3> operator()(const Point3d& p) const
    {
        return { static_cast<int>(std::lround((p[0] - lower[0]) * factor[0])),
            static_cast<int>(std::lround((p[1] - lower[1]) * factor[1])),
            static_cast<int>(std::lround((p[2] - lower[2]) * factor[2])) };
    }
};

// A triangle as its sorted quantised corners, its colour and its face.
using TriangleKey = std::tuple<std::array<std::array<int, 3>, 3>, std::array<int, 3>, unsigned>;

// A multiset keeps the number of equal keys, so a triangle that is lost or written twice shows up
// even where quantising makes several triangles coincide.
std::multiset<TriangleKey> expectedTriangles(const Brep& body, const Quantiser& q)
{
    const PolyBrep& m = polyBrep(body);
    std::multiset<TriangleKey> keys;
    for (std::size_t t = 0; t < m.polyTriangles.size(); ++t) {
        std::array<std::array<int, 3>, 3> corners;
        for (std::size_t k = 0; k < 3; ++k) {
            corners[k] = q(m.polyVertices[m.polyTriangles[t].polyVertexDescriptorTriangle[k].value()].point);
        }
        // Sorting makes the key independent of the corner at which the encoder starts a triangle.
        // It also removes the winding, which is therefore not compared.
        std::sort(corners.begin(), corners.end());
        const FaceDescriptor f = m.polyTriangleDescriptorToFaceDescriptor[t];
        const Vector3d c = body.faceColor(f);
        // Colour parts from 0 to 1 become bytes, so 0.5 gives 127.5 and rounds to 128.
        keys.insert({ corners,
            { static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
                static_cast<int>(std::lround(c[2] * 255)) },
            f.value() });
    }
    return keys;
}

// After a decoding failure the result is empty, so the caller's comparison fails too instead of
// stopping the run.
std::multiset<TriangleKey> decodedTriangles(const Glb& glb, const json& primitive)
{
    const auto& draco = primitive["extensions"]["KHR_draco_mesh_compression"];
    const auto& view = glb.document["bufferViews"][draco["bufferView"].get<std::size_t>()];
    draco::DecoderBuffer buffer;
    // The draco buffer refers to the bytes in glb.bin without copying them, so glb must outlive
    // the decoding.
    buffer.Init(reinterpret_cast<const char*>(glb.bin.data()) + view["byteOffset"].get<std::size_t>(),
        view["byteLength"].get<std::size_t>());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok()) {
        ADD_FAILURE() << "draco cannot decode: " << decoded.status().error_msg_string();
        return {};
    }
    const std::unique_ptr<draco::Mesh> mesh = std::move(decoded).value();
    const auto& ids = draco["attributes"];
    // The JSON names each attribute by its draco unique id, which need not be its position in the
    // mesh, hence the lookup by id.
    const draco::PointAttribute* position = mesh->GetAttributeByUniqueId(ids["POSITION"].get<int>());
    const draco::PointAttribute* color = mesh->GetAttributeByUniqueId(ids["COLOR_0"].get<int>());
    const draco::PointAttribute* face = mesh->GetAttributeByUniqueId(ids["_FACEDESCRIPTOR"].get<int>());
    const draco::PointAttribute* normal = mesh->GetAttributeByUniqueId(ids["NORMAL"].get<int>());
    if (!position || !color || !face || !normal) {
        ADD_FAILURE() << "attribute missing in the draco data";
        return {};
    }
    const auto& accessors = glb.document["accessors"];
    // For compressed primitives the accessors describe the decoded data: three indices for each
    // triangle, and one position for each draco point.
    EXPECT_EQ(accessors[primitive["indices"].get<std::size_t>()]["count"], 3 * mesh->num_faces());
    EXPECT_EQ(accessors[primitive["attributes"]["POSITION"].get<std::size_t>()]["count"], mesh->num_points());
    std::multiset<TriangleKey> keys;
    for (draco::FaceIndex f(0); f < mesh->num_faces(); ++f) {
        const auto& corners = mesh->face(f);
        std::array<std::array<int, 3>, 3> q;
        for (std::size_t k = 0; k < 3; ++k) {
            std::array<std::uint16_t, 3> v {};
            // Several draco points may share one stored value, so a corner's point index has to go
            // through mapped_index before the value is read.
            position->ConvertValue<std::uint16_t>(position->mapped_index(corners[k]), 3, v.data());
            q[k] = { v[0], v[1], v[2] };
        }
        std::sort(q.begin(), q.end());
        std::array<std::uint8_t, 3> c {};
        // Colour and face number belong to the whole triangle, so the first corner is read for all
        // three.
        color->ConvertValue<std::uint8_t>(color->mapped_index(corners[0]), 3, c.data());
        float fd = 0;
        face->ConvertValue<float>(face->mapped_index(corners[0]), 1, &fd);
        // The face number is read as a float whatever its stored type. Floats hold whole numbers
        // exactly up to 2^24, far above the 65537 used below.
        keys.insert({ q, { c[0], c[1], c[2] }, static_cast<unsigned>(fd) });
    }
    return keys;
}

// Line vertices and indices as the accessors describe them.
void checkLines(const Glb& glb, const json& primitive, const Brep& body, const Quantiser& q)
{
    const PolyBrep& m = polyBrep(body);
    const auto& accessors = glb.document["accessors"];
    const auto& views = glb.document["bufferViews"];
    EXPECT_EQ(primitive["mode"], 1);
    EXPECT_EQ(primitive["material"], 0);
    const auto& pos = accessors[primitive["attributes"]["POSITION"].get<std::size_t>()];
    const auto& posView = views[pos["bufferView"].get<std::size_t>()];
    // Three 16-bit coordinates take 6 bytes. The stride is 8 because glTF wants vertex data
    // aligned to four bytes.
    EXPECT_EQ(posView["byteStride"], 8);
    std::vector<std::array<int, 3>> expected;
    std::vector<std::uint32_t> expectedIndices;
    // One entry for each edge of the body, so an edge without a polyline keeps its 0 and the later
    // edges keep their positions.
    std::vector<std::uint32_t> sizes(body.edgeCount(), 0);
    for (std::size_t e = 0; e < m.polyEdges.size(); ++e) {
        const auto& chain = m.polyEdges[e].polyVertexDescriptors;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            // At this moment expected.size() is the index that point k is about to get, and the
            // one below it belongs to point k - 1. A first chain of three points gives 0, 1, 1, 2
            // and the size 4.
            if (k > 0) {
                expectedIndices.push_back(static_cast<std::uint32_t>(expected.size() - 1));
                expectedIndices.push_back(static_cast<std::uint32_t>(expected.size()));
            }
            expected.push_back(q(m.polyVertices[chain[k].value()].point));
        }
        // An empty chain has to be left out, since chain.size() - 1 would wrap round to a huge
        // number. A chain of one point writes its vertex but has size 0.
        if (!chain.empty()) {
            sizes[e] = static_cast<std::uint32_t>(2 * (chain.size() - 1));
        }
    }
    ASSERT_EQ(pos["count"], expected.size());
    const std::size_t at = posView["byteOffset"];
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t a = 0; a < 3; ++a) {
            // Coordinate a of vertex i lies at 8 * i + 2 * a, low byte first. A difference of one
            // quantising step is accepted here, while triangles have to match exactly.
            const int v = glb.bin[at + 8 * i + 2 * a] | glb.bin[at + 8 * i + 2 * a + 1] << 8;
            ASSERT_NEAR(v, expected[i][a], 1) << "line vertex " << i;
        }
    }
    const auto& idx = accessors[primitive["indices"].get<std::size_t>()];
    const auto& idxView = views[idx["bufferView"].get<std::size_t>()];
    // The glTF codes 5121 and 5123 stand for unsigned integers of one and two bytes. The remaining
    // choice is four bytes.
    const int width = idx["componentType"] == 5121 ? 1 : idx["componentType"] == 5123 ? 2 : 4;
    ASSERT_EQ(idx["count"], expectedIndices.size());
    const std::size_t iat = idxView["byteOffset"];
    for (std::size_t i = 0; i < expectedIndices.size(); ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < width; ++b) {
            v |= static_cast<std::uint32_t>(glb.bin[iat + width * i + b]) << (8 * b);
        }
        ASSERT_EQ(v, expectedIndices[i]) << "line index " << i;
    }
    EXPECT_EQ(primitive["extras"]["edgeDescriptorSizes"], json(sizes));
}

// Places the rotation in the upper left 3 x 3 block and the origin in the last column, so that
// multiplying by a point rotates first and then shifts.
Matrix4d affine(const CoordinateSystem3d& cs)
{
    Matrix4d m = Matrix4d::identity();
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t r = 0; r < 3; ++r) {
            m(r, c) = cs.rotationMatrix(r, c);
        }
        m(c, 3) = cs.origin[c];
    }
    return m;
}

// Every mesh decodes to the body's triangles and edges, and every node's
// matrix is its placement times the body's dequantisation.
void checkMeshes(const Glb& glb, const Assembly& root)
{
    std::vector<const Assembly*> order;
    postOrder(root, order);
    const auto& nodes = glb.document["nodes"];
    ASSERT_EQ(nodes.size(), order.size() + 1);
    // Holds the mesh numbers already compared, so a body placed several times is decoded once,
    // while the matrix of each placement is still checked.
    std::set<std::size_t> checked;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Assembly& node = *order[i];
        const json& n = nodes[i];
        EXPECT_EQ(n.value("name", std::string()), node.name);
        EXPECT_EQ(n.contains("children"), !node.subAssemblies.empty());
        // Turns quantised coordinates back into body units: step on the diagonal, lower bound in
        // the last column. It stays the identity for a node without a body or with an empty mesh.
        Matrix4d q = Matrix4d::identity();
        if (node.brep() && !isEmpty(polyBrep(*node.brep()).boundingBox)) {
            const Quantiser quantiser(polyBrep(*node.brep()).boundingBox);
            for (std::size_t a = 0; a < 3; ++a) {
                q(a, a) = quantiser.step[a];
                q(a, 3) = quantiser.lower[a];
            }
            const PolyBrep& m = polyBrep(*node.brep());
            // Quantiser gives step 1 to an axis without extent, so three ones stand for a body
            // shrunk to a point.
            const bool extent = quantiser.step != std::array<double, 3> { 1.0, 1.0, 1.0 };
            if (!n.contains("mesh")) {
                // Triangles without extent are degenerate: draco keeps none of them.
                EXPECT_FALSE(extent) << "node " << i << " without its mesh";
                // This also skips the matrix comparison below, since without a mesh there is no
                // dequantisation to expect in the node.
                continue;
            }
            const std::size_t mesh = n["mesh"];
            if (checked.insert(mesh).second) {
                const auto& primitives = glb.document["meshes"][mesh]["primitives"];
                // Counts the primitives accounted for. Triangles come first and lines second,
                // either may be missing, and the check at the end rejects a surplus one.
                std::size_t next = 0;
                if (!m.polyTriangles.empty()) {
                    EXPECT_EQ(decodedTriangles(glb, primitives[next]), expectedTriangles(*node.brep(), quantiser));
                    EXPECT_EQ(primitives[next]["material"], 1) << "the script's material";
                    ++next;
                }
                if (next < primitives.size()) {
                    checkLines(glb, primitives[next], *node.brep(), quantiser);
                    ++next;
                }
                EXPECT_EQ(next, primitives.size());
            }
        }
        const Matrix4d expected = affine(node.coordinateSystem) * q;
        // A node without a matrix means the identity in glTF, so that is what gets compared then.
        const json matrix = n.value("matrix", json(Matrix4d::identity().entries));
        for (std::size_t k = 0; k < 16; ++k) {
            // The tolerance grows with the entry, about 1e-9 near zero and about 1e-6 for an entry
            // of 1000, so that large offsets are not held to an absolute limit.
            EXPECT_NEAR(matrix[k].get<double>(), expected.entries[k], 1e-9 * (1 + std::fabs(expected.entries[k])))
                << "node " << i << " entry " << k;
        }
    }
}

} // namespace

// Under the sanitizers the models that stand for the export's roads.
TEST(GltfExport, EveryFixtureAssemblyDecodesToItsMeshes)
{
    const auto names = stepFixtures();
    if (names.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    for (const std::string& name : names) {
        if (!kelo::testing::runsInThisBuild(name, meshExportRepresentatives)) {
            continue;
        }
        SCOPED_TRACE(name);
        const auto root = finishedAssembly(name);
        ASSERT_TRUE(root);
        const auto glb = readGlb(scriptGlb(*root));
        ASSERT_TRUE(glb);
        checkDocumentRules(*glb);
        checkMeshes(*glb, *root);
        const Box3d box = meshBoundingBox(*root);
        // The longest side of the whole mesh box sets one scale for all three axes, which brings
        // the model to a largest extent of 1 without distorting it.
        const double extent
            = std::max({ box.upper[0] - box.lower[0], box.upper[1] - box.lower[1], box.upper[2] - box.lower[2] });
        const auto& top = glb->document["nodes"].back();
        EXPECT_EQ(top["scale"], json({ 1 / extent, 1 / extent, 1 / extent }));
        EXPECT_EQ(glb->document["materials"].size(), 2u);
        EXPECT_EQ(glb->document["materials"][1]["pbrMetallicRoughness"],
            json({ { "baseColorFactor", { 1.0, 1.0, 1.0, 1.0 } }, { "metallicFactor", 0.45 },
                { "roughnessFactor", 0.4 } }));
    }
}

TEST(GltfExport, NodeTreeMeshesAndDegenerateBodies)
{
    // The two triangles belong to faces 0 and 2, leaving face 1 without any. The second chain has
    // a single point, so it adds a vertex but no line segment.
    const auto square = mesh({ { 0, 0, 0 }, { 10, 0, 0 }, { 10, 5, 0 }, { 0, 5, 0 } }, { { 0, 1, 2 }, { 0, 2, 3 } },
        { 0, 2 }, { { 0, 1, 2 }, { 3 } });
    const auto shared = meshBody(square);
    // Colouring face 2 alone gives the two triangles different colours, so a mix-up of the faces
    // shows in the decoded keys.
    shared->setFaceColor(FaceDescriptor(2), { 1.0, 0.5, 0.0 });
    // The next four bodies each lack something: edges, triangles, extent, and finally the whole
    // mesh.
    const auto noEdges = meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 1 }));
    const auto onlyEdges = meshBody(mesh({ { 0, 0, 0 }, { 0, 0, 3 } }, {}, {}, { { 0, 1 } }));
    const auto point = meshBody(mesh({ { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 } }, { { 0, 1, 2 } }, { 0 }));
    const auto empty = meshBody(PolyBrep {});

    auto root = Assembly::create();
    root->name = "root";
    for (const auto& body : { shared, shared, noEdges, onlyEdges, point, empty }) {
        root->addSubAssembly(leaf(body));
    }
    // Entry 1 is the second placement of the shared body, so the shift must appear in that node's
    // matrix while the mesh stays common.
    root->subAssemblies[1]->coordinateSystem.origin = { 0, 0, 100 };
    root->subAssemblies[1]->name = "moved";
    const auto glb = readGlb(scriptGlb(*root));
    ASSERT_TRUE(glb);
    checkDocumentRules(*glb);
    checkMeshes(*glb, *root);
    const auto& d = glb->document;
    const auto& nodes = d["nodes"];
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[6]["children"], json({ 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(nodes[6]["name"], "root");
    // The root has neither a body nor a placement of its own, so its matrix is the identity and is
    // left out.
    EXPECT_FALSE(nodes[6].contains("matrix"));
    EXPECT_EQ(nodes[0]["mesh"], nodes[1]["mesh"]) << "one mesh for a body placed twice";
    EXPECT_NE(nodes[0]["matrix"], nodes[1]["matrix"]);
    EXPECT_EQ(nodes[5], json::object()) << "a body without mesh gets no mesh";
    std::set<int> meshes;
    // Nodes 0 to 3 have meshes, and the first two share theirs, which leaves three different
    // numbers.
    for (std::size_t i = 0; i < 4; ++i) {
        meshes.insert(nodes[i]["mesh"].get<int>());
    }
    EXPECT_EQ(meshes.size(), 3u);
    EXPECT_FALSE(nodes[4].contains("mesh")) << "the degenerate triangle of a body without extent is dropped";
    EXPECT_EQ(d["meshes"].size(), 3u);
    EXPECT_EQ(d["meshes"][nodes[2]["mesh"].get<std::size_t>()]["primitives"].size(), 1u) << "no empty line list";
    const auto& edgeOnly = d["meshes"][nodes[3]["mesh"].get<std::size_t>()]["primitives"];
    ASSERT_EQ(edgeOnly.size(), 1u) << "no empty triangle list";
    EXPECT_EQ(edgeOnly[0]["mode"], 1);
    // The largest extent is the moved square's 100 + the edge of length 3 below it.
    EXPECT_EQ(nodes[7]["scale"], json({ 0.01, 0.01, 0.01 }));
}

TEST(GltfExport, EmptyAssembliesNamesAndTheContainer)
{
    struct Case {
        const char* what;
        std::string name;
        bool withBody;
        std::string writtenName;
    };
    // JSON text must be UTF-8, so bytes that do not form a character are replaced by U+FFFD,
    // written EF BF BD. The lone E4 becomes one such character, and so does the unfinished pair E2
    // 82.
    const Case cases[] = {
        { "no bodies", "", false, "" },
        { "Latin-1 name", "Stahlw\xE4lzer", false, "Stahlw\xEF\xBF\xBDlzer" },
        { "UTF-8 name", "Stahlw\xC3\xA4lzer", true, "Stahlw\xC3\xA4lzer" },
        { "truncated UTF-8", "A\xE2\x82", true, "A\xEF\xBF\xBD" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = Assembly::create();
        root->name = c.name;
        if (c.withBody) {
            root->setBrep(meshBody(mesh({ { 0, 0, 0 }, { 4, 0, 0 }, { 0, 2, 0 } }, { { 0, 1, 2 } }, { 0 })));
        }
        std::vector<std::uint8_t> bytes;
        // The JSON library throws on invalid UTF-8 by default, so a name passed on unchanged would
        // end the export here.
        ASSERT_NO_THROW(bytes = scriptGlb(*root));
        const auto glb = readGlb(bytes);
        ASSERT_TRUE(glb);
        checkDocumentRules(*glb);
        const auto& d = glb->document;
        EXPECT_EQ(d["nodes"][0].value("name", std::string()), c.writtenName);
        EXPECT_EQ(glb->hasBin, c.withBody);
        if (!c.withBody) {
            for (const char* key : { "accessors", "bufferViews", "meshes", "buffers" }) {
                EXPECT_FALSE(d.contains(key)) << key;
            }
            // Without any mesh there is no extent to divide by, and the scale stays 1.
            EXPECT_EQ(d["nodes"][1]["scale"], json({ 1.0, 1.0, 1.0 }));
            // The file is just the 20 header bytes and the text rounded up to a multiple of four,
            // so 33 characters take 36.
            EXPECT_EQ(bytes.size(), 20 + (glb->text.size() + 3) / 4 * 4);
        } else {
            // The triangle measures 4 by 2, so the scale is 1 / 4.
            EXPECT_EQ(d["nodes"][1]["scale"], json({ 0.25, 0.25, 0.25 }));
        }
    }
}

TEST(GltfExport, IndexWidthsFollowTheLargestIndex)
{
    // A chain of n points has the largest line index n - 1.
    const struct {
        unsigned points;
        int componentType;
    } cases[] = { { 255, 5121 }, { 256, 5123 }, { 65535, 5123 }, { 65536, 5125 } };
    // The width changes one index early: 256 points reach index 255, which would fit a byte, but
    // glTF reserves the highest value of each index type for primitive restart. For the same
    // reason 65536 points need four bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<Point3d> points;
        std::vector<unsigned> chain;
        for (unsigned i = 0; i < c.points; ++i) {
            // The points differ in x, so no two neighbours coincide, and the i % 7 gives the box
            // an extent in y as well.
            points.push_back({ static_cast<double>(i), static_cast<double>(i % 7), 0.0 });
            chain.push_back(i);
        }
        const auto body = meshBody(mesh(points, {}, {}, { chain }));
        const auto glb = readGlb(scriptGlb(*leaf(body)));
        ASSERT_TRUE(glb);
        checkDocumentRules(*glb);
        checkMeshes(*glb, *leaf(body));
        const auto& primitive = glb->document["meshes"][0]["primitives"][0];
        EXPECT_EQ(
            glb->document["accessors"][primitive["indices"].get<std::size_t>()]["componentType"], c.componentType);
    }
}

TEST(GltfExport, FaceDescriptorKindsAreOnesGltfAllowsForVertexData)
{
    const struct {
        std::uint32_t faces;
        gltf::AccessorKind kind;
        int componentType;
    } cases[] = {
        { 255, gltf::AccessorKind::ScalarUnsignedByte, 5121 },
        { 256, gltf::AccessorKind::ScalarUnsignedShort, 5123 },
        { 65535, gltf::AccessorKind::ScalarUnsignedShort, 5123 },
        { 65536, gltf::AccessorKind::ScalarFloat, 5126 },
    };
    // The count of faces decides, so 256 faces already take 16 bits although the highest number is
    // 255. Beyond 65535 the kind is float, as glTF has no 32-bit integers for vertex data.
    for (const auto& c : cases) {
        EXPECT_EQ(gltf::faceDescriptorKind(c.faces), c.kind) << c.faces;
        EXPECT_EQ(gltf::componentType(c.kind), c.componentType) << c.faces;
        EXPECT_STREQ(gltf::accessorType(c.kind), "SCALAR");
    }
}

TEST(GltfExport, FaceDescriptorsOfManyFacesDecode)
{
    // 10923 boxes: 65538 faces, so the descriptors need more than 16 bits.
    std::vector<kit::Body> boxes;
    for (int i = 0; i < 10923; ++i) {
        boxes.push_back(kit::makeBox({ 2.0 * i, 0, 0 }, 1, 1, 1));
    }
    // The compound supplies the large face count, 10923 * 6 = 65538, while the mesh set below has
    // three triangles, so no box has to be meshed.
    auto shared = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeCompound(boxes)));
    ASSERT_EQ(shared->topology().faceCount, 65538u);
    // The triangles belong to the first face, one in the middle and the last. The numbers 40000
    // and 65537 would come back changed from a signed and an unsigned 16-bit type respectively.
    auto m = mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 2, 1, 0 } },
        { { 0, 1, 2 }, { 1, 3, 2 }, { 1, 4, 3 } }, { 0, 40000, 65537 });
    // The box must match the points before the mesh is handed over, because the quantisation and
    // the expected node matrix are derived from it.
    m.updateBoundingBox();
    shared->setPolyBrep(std::move(m));
    const auto body = Brep::create(std::move(shared));
    const auto root = leaf(body);
    const auto glb = readGlb(scriptGlb(*root));
    ASSERT_TRUE(glb);
    checkDocumentRules(*glb);
    checkMeshes(*glb, *root);
    const auto& primitive = glb->document["meshes"][0]["primitives"][0];
    const auto& fd = glb->document["accessors"][primitive["attributes"]["_FACEDESCRIPTOR"].get<std::size_t>()];
    EXPECT_EQ(fd["componentType"], 5126);
    EXPECT_EQ(fd["max"], json({ 65537 }));
}

TEST(GltfExport, MaterialsAndTheirTable)
{
    const auto a = meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 0 }));
    const auto b = meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 0 }));
    gltf::Material red;
    red.baseColorFactor = { 1, 0, 0, 1 };
    gltf::Material masked;
    masked.alphaMode = gltf::AlphaMode::Mask;
    masked.alphaCutoff = 0.25;
    const struct {
        const char* what;
        std::vector<gltf::MaterialAssignment> assignments;
        int materialOfA;
        int materialOfB;
        std::size_t slots;
    } cases[] = {
        { "none", {}, 0, 0, 1 },
        { "every body first", { { nullptr, red }, { a, masked } }, 1, 1, 2 },
        { "one body", { { a, masked } }, 1, 0, 2 },
        { "both bodies", { { b, red }, { a, masked } }, 2, 1, 2 },
    };
    // Index 0 is the default, and assignment i gets i + 1. In the second case the entry for every
    // body comes before the one for a and wins, so both bodies get 1. In the last case a is named
    // second and gets 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = gltf::materialTable(c.assignments, { a, b });
        EXPECT_EQ(table.materials.size(), c.assignments.size() + 1);
        EXPECT_EQ(table.materialSlots.size(), c.slots);
        EXPECT_EQ(gltf::materialIndex(table, *a), c.materialOfA);
        EXPECT_EQ(gltf::materialIndex(table, *b), c.materialOfB);
    }
    // Comparing the whole text pins the key order and the decimal point in values such as 1.0,
    // which a comparison of JSON values would let pass.
    EXPECT_EQ(gltf::materialToJson(masked).dump(),
        R"({"alphaCutoff":0.25,"alphaMode":"MASK","emissiveFactor":[0.0,0.0,0.0],)"
        R"("pbrMetallicRoughness":{"baseColorFactor":[1.0,1.0,1.0,1.0],"metallicFactor":1.0,"roughnessFactor":1.0}})");
    // The numbers 3 and -1 are cast into the enum to show that a mode the writer does not know
    // falls back to OPAQUE, without a cutoff.
    for (const auto mode :
        { gltf::AlphaMode::Opaque, static_cast<gltf::AlphaMode>(3), static_cast<gltf::AlphaMode>(-1) }) {
        gltf::Material m;
        m.alphaMode = mode;
        const json j = gltf::materialToJson(m);
        EXPECT_EQ(j["alphaMode"], "OPAQUE");
        EXPECT_FALSE(j.contains("alphaCutoff"));
    }
    gltf::Material blend;
    blend.alphaMode = gltf::AlphaMode::Blend;
    EXPECT_EQ(gltf::materialToJson(blend)["alphaMode"], "BLEND");
}

TEST(GltfExport, GeneralInverse)
{
    // The columns of the 3 x 3 part are not perpendicular, for example 2 * -1 + 1 * 3 + 0 * 1 = 1,
    // so an inverse that just transposes the rotation would fail.
    Matrix4d m;
    const double values[16] = { 2, 1, 0, 0, -1, 3, 1, 0, 0.5, 0, 4, 0, 7, -2, 5, 1 };
    std::copy(std::begin(values), std::end(values), m.entries.begin());
    const Matrix4d p = m * gltf::inverted(m);
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(p.entries[k], Matrix4d::identity().entries[k], 1e-12) << k;
    }
}

namespace {

// A sheet part cut along a wavy star of n straight edges.
std::shared_ptr<Assembly> starPart(int n)
{
    std::vector<nkgeo::d2::Segment> segments;
    // Taking i modulo n makes vertex(n) the same point as vertex(0) to the last bit, so the last
    // edge closes the contour exactly.
    auto vertex = [&](int i) {
        const double t = 2.0 * std::numbers::pi * (i % n) / n;
        // The radius swings between 70 and 130 in five waves, and each odd vertex sits 3 percent
        // further in. Both callers pass an even n, so the alternation also holds across the
        // closing edge.
        const double r = (100.0 + 30.0 * std::sin(5.0 * t)) * (i % 2 == 0 ? 1.0 : 0.97);
        return Point2d(r * std::cos(t), r * std::sin(t));
    };
    for (int i = 0; i < n; ++i) {
        segments.emplace_back(vertex(i), vertex(i + 1));
    }
    const auto region = nkgeo::d2::buildInnerOuterPolygons(segments, 1e-4, nullptr);
    EXPECT_TRUE(region.has_value());
    return region ? createSheetAssembly(*region, 2.0, "star") : nullptr;
}

} // namespace

// The file of a body whose meshing the run's stop ended is the time-limit
// error, and the body is meshed anew by the next request: before, the stopped
// meshing was the body's shared mesh, and every later file of it failed too.
TEST(GltfExport, AMeshingStoppedByTheRunIsMadeAnewByTheNextFile)
{
    struct Case {
        const char* what;
        int edges;
        bool requestedAhead;
    };
    const Case cases[] = {
        { "stop requested before the file", 60, true },
        { "deadline passing while a face of many edges is meshed", 1000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The part is built before any stop is set, so the time limit below applies to the export
        // and not to this construction.
        const auto part = starPart(c.edges);
        ASSERT_NE(part, nullptr);
        {
            // With the stop requested ahead the deadline is an hour away, so the request alone can
            // end the export. In the other case nobody requests a stop and the one millisecond has
            // to run out during meshing.
            auto stop = std::make_shared<nkcore::RunStop>(std::chrono::steady_clock::now()
                + (c.requestedAhead ? std::chrono::hours(1) : std::chrono::milliseconds(1)));
            if (c.requestedAhead) {
                stop->requestStop("time limit");
            }
            // The stop applies to this thread's work until the end of the block, so the exports
            // after it run without a limit.
            const nkcore::ScopedRunStop scoped(stop);
            EXPECT_THROW(gltf::createGlb(*part, {}), nkcore::DeadlineExceeded);
        }
        // This must be looked at before the next export, which computes the mesh and stores it.
        EXPECT_EQ(nkgeo::d3::readyValue(part->brep()->sharedData()->polyBrep), nullptr)
            << "nothing of the stopped meshing is kept";
        const auto bytes = gltf::createGlb(*part, {});
        const auto glb = readGlb(bytes);
        ASSERT_TRUE(glb.has_value());
        checkDocumentRules(*glb);
        // A new part of the same shape has its own body, so equal bytes show that the earlier stop
        // left no trace in the mesh.
        EXPECT_EQ(bytes, gltf::createGlb(*starPart(c.edges), {})) << "the file of a body never stopped";
        // A run that is not stopped takes the mesh already made.
        const auto unstopped
            = std::make_shared<nkcore::RunStop>(std::chrono::steady_clock::now() + std::chrono::hours(1));
        const nkcore::ScopedRunStop scoped(unstopped);
        // Equal addresses mean that both calls return the one stored mesh. A mesh computed anew
        // under an active run would have another address.
        EXPECT_EQ(&polyBrep(*part->brep()), &polyBrep(*part->brep()));
        EXPECT_EQ(gltf::createGlb(*part, {}), bytes);
    }
}
