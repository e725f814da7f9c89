// The cost of the 3D exports: a body of about a million triangles compressed
// and written as glTF meshes, its draco compression beside draco's own
// encoder on the same mesh, its three.js JSON, and the STEP file of the
// largest fixture model beside the kit's plain shape writer on the same bodies,
// and the STEP file of prisms over polygons of 1k to 20k edges.
#include <kelo/testing/fixtures.h>
#include <nkcore/deadline.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/assemblyqueries.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/d3/gltf/dracomesh.h>
#include <nkgeo/d3/gltf/meshsection.h>
#include <nkgeo/d3/stepexport.h>
#include <nkgeo/d3/threejs.h>
#include <nkgeo/kit/facesfromcurves.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/stepwrite.h>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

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

// The mesh as draco_encoder reads it: binary PLY, one vertex per mesh vertex
// with its normal and the colour of the first face (the grid's normals follow
// its vertices, and all its faces have one colour).
std::filesystem::path writePly(const Brep& body, const std::filesystem::path& path)
{
    const PolyBrep& mesh = polyBrep(body);
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << mesh.polyVertices.size()
        << "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float ny\nproperty "
           "float "
           "nz\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement face "
        << mesh.polyTriangles.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
    const Vector3d c = body.faceColor(FaceDescriptor(0));
    const std::array<std::uint8_t, 3> color { static_cast<std::uint8_t>(std::lround(c[0] * 255)),
        static_cast<std::uint8_t>(std::lround(c[1] * 255)), static_cast<std::uint8_t>(std::lround(c[2] * 255)) };
    for (std::size_t v = 0; v < mesh.polyVertices.size(); ++v) {
        const Point3d& p = mesh.polyVertices[v].point;
        const Vector3d& n = mesh.polyNormals[v].normal;
        const std::array<float, 6> values { static_cast<float>(p[0]), static_cast<float>(p[1]),
            static_cast<float>(p[2]), static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]) };
        out.write(reinterpret_cast<const char*>(values.data()), sizeof(values));
        out.write(reinterpret_cast<const char*>(color.data()), sizeof(color));
    }
    for (const PolyTriangle& t : mesh.polyTriangles) {
        const std::uint8_t three = 3;
        out.write(reinterpret_cast<const char*>(&three), 1);
        for (const auto v : t.polyVertexDescriptorTriangle) {
            const auto index = static_cast<std::int32_t>(v.value());
            out.write(reinterpret_cast<const char*>(&index), sizeof(index));
        }
    }
    return path;
}

// The encoding time draco_encoder states for itself ("... (N ms to encode)"),
// which leaves out its reading of the file; none when it cannot run.
std::optional<double> dracoEncoderSeconds(const std::filesystem::path& ply, const std::filesystem::path& drc)
{
    const std::string command
        = "draco_encoder -i '" + ply.string() + "' -o '" + drc.string() + "' -cl 5 -qp 16 -qn 8 2>/dev/null";
    std::optional<double> seconds;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512] = {};
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            const std::string text(line);
            const auto end = text.find(" ms to encode");
            const auto start = text.rfind('(', end);
            if (end != std::string::npos && start != std::string::npos) {
                seconds = std::strtod(text.c_str() + start + 1, nullptr) * 1e-3;
            }
        }
        if (::pclose(pipe) != 0) {
            return std::nullopt;
        }
    }
    return seconds;
}

// The export's compression of the million triangles beside draco_encoder on
// the same mesh (the anchor), one after the other in every round; "ratio" is
// ours / draco_encoder's own encoding time. The export's time includes handing
// the mesh to draco; its mesh carries the face descriptors as a fourth
// attribute, which a PLY file cannot.
void BM_DracoCompressBesideDracoEncoder(benchmark::State& state)
{
    const auto& body = millionTriangles();
    const auto dir = std::filesystem::temp_directory_path() / ("kelo-draco-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto ply = writePly(*body, dir / "grid.ply");
    if (!dracoEncoderSeconds(ply, dir / "grid.drc")) {
        std::filesystem::remove_all(dir);
        state.SkipWithError("draco_encoder not found (Debian package draco)");
        return;
    }
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto compressed = gltf::dracoCompress(*body);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(compressed.bytes.data());
        const auto encoder = dracoEncoderSeconds(ply, dir / "grid.drc");
        if (!encoder) {
            state.SkipWithError("draco_encoder failed");
            break;
        }
        ours += s;
        anchor += *encoder;
        state.SetIterationTime(s);
    }
    std::filesystem::remove_all(dir);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["draco_encoder_ms"] = 1e3 * anchor / n;
    state.counters["ratio"] = anchor > 0 ? ours / anchor : 0.0;
}
BENCHMARK(BM_DracoCompressBesideDracoEncoder)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// A prism of height 5 over a star-like polygon of n edges: its two end faces
// have n edges each.
kit::Body polygonPrism(std::size_t n)
{
    std::vector<d2::Segment> loop;
    loop.reserve(n);
    const auto at = [n](std::size_t i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i % n) / static_cast<double>(n);
        const double radius = 100.0 + (i % 2 == 0 ? 0.0 : 3.0);
        return Point2d { radius * std::cos(angle), radius * std::sin(angle) };
    };
    for (std::size_t i = 0; i < n; ++i) {
        loop.emplace_back(at(i), at(i + 1));
    }
    kit::Body faces(1e-4);
    if (!kit::addFaceFromLoops(faces, { loop }, 1e-4)) {
        return kit::Body();
    }
    return kit::makePrism(faces, 5.0);
}

// range(1): in a run that can be stopped, where loops of many edges are
// written in the reading child.
void BM_WriteStepOfAPolygonPrism(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::optional<nkcore::ScopedRunStop> run;
    if (state.range(1) != 0) {
        run.emplace(std::make_shared<nkcore::RunStop>());
    }
    const kit::Body prism = polygonPrism(n);
    if (kit::faceCount(prism) != n + 2) {
        state.SkipWithError("the prism could not be built");
        return;
    }
    spdlog::set_level(spdlog::level::warn);
    kit::StepWriteModel model;
    model.records.push_back({ "prism", &prism, {} });
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = kit::writeStep(model);
        if (!text) {
            state.SkipWithError("the writer failed");
            break;
        }
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["edges"] = static_cast<double>(n);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteStepOfAPolygonPrism)->ArgsProduct({ { 1000, 5000, 20000 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

} // namespace
