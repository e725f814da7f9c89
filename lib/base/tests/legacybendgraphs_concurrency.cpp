// Loads on several threads at once: each converts the legacy bend graphs of
// its own archive, shares them among its own work steps and never sees the
// graphs of another load.
#include <kelo/base/cam/stored/legacybendgraphconversions.h>
#include <kelo/base/cam/stored/workstepstored.h>
#include <kelo/testing/archivebytes.h>
#include <nkcad/bendgraph/bendgraphstored.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/stored/portableinput.h>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace {

using kelo::cam::LegacyBendGraphConversions;
using kelo::cam::WorkStep;
using nkcad::bendgraph::LegacyBendGraph;

// Two steps of version 3 whose internal details of version 1 share one
// legacy graph of `flanges` flanges.
std::string twoStepsSharingALegacyGraph(int flanges)
{
    auto legacy = std::make_shared<LegacyBendGraph>();
    for (int i = 0; i < flanges; ++i) {
        // The number of vertices is what the test later tells the graphs apart by; the areas
        // merely grow in width, 10, 11 and so on.
        legacy->addVertex(nkgeo::d2::createArea(nkgeo::Box2d { { 0, 0 }, { 10.0 + i, 5 } }));
    }
    std::ostringstream out;
    {
        // A cereal archive is sure to have written everything only once it is destroyed, so the
        // block ends before out is read.
        cereal::PortableBinaryOutputArchive ar(out);
        ar(legacy);
    }
    kelo::testing::ArchiveBytes b;
    for (int i = 0; i < 2; ++i) {
        if (i == 0) {
            b.u32(3);
        }
        b.i32(5).u32(0).u32(0).u8(1).u32(0).u32(0).i32(0);
        if (i == 0) {
            // The two ones differ in meaning. Here it is the class version, which cereal stores
            // once per archive, followed by the graph. In the second step it is the id of the
            // pointer already read, which makes both steps share one graph.
            b.u32(1).body(out.str());
        } else {
            b.u32(1);
        }
        b.u32(0);
        if (i == 0) {
            b.u32(3);
        }
        b.u8(0).u8(0);
    }
    return b.str();
}

TEST(LegacyBendGraphConversions, LoadsOnManyThreadsKeepTheirOwnConversions)
{
    constexpr int threads = 8;
    constexpr int loads = 40;
    std::vector<std::string> archives;
    for (int t = 0; t < threads; ++t) {
        // Archive t holds t + 1 flanges, so a graph from another thread's load shows by its vertex
        // count.
        archives.push_back(twoStepsSharingALegacyGraph(t + 1));
    }
    // Each thread writes its own counter, read after the joins, so no lock is needed.
    std::vector<int> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < loads; ++i) {
                std::istringstream in(archives[t]);
                const nkgeo::stored::SharedPointerTypeCheck typeCheck;
                const LegacyBendGraphConversions conversions;
                cereal::PortableBinaryInputArchive ar(in);
                WorkStep a;
                WorkStep b;
                ar(a, b);
                const auto& graph = a.internalDetails.bendGraph;
                // Equal graphs are not enough: both steps must point to the same object.
                if (!graph || b.internalDetails.bendGraph != graph
                    || graph->numVertices() != static_cast<std::size_t>(t + 1)) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

} // namespace
