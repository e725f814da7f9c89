// The cost of the 3D exports: a body of about a million triangles compressed
// and written as glTF meshes, its three.js JSON, and the STEP file of the
// largest fixture model beside the kit's plain shape writer on the same bodies.
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/gltf/meshsection.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/d3/threejs.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/stepwrite.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace nkgeo;
using namespace nkgeo::d3;

// A wavy grid of n x n quads (2 n^2 triangles) with its border as one edge.
std::shared_ptr<const Brep> gridBody(unsigned n)
{
    PolyBrep mesh;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const double x = i * 0.5;
            const double y = j * 0.5;
            mesh.polyVertices.push_back({ Point3d { x, y, std::sin(x * 0.1) * std::cos(y * 0.07) * 20.0 } });
            const double nx = -std::cos(x * 0.1) * 0.1;
            const double len = std::sqrt(1.0 + nx * nx);
            mesh.polyNormals.push_back({ Vector3d { nx / len, 0.0, 1.0 / len } });
        }
    }
    const auto at = [n](unsigned i, unsigned j) { return j * (n + 1) + i; };
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            for (const auto& t : { std::array<unsigned, 3> { at(i, j), at(i + 1, j), at(i + 1, j + 1) },
                     std::array<unsigned, 3> { at(i, j), at(i + 1, j + 1), at(i, j + 1) } }) {
                PolyTriangle tri;
                for (std::size_t k = 0; k < 3; ++k) {
                    tri.polyVertexDescriptorTriangle[k] = PolyVertexDescriptor(t[k]);
                    tri.polyNormalDescriptorTriangle[k] = PolyNormalDescriptor(t[k]);
                }
                mesh.polyTriangles.push_back(tri);
                mesh.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor((i / 64) % 6));
            }
        }
    }
    PolyEdge border;
    for (unsigned i = 0; i <= n; ++i) {
        border.polyVertexDescriptors.push_back(PolyVertexDescriptor(at(i, 0)));
    }
    mesh.polyEdges.push_back(border);
    mesh.updateBoundingBox();
    auto shared = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeBox({ 0, 0, 0 }, 1, 1, 1)));
    shared->setPolyBrep(std::move(mesh));
    return Brep::create(std::move(shared));
}

const std::shared_ptr<const Brep>& millionTriangles()
{
    static const auto body = gridBody(708);
    return body;
}

void BM_DracoCompressAndWriteMeshes(benchmark::State& state)
{
    const auto& body = millionTriangles();
    const gltf::MaterialTable table = gltf::materialTable({}, { body });
    for (auto _ : state) {
        auto section = gltf::writeMeshes({ body }, table);
        benchmark::DoNotOptimize(section.bin.data());
    }
    state.counters["triangles"] = 2.0 * 708 * 708;
}
BENCHMARK(BM_DracoCompressAndWriteMeshes)->Unit(benchmark::kMillisecond);

void BM_ThreeJsJson(benchmark::State& state)
{
    // About a million vertices.
    static const auto body = gridBody(999);
    for (auto _ : state) {
        auto text = toThreeJsJson(*body);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["vertices"] = 1000.0 * 1000.0;
}
BENCHMARK(BM_ThreeJsJson)->Unit(benchmark::kMillisecond);

// The fixture model of the largest file, with its bodies finished.
const std::shared_ptr<Assembly>& largestFixture()
{
    static const std::shared_ptr<Assembly> root = [] {
        const auto dir = kelo::testing::fixturesRoot();
        std::filesystem::path largest;
        if (!dir.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(dir / "step")) {
                if (largest.empty() || entry.file_size() > std::filesystem::file_size(largest)) {
                    largest = entry.path();
                }
            }
        }
        if (largest.empty()) {
            return std::shared_ptr<Assembly>();
        }
        auto tree = readStep(kelo::testing::readFixture(largest.lexically_relative(dir).string()));
        if (tree) {
            finalize(*tree, nullptr);
        }
        return tree;
    }();
    return root;
}

void BM_CreateStepOfTheLargestFixture(benchmark::State& state)
{
    const auto& root = largestFixture();
    if (!root) {
        state.SkipWithError("fixtures not found");
        return;
    }
    spdlog::set_level(spdlog::level::warn);
    for (auto _ : state) {
        auto text = createStep(root, {});
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CreateStepOfTheLargestFixture)->Unit(benchmark::kMillisecond);

void BM_KitShapeWriterOfTheLargestFixture(benchmark::State& state)
{
    const auto& root = largestFixture();
    if (!root) {
        state.SkipWithError("fixtures not found");
        return;
    }
    spdlog::set_level(spdlog::level::warn);
    std::vector<const kit::Body*> bodies;
    for (const auto& body : collectBreps(*root)) {
        bodies.push_back(&body->topology().iwBrep());
    }
    for (auto _ : state) {
        auto text = kit::writeStepShapesOnly(bodies);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_KitShapeWriterOfTheLargestFixture)->Unit(benchmark::kMillisecond);

} // namespace
