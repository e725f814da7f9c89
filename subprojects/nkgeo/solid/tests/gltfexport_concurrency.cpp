// Parallel glTF exports of one assembly, whose meshes are still to be computed
// when they start, give the bytes of a serial export.
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/gltf/glb.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d3;

// Starts eight threads that export the same tree of two bodies, each placed twice, and compares
// their bytes with one export made afterwards. The serial export has to follow the joins, since
// running it first would leave the meshes computed and the threads nothing to compete for.
TEST(GltfExportConcurrency, ParallelExportsEqualASerialOne)
{
    const auto box = Brep::fromKitBody(kit::makeBox({ 0, 0, 0 }, 10, 20, 30));
    const auto pin = Brep::fromKitBody(kit::makeCylinder({ 0, 0, 0 }, 5, 40));
    auto root = Assembly::create();
    for (int i = 0; i < 4; ++i) {
        auto node = Assembly::create();
        node->setBrep(i % 2 == 0 ? box : pin);
        node->coordinateSystem.origin = { 30.0 * i, 0, 0 };
        root->addSubAssembly(node);
    }
    const std::vector<gltf::MaterialAssignment> materials { { nullptr, {} } };
    std::vector<std::vector<std::uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        // Each thread writes to its own element, and the vector has its final size before the
        // first thread starts, so the references stay valid.
        threads.emplace_back([&] { result = gltf::createGlb(*root, materials); });
    }
    for (auto& t : threads) {
        t.join();
    }
    const auto serial = gltf::createGlb(*root, materials);
    ASSERT_GT(serial.size(), 100u);
    for (const auto& result : results) {
        EXPECT_EQ(result, serial);
    }
}
