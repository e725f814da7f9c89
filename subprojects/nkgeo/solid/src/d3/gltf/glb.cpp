/*
 * Turns an assembly tree into the bytes of one binary glTF file. createGlb gathers the bodies,
 * assigns their materials and has the meshes written before the nodes, because a node needs the
 * mesh index and the dequantisation matrix that writing the mesh yields. Nodes refer to each other
 * by position in the node array, so the order of appending fixes all these references. Last, the
 * JSON text and the binary section are laid out as length-prefixed chunks.
 */
#include <nkcore/nkexception.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/gltf/meshsection.h>
#include <nkgeo/rigidplacement.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace nkgeo::d3::gltf {

namespace {

Matrix4d affine(const CoordinateSystem3d& cs)
{
    Matrix4d m = Matrix4d::identity();
    for (std::size_t col = 0; col < 3; ++col) {
        for (std::size_t row = 0; row < 3; ++row) {
            m(row, col) = cs.rotationMatrix(row, col);
        }
        m(col, 3) = cs.origin[col];
    }
    return m;
}

// 1 / the largest extent; 1 where that is no finite positive number (no
// bodies, or bodies without extent).
double rootScale(const Box3d& box)
{
    if (isEmpty(box)) {
        return 1.0;
    }
    double extent = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        extent = std::max(extent, box.upper[axis] - box.lower[axis]);
    }
    // An extent of 250 gives 0.004; an extent of 0 divides to infinity and an infinite one to 0,
    // and both fall back to 1.
    const double s = 1.0 / extent;
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

// Shifting instead of copying memory gives little-endian bytes on a host of either byte order: 2
// becomes 02 00 00 00.
void appendUint32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// An assembly whose sub-assemblies are still being written; children gathers the node indices of
// those already finished.
struct Frame {
    const Assembly* node;
    std::size_t nextChild = 0;
    nlohmann::json children = nlohmann::json::array();
};

nlohmann::json nodeObject(const Assembly& node, const std::map<std::shared_ptr<const Brep>, MeshRef>& meshes)
{
    nlohmann::json object = nlohmann::json::object();
    if (!node.name.empty()) {
        object["name"] = node.name;
    }
    // A node matrix must split into translation, rotation and scale, with
    // numbers only: anything else makes the whole file invalid.
    if (const std::string fault = rigidPlacementFault(node.coordinateSystem); !fault.empty()) {
        throw NKexception("glTF export: the placement of the node \"" + node.name + "\" is refused: " + fault);
    }
    Matrix4d q = Matrix4d::identity();
    if (node.brep()) {
        const auto found = meshes.find(node.brep());
        if (found != meshes.end()) {
            object["mesh"] = found->second.meshIndex;
            q = found->second.dequantization;
        }
    }
    // Vertices are stored quantised, so q has to act first and bring them back to body coordinates
    // before the placement moves them.
    const Matrix4d m = affine(node.coordinateSystem) * q;
    if (m != Matrix4d::identity()) {
        object["matrix"] = m.entries;
    }
    return object;
}

} // namespace

nlohmann::json requiredExtensions()
{
    return nlohmann::json::array({ "KHR_draco_mesh_compression", "KHR_mesh_quantization" });
}

// nextIndex must equal nodes.size() on entry, or the indices written here point at other nodes. A
// root with two leaves gives the leaves 0 and 1 and the root 2 with children [0, 1]; 2 is
// returned. A sub-assembly that occurs twice is written twice.
std::int32_t writeNode(const Assembly& node, const std::map<std::shared_ptr<const Brep>, MeshRef>& meshes,
    std::int32_t nextIndex, nlohmann::json& nodes)
{
    // Post-order without recursion: imported trees can be deep.
    std::vector<Frame> stack;
    stack.push_back({ &node });
    std::int32_t k = nextIndex;
    std::int32_t last = nextIndex;
    while (!stack.empty()) {
        // Pushing a frame can move the stack's storage and leave top dangling, so nextChild is
        // advanced before the push and the loop restarts right after it.
        Frame& top = stack.back();
        if (top.nextChild < top.node->subAssemblies.size()) {
            const Assembly* child = top.node->subAssemblies[top.nextChild++].get();
            if (child) {
                stack.push_back({ child });
            }
            continue;
        }
        nlohmann::json object = nodeObject(*top.node, meshes);
        if (!top.node->subAssemblies.empty()) {
            object["children"] = std::move(top.children);
        }
        nodes.push_back(std::move(object));
        last = k;
        ++k;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().children.push_back(last);
        }
    }
    return last;
}

std::vector<std::uint8_t> createGlb(const Assembly& root, const std::vector<MaterialAssignment>& materials)
{
    const std::vector<std::shared_ptr<const Brep>> bodies = collectBreps(root);
    const MaterialTable table = materialTable(materials, bodies);
    MeshSection section = writeMeshes(bodies, table);
    nlohmann::json document = std::move(section.document);
    document["asset"] = { { "generator", "nkgeo" }, { "version", "2.0" } };
    document["extensionsUsed"] = requiredExtensions();
    document["extensionsRequired"] = requiredExtensions();
    nlohmann::json materialList = nlohmann::json::array();
    for (const Material& m : table.materials) {
        materialList.push_back(materialToJson(m));
    }
    document["materials"] = std::move(materialList);
    nlohmann::json nodes = nlohmann::json::array();
    const std::int32_t r = writeNode(root, section.meshes, 0, nodes);
    const double s = rootScale(meshBoundingBox(root));
    // The tree's root was appended last, at r, so this scaling parent lands at r + 1, which the
    // scene names.
    nodes.push_back({ { "children", { r } }, { "scale", { s, s, s } } });
    document["nodes"] = std::move(nodes);
    document["scene"] = 0;
    document["scenes"] = nlohmann::json::array({ { { "nodes", { r + 1 } } } });

    // A name with invalid UTF-8 gets replacement characters; the default handler would throw.
    const std::string text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::size_t j = (text.size() + 3) / 4 * 4;
    const std::size_t b = section.bin.size();
    // The 20 bytes are the 12-byte file header and the 8-byte head of the JSON chunk, whose text
    // is padded from, say, 101 to 104 bytes. b needs no rounding, because the mesh writer pads its
    // data as it goes.
    const std::size_t total = 20 + j + (b > 0 ? 8 + b : 0);
    std::vector<std::uint8_t> out;
    out.reserve(total);
    appendUint32(out, 0x46546C67u);
    appendUint32(out, 2);
    appendUint32(out, static_cast<std::uint32_t>(total));
    appendUint32(out, static_cast<std::uint32_t>(j));
    appendUint32(out, 0x4E4F534Au);
    out.insert(out.end(), text.begin(), text.end());
    out.resize(20 + j, 0x20);
    // A document without buffers has no BIN chunk: a chunk of length 0 would
    // belong to no buffer.
    if (b > 0) {
        appendUint32(out, static_cast<std::uint32_t>(b));
        appendUint32(out, 0x004E4942u);
        out.insert(out.end(), section.bin.begin(), section.bin.end());
    }
    return out;
}

} // namespace nkgeo::d3::gltf
