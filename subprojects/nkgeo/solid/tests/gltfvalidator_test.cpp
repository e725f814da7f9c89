// Every GLB file written for the fixture models and for degenerate bodies
// passes the Khronos glTF validator without errors. Under the sanitizers the
// fixture models are those that stand for the export's roads.
#include "exportbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/d3/sheetassembly.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

using namespace exportbodies;

namespace {

namespace fs = std::filesystem;

// The validator's folder (tools/gltf-check), given by the build.
const fs::path checker = KELO_GLTF_CHECK_DIR;

// Binary mode matters because a GLB file is raw bytes with length fields, so no byte may be
// translated. The stream is closed when the function returns, which flushes the data before a
// caller starts the validator as a separate process on the same path.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Both the installed package and a runnable node are needed. The folder is tested first, so no
// shell is started when the package is absent. Callers skip on false instead of failing.
bool validatorInstalled()
{
    return fs::exists(checker / "node_modules" / "gltf-validator")
        && std::system("node --version >/dev/null 2>&1") == 0;
}

} // namespace

// A sheet part whose outline has 20,000 edges (a wavy star with spikes) and a
// round hole: its plane faces are triangulated by the kit rather than by
// BRepMesh, and the file is as valid as any other.
TEST(GltfValidator, PartOfTwentyThousandEdgesHasNoErrors)
{
    if (!validatorInstalled()) {
        GTEST_SKIP() << "the glTF validator is not installed (tools/install-deps.sh installs it)";
    }
    const int n = 20000;
    d2::Path outline;
    // The modulo makes vertex(n) the very same point as vertex(0), so the last segment closes the
    // outline exactly and not just to within rounding. Odd vertices are drawn in by 3 percent,
    // which makes the spikes: vertex 0 lies at radius 100, vertex 1 at about 97.1. The radius
    // never drops below 58.2 (60 * 0.97), so the hole of radius 10 stays well inside.
    const auto vertex = [&](int i) {
        const double t = 2.0 * std::numbers::pi * (i % n) / n;
        const double r = (100.0 + 40.0 * std::sin(7.0 * t)) * ((i % 2 == 0) ? 1.0 : 0.97);
        return Point2d(r * std::cos(t), r * std::sin(t));
    };
    for (int i = 0; i < n; ++i) {
        outline.emplace_back(vertex(i), vertex(i + 1));
    }
    // Start and end coincide, so this single arc about the origin is a full circle of radius 10.
    const d2::Path hole { d2::Segment(Point2d(10, 0), Point2d(10, 0), Point2d(0, 0), d2::Segment::Type::arcCw) };
    const auto part
        = createSheetAssembly(d2::InnerOuterPolygon { d2::Polygon(outline), { d2::Polygon(hole) } }, 2.0, "part");
    ASSERT_TRUE(part);
    // The process id keeps runs that go on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("nkgeo_gltf_many_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gltf::Material material;
    const auto bytes = gltf::createGlb(*part, { { nullptr, material } });
    const fs::path file = dir / "part.glb";
    write(file, bytes);
    const fs::path report = dir / "report.txt";
    // The quotes let the paths contain spaces. The redirection sends both output streams to the
    // report, so a failure to start node can be read there too.
    const int status = std::system(
        ("node '" + (checker / "validate.mjs").string() + "' '" + file.string() + "' > '" + report.string() + "' 2>&1")
            .c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(status, 0) << text.str();
    // The exit status alone would not show that this file was looked at, so its own line is
    // required as well. The space after the 0 ends the number.
    EXPECT_NE(text.str().find(file.string() + " errors 0 "), std::string::npos) << text.str();
    // The checks above are EXPECTs, so this cleanup runs even when they fail; the report text is
    // already in their messages.
    fs::remove_all(dir);
}

TEST(GltfValidator, FixtureAndDegenerateExportsHaveNoErrors)
{
    if (!validatorInstalled()) {
        GTEST_SKIP() << "the glTF validator is not installed (tools/install-deps.sh installs it)";
    }
    const fs::path dir = fs::temp_directory_path() / ("nkgeo_gltf_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gltf::Material material;
    material.metallicFactor = 0.45;
    material.roughnessFactor = 0.4;
    const std::vector<gltf::MaterialAssignment> materials { { nullptr, material } };
    std::vector<fs::path> files;
    const auto names = stepFixtures();
    // Without this check a missing fixture folder would leave the loop below with nothing to do,
    // and the test would pass without having covered a single model.
    if (names.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    for (const std::string& name : names) {
        if (!kelo::testing::runsInThisBuild(name, meshExportRepresentatives)) {
            continue;
        }
        const auto root = finishedAssembly(name);
        ASSERT_TRUE(root) << name;
        // The output is named after the fixture's stem, so stems must differ from one another and
        // from "empty" and "degenerate", which are used below.
        files.push_back(dir / (fs::path(name).stem().string() + ".glb"));
        write(files.back(), gltf::createGlb(*root, materials));
    }
    // No bodies; a body without edges; one with edges only; one without extent; one of
    // 65538 faces; a Latin-1 name.
    auto degenerate = Assembly::create();
    // The byte E4 on its own is not valid UTF-8, which the JSON part of a GLB must be, so the name
    // cannot be copied through unchanged. The escape ends before the "l", which is no hex digit.
    degenerate->name = "Stahlw\xE4lzer";
    files.push_back(dir / "empty.glb");
    // This must be written before the first addSubAssembly, since the same assembly is then filled
    // for degenerate.glb.
    write(files.back(), gltf::createGlb(*degenerate, materials));
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 0 }))));
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 0, 0, 0 }, { 0, 0, 3 } }, {}, {}, { { 0, 1 } }))));
    // Three equal points give a triangle of zero area, from which no normal can be computed, and a
    // box whose minimum equals its maximum.
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 } }, { { 0, 1, 2 } }, { 0 }))));
    degenerate->addSubAssembly(leaf(meshBody(PolyBrep {})));
    // Face descriptors beyond 16 bits.
    std::vector<kit::Body> boxes(10923, kit::makeBox({ 0, 0, 0 }, 1, 1, 1));
    auto manyFaces = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeCompound(boxes)));
    // The only triangle belongs to the last face. Cut to 16 bits, 65537 would become 1, a
    // different face.
    auto manyFacesMesh = mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 65537 });
    // The box is updated before the mesh is moved into the shared data, as manyFacesMesh must not
    // be relied on afterwards.
    manyFacesMesh.updateBoundingBox();
    manyFaces->setPolyBrep(std::move(manyFacesMesh));
    degenerate->addSubAssembly(leaf(Brep::create(std::move(manyFaces))));
    files.push_back(dir / "degenerate.glb");
    write(files.back(), gltf::createGlb(*degenerate, materials));

    // One validator run takes all the files, so node starts only once; the loop after it looks for
    // each file's own result.
    std::string command = "node '" + (checker / "validate.mjs").string() + "'";
    for (const auto& f : files) {
        command += " '" + f.string() + "'";
    }
    const fs::path report = dir / "report.txt";
    const int status = std::system((command + " > '" + report.string() + "' 2>&1").c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(status, 0) << text.str();
    EXPECT_EQ(text.str().find("  error "), std::string::npos) << text.str();
    for (const auto& f : files) {
        EXPECT_NE(text.str().find(f.string() + " errors 0 "), std::string::npos) << f;
    }
    fs::remove_all(dir);
}

// Node matrices of turned placements out to the largest origin a model may
// have are valid; a placement that no node matrix can carry is refused before
// anything is written.
TEST(GltfValidator, PlacementsAreValidNodeMatricesOrRefused)
{
    const auto body = Brep::fromKitBody(kit::makeBox({ 0, 0, 0 }, 10, 20, 2));
    gltf::Material material;
    const std::vector<gltf::MaterialAssignment> materials { { nullptr, material } };
    // Builds a fresh root for each call, so no placement carries over to the next case. The nine
    // numbers are given axis by axis, three for each.
    const auto placed = [&](Vector3d origin, std::array<double, 9> columns) {
        auto root = Assembly::create();
        root->name = "root";
        root->addSubAssembly(leaf(body, "placed"));
        root->subAssemblies[0]->coordinateSystem.origin = origin;
        root->subAssemblies[0]->coordinateSystem.rotationMatrix.entries = columns;
        return root;
    };
    const double c = std::cos(0.7);
    const double s = std::sin(0.7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refused {
        Vector3d origin;
        std::array<double, 9> columns;
        const char* fault;
    };
    // Each case breaks one rule and keeps the others. In the third, axis 1 is (s, c, 0), which has
    // length 1 but a dot product of s, about 0.64, with axis 0. In the fourth the axes are
    // perpendicular but twice too long.
    for (const Refused& r : { Refused { { 0, 0, 0 }, { 1, 0, 0, 0, nan, 0, 0, 0, 1 }, "matrix entry 4" },
             Refused { { 1e300, 0, 0 }, { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, "origin coordinate 0 is 1e+300" },
             Refused { { 0, 0, 0 }, { 1, 0, 0, s, c, 0, 0, 0, 1 }, "not perpendicular" },
             Refused { { 0, 0, 0 }, { 2, 0, 0, 0, 2, 0, 0, 0, 2 }, "axis 0 has length 2" } }) {
        SCOPED_TRACE(r.fault);
        try {
            gltf::createGlb(*placed(r.origin, r.columns), materials);
            // Reached only if createGlb did not throw; the loop then goes on to the remaining
            // cases.
            ADD_FAILURE() << "written";
        } catch (const NKexception& e) {
            EXPECT_NE(
                std::string(e.what()).find("the placement of the node \"placed\" is refused: "), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(r.fault), std::string::npos) << e.what();
        }
    }

    // The skip comes only here because the refusals above need no validator and are checked on
    // every machine.
    if (!fs::exists(checker / "node_modules" / "gltf-validator")
        || std::system("node --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the glTF validator is not installed (tools/install-deps.sh installs it)";
    }
    const fs::path dir = fs::temp_directory_path() / ("nkgeo_gltf_placed_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<fs::path> files;
    // A turn by 0.7 about y followed by one about z. The axes are perpendicular and of length 1
    // only up to rounding, unlike those of an identity matrix.
    const std::array<double, 9> turned { c * c, c * s, -s, -s, c, 0, s * c, s * s, c };
    for (const Vector3d& origin : { Vector3d(0, 0, 0), Vector3d(1e10, -1e10, 3), Vector3d(-1e10, 1e10, -1e10) }) {
        files.push_back(dir / ("placed" + std::to_string(files.size()) + ".glb"));
        write(files.back(), gltf::createGlb(*placed(origin, turned), materials));
    }
    std::string command = "node '" + (checker / "validate.mjs").string() + "'";
    for (const auto& f : files) {
        command += " '" + f.string() + "'";
    }
    const fs::path report = dir / "report.txt";
    const int status = std::system((command + " > '" + report.string() + "' 2>&1").c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(status, 0) << text.str();
    for (const auto& f : files) {
        EXPECT_NE(text.str().find(f.string() + " errors 0 "), std::string::npos) << text.str();
    }
    fs::remove_all(dir);
}
