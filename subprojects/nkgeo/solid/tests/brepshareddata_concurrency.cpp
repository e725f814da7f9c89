// Sixteen threads ask one body's lazily computed results at once, through
// copies of the body: each result is computed once and all see the same value.
#include <nkgeo/d3/brep.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d3;

// Builds a fresh cylinder body in each of three rounds, holds the threads at a spin barrier and
// then lets them read the mesh, the volume values and both boxes. A thread writes only to its own
// slot of the four address vectors, so these need no lock, and the joins come before the
// comparison. Addresses are compared, not contents, so an equal result stored elsewhere would
// still fail.
TEST(BrepSharedDataConcurrency, SixteenThreadsShareEachResult)
{
    // A result stays computed once asked for, so a round needs its own body. The round also shifts
    // the first request: thread 5 begins with case 1, then 2, then 3.
    for (int round = 0; round < 3; ++round) {
        const auto brep = Brep::create(std::make_shared<const BrepSharedData>(
            std::make_unique<BrepTopology>(kit::makeCylinder(Point3d(0, 0, 0), 3, 7))));
        constexpr int threads = 16;
        std::vector<const PolyBrep*> meshes(threads);
        std::vector<const AreaVolumeCentroid*> values(threads);
        std::vector<const Box3d*> boxes(threads);
        std::vector<const Box3d*> tightBoxes(threads);
        std::atomic<int> waiting { threads };
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) {
            pool.emplace_back([&, i] {
                const auto copy = makeSharedBrep(*brep);
                --waiting;
                while (waiting.load() > 0) {
                    std::this_thread::yield();
                }
                const auto& data = *copy->sharedData();
                // Different threads start with different results.
                switch ((i + round) % 4) {
                case 0:
                    meshes[i] = &data.polyBrep.get();
                    break;
                case 1:
                    values[i] = &data.areaVolumeCentroid.get();
                    break;
                case 2:
                    boxes[i] = &data.boundingBox.get();
                    break;
                default:
                    tightBoxes[i] = &data.tightBoundingBox.get();
                    break;
                }
                // Asking for all four leaves no slot null, whichever case ran first.
                meshes[i] = &data.polyBrep.get();
                values[i] = &data.areaVolumeCentroid.get();
                boxes[i] = &data.boundingBox.get();
                tightBoxes[i] = &data.tightBoundingBox.get();
            });
        }
        for (auto& t : pool) {
            t.join();
        }
        for (int i = 1; i < threads; ++i) {
            EXPECT_EQ(meshes[i], meshes[0]);
            EXPECT_EQ(values[i], values[0]);
            EXPECT_EQ(boxes[i], boxes[0]);
            EXPECT_EQ(tightBoxes[i], tightBoxes[0]);
        }
        // Equal addresses alone would also pass for an empty mesh.
        EXPECT_FALSE(meshes[0]->polyTriangles.empty());
        EXPECT_GT(values[0]->volume, 0.0);
    }
}
