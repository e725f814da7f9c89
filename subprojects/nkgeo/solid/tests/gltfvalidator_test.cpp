// Every GLB file written for the fixture models and for degenerate bodies
// passes the Khronos glTF validator without errors. Under the sanitizers the
// fixture models are those that stand for the export's roads.
#include "exportbodies.h"

#include <nkgeo/d3/gltf/glb.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace exportbodies;

namespace {

namespace fs = std::filesystem;

// The validator's folder (tools/gltf-check), given by the build.
const fs::path checker = KELO_GLTF_CHECK_DIR;

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(GltfValidator, FixtureAndDegenerateExportsHaveNoErrors)
{
    if (!fs::exists(checker / "node_modules" / "gltf-validator")
        || std::system("node --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the glTF validator is not installed (tools/install-deps.sh installs it)";
    }
    const fs::path dir = fs::temp_directory_path() / ("nkgeo_gltf_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    gltf::Material material;
    material.metallicFactor = 0.45;
    material.roughnessFactor = 0.4;
    const std::vector<gltf::MaterialAssignment> materials { { nullptr, material } };
    std::vector<fs::path> files;
    for (const std::string& name : stepFixtures()) {
        if (!kelo::testing::runsInThisBuild(name, meshExportRepresentatives)) {
            continue;
        }
        const auto root = finishedAssembly(name);
        ASSERT_TRUE(root) << name;
        files.push_back(dir / (fs::path(name).stem().string() + ".glb"));
        write(files.back(), gltf::createGlb(*root, materials));
    }
    // No bodies; a body without edges; one with edges only; one without extent; one of
    // 65538 faces; a Latin-1 name.
    auto degenerate = Assembly::create();
    degenerate->name = "Stahlw\xE4lzer";
    files.push_back(dir / "empty.glb");
    write(files.back(), gltf::createGlb(*degenerate, materials));
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 0 }))));
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 0, 0, 0 }, { 0, 0, 3 } }, {}, {}, { { 0, 1 } }))));
    degenerate->addSubAssembly(leaf(meshBody(mesh({ { 2, 2, 2 }, { 2, 2, 2 }, { 2, 2, 2 } }, { { 0, 1, 2 } }, { 0 }))));
    degenerate->addSubAssembly(leaf(meshBody(PolyBrep {})));
    // Face descriptors beyond 16 bits.
    std::vector<kit::Body> boxes(10923, kit::makeBox({ 0, 0, 0 }, 1, 1, 1));
    auto manyFaces = std::make_shared<BrepSharedData>(std::make_unique<BrepTopology>(kit::makeCompound(boxes)));
    auto manyFacesMesh = mesh({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 1, 2 } }, { 65537 });
    manyFacesMesh.updateBoundingBox();
    manyFaces->setPolyBrep(std::move(manyFacesMesh));
    degenerate->addSubAssembly(leaf(Brep::create(std::move(manyFaces))));
    files.push_back(dir / "degenerate.glb");
    write(files.back(), gltf::createGlb(*degenerate, materials));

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
