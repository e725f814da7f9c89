// Pictures of bodies: a software render of a whole assembly and outlines, meshes ready.
#include <kelo/testing/fixtures.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/camera.h>
#include <nkgeo/d3/polybrepsimplification.h>
#include <nkgeo/d3/rasterrenderer.h>
#include <nkgeo/d3/stepimport.h>
#include <nkgeo/d3tod2/outline.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace nkgeo;
using namespace nkgeo::d3;

namespace {

// Gives null for an empty fixture text or an import without a root, which the callers turn into a
// skip. They call it before their loops, so parsing is not timed.
std::shared_ptr<const Assembly> fixtureTree(const std::string& relative)
{
    const std::string text = kelo::testing::readFixture(relative);
    if (text.empty()) {
        return nullptr;
    }
    // The level is global to spdlog and is not put back, so benchmarks that run later in the
    // process stay quiet too.
    spdlog::set_level(spdlog::level::off);
    auto root = readStep(text);
    if (root) {
        finalize(*root, nullptr);
    }
    return root;
}

void renderAssembly(benchmark::State& state, const char* file)
{
    const auto root = fixtureTree(file);
    if (!root) {
        state.SkipWithError("fixture absent");
        return;
    }
    const Camera3 camera = computeDefaultCamera(root);
    std::size_t triangles = 0;
    for (auto _ : state) {
        // A new renderer for each pass starts without the triangles of the pass before. Its set-up
        // and destruction count towards the time, and the triangle count has to be taken before it
        // goes.
        RasterRenderer r;
        r.eye = camera.eye;
        r.center = camera.center;
        r.view = orthonormalFrame(camera);
        r.width = 1024;
        r.height = 768;
        r.lineWidth = 1.0;
        r.ambient = Vector3d(0.4, 0.4, 0.4);
        r.insertAssembly(root, CoordinateSystem3d());
        r.render();
        triangles = r.triangles.size();
        benchmark::DoNotOptimize(r.colorBuffer.values.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// The view is the default camera of the body, as in renderAssembly, not a chosen axis. The outline
// is built and destroyed within the timed pass.
void outlineAlongAxis(benchmark::State& state, const char* file)
{
    const auto root = fixtureTree(file);
    if (!root) {
        state.SkipWithError("fixture absent");
        return;
    }
    const Camera3 oblique = computeDefaultCamera(root);
    std::size_t segments = 0;
    for (auto _ : state) {
        const d2::Polygon outline = d3tod2::projectOutline(root, oblique);
        segments = outline.segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["outline segments"] = static_cast<double>(segments);
}

// A gently curved single-face patch of 2 * n * n triangles with its border as one chain.
PolyBrep curvedPatch(int n)
{
    PolyBrep mesh;
    // Vertices lie row by row, n + 1 to a row, in the order the loops below push them, so both
    // must change together. For n = 2, index(1, 2) is 2 * 3 + 1 = 7.
    const auto index = [n](int i, int j) { return static_cast<unsigned>(j * (n + 1) + i); };
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = i * 0.5;
            const double y = j * 0.5;
            mesh.polyVertices.push_back({ Point3d(x, y, 0.05 * (x * x + y * y)) });
        }
    }
    mesh.polyNormals.push_back({ Vector3d(0, 0, 1) });
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // The two triangles of a cell share its diagonal and run counterclockwise seen from
            // +z. For n = 2 the first cell gives 0, 1, 4 and 0, 4, 3.
            PolyTriangle a, b;
            a.polyVertexDescriptorTriangle = { PolyVertexDescriptor(index(i, j)), PolyVertexDescriptor(index(i + 1, j)),
                PolyVertexDescriptor(index(i + 1, j + 1)) };
            b.polyVertexDescriptorTriangle = { PolyVertexDescriptor(index(i, j)),
                PolyVertexDescriptor(index(i + 1, j + 1)), PolyVertexDescriptor(index(i, j + 1)) };
            mesh.polyTriangles.push_back(a);
            mesh.polyTriangles.push_back(b);
            // One entry per triangle, in step with polyTriangles; both belong to face 0.
            mesh.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(0u));
            mesh.polyTriangleDescriptorToFaceDescriptor.push_back(FaceDescriptor(0u));
        }
    }
    // Each of the first three sides stops short of its last corner, which the next side adds, so
    // no corner is doubled. The last side runs down to index(0, 0) again and closes the chain: 4 *
    // n + 1 entries, for n = 2 the vertices 0, 1, 2, 5, 8, 7, 6, 3, 0.
    PolyEdge border;
    for (int k = 0; k < n; ++k) {
        border.polyVertexDescriptors.push_back(PolyVertexDescriptor(index(k, 0)));
    }
    for (int k = 0; k < n; ++k) {
        border.polyVertexDescriptors.push_back(PolyVertexDescriptor(index(n, k)));
    }
    for (int k = n; k > 0; --k) {
        border.polyVertexDescriptors.push_back(PolyVertexDescriptor(index(k, n)));
    }
    for (int k = n; k >= 0; --k) {
        border.polyVertexDescriptors.push_back(PolyVertexDescriptor(index(0, k)));
    }
    mesh.polyEdges.push_back(border);
    mesh.updateBoundingBox();
    mesh.buildFaceTriangleIndex(1);
    return mesh;
}

void simplify(benchmark::State& state)
{
    const PolyBrep mesh = curvedPatch(static_cast<int>(state.range(0)));
    std::size_t left = 0;
    for (auto _ : state) {
        const PolyBrep simple = simplifyPolyBrep(mesh);
        left = simple.polyTriangles.size();
        benchmark::DoNotOptimize(left);
    }
    state.counters["triangles in"] = static_cast<double>(mesh.polyTriangles.size());
    state.counters["triangles out"] = static_cast<double>(left);
}

} // namespace

// The size in the benchmark's name repeats the width and height fixed in renderAssembly, so a
// change there needs new names here.
BENCHMARK_CAPTURE(renderAssembly, as1_1024x768, "step/asm_as1_nested.step")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderAssembly, perforated_tube_1024x768, "step/tube_square_perforated_1to48.step")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(outlineAlongAxis, round_tube, "generated/tube_round_40.step")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(outlineAlongAxis, perforated_tube, "step/tube_square_perforated_1to48.step")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(outlineAlongAxis, as1, "step/asm_as1_nested.step")->Unit(benchmark::kMillisecond);
// 316 cells a side make 2 * 316 * 316 = 199,712 triangles on 317 * 317 = 100,489 vertices.
BENCHMARK(simplify)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderAssembly, center_bracket_1024x768, "step/sm_center_bracket_t2.step")
    ->Unit(benchmark::kMillisecond);
