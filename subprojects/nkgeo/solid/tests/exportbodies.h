#pragma once
// Bodies with a mesh given by the test, and the fixture assemblies with their
// finished bodies, for the export tests.

#include "fixtures.h"

#include <kelo/testing/sweep.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/polybrep.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/kit/primitives.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace exportbodies {

using namespace nkgeo;
using namespace nkgeo::d3;

// A unit box's topology (6 faces, 12 edges) carrying the given mesh.
inline std::shared_ptr<Brep> meshBody(PolyBrep mesh)
{
    auto shared = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox({ 0, 0, 0 }, 1, 1, 1)));
    mesh.updateBoundingBox();
    shared->setPolyBrep(std::move(mesh));
    return Brep::create(std::move(shared));
}

inline PolyBrep mesh(std::vector<Point3d> points, std::vector<std::array<unsigned, 3>> triangles,
    std::vector<unsigned> faces, std::vector<std::vector<unsigned>> edges = {})
{
    PolyBrep m;
    for (const auto& p : points) {
        m.polyVertices.push_back({ p });
    }
    m.polyNormals.push_back({ Vector3d { 0, 0, 1 } });
    m.polyNormals.push_back({ Vector3d { 0, -1, 0 } });
    for (const auto& t : triangles) {
        PolyTriangle tri;
        for (std::size_t k = 0; k < 3; ++k) {
            tri.polyVertexDescriptorTriangle[k] = PolyVertexDescriptor(t[k]);
            tri.polyNormalDescriptorTriangle[k] = PolyNormalDescriptor(0);
        }
        m.polyTriangles.push_back(tri);
    }
    for (const unsigned f : faces) {
        m.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(f));
    }
    for (const auto& e : edges) {
        PolyEdge edge;
        for (const unsigned v : e) {
            edge.polyVertexDescriptors.push_back(PolyVertexDescriptor(v));
        }
        m.polyEdges.push_back(edge);
    }
    return m;
}

inline std::shared_ptr<Assembly> leaf(std::shared_ptr<const Brep> body, std::string name = {})
{
    auto node = Assembly::create();
    node->setBrep(std::move(body));
    node->name = std::move(name);
    return node;
}

// The STEP fixtures (step/ and generated/), relative to the fixture root.
inline std::vector<std::string> stepFixtures()
{
    std::vector<std::string> names;
    const auto root = fixtures::root();
    if (root.empty()) {
        return names;
    }
    for (const char* folder : { "step", "generated" }) {
        if (!std::filesystem::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() == ".step") {
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The models that stand for the roads of an export of meshes under the
// sanitizers (kelo/testing/sweep.h): one body of planes and cylinders, a
// nested tree of shared parts, shared parts named in a local code page, and
// two coloured bodies side by side.
inline constexpr const char* meshExportRepresentatives[] = { "generated/L90.step", "step/asm_as1_nested.step",
    "step/asm_support_rivnuts.step", "step/ns_cube_cylinder.step" };

// The fixture's tree with its bodies finished; null when the file cannot be read.
inline std::shared_ptr<Assembly> finishedAssembly(const std::string& relative)
{
    const std::string text = fixtures::read(relative);
    if (text.empty()) {
        return nullptr;
    }
    auto root = readStep(text);
    if (root) {
        finalize(*root, nullptr);
    }
    return root;
}

} // namespace exportbodies
