// One GEO drawing read, converted, compared and written on several threads at once.
#include <nkgeo/d2/geo/attributes.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace nkgeo::d2 {
namespace {

TEST(GeoConcurrency, SharedDrawingOnEightThreads)
{
    Scene scene;
    const Point2d a { 0, 0 }, b { 40, 0 }, c { 40, 20 }, d { 0, 20 };
    scene.add(Polygon(Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) }), {}, {});
    scene::Style yellow;
    yellow.strokeColor = scene::Color::yellow;
    scene.add(Segment(Point2d { 5, 5 }, Point2d { 15, 5 }), yellow, {});
    const std::string text = createGeoText(scene);
    // This one drawing is used by all threads at the same time, through const access and without a
    // lock.
    const auto shared = *readGeo(text);
    const auto expected = geoToLayered(shared);
    std::vector<std::thread> threads;
    // One slot per thread, allocated before the threads start: they write to different elements,
    // so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const auto own = readGeo(text);
                // The check of own comes first, so a failed read counts as a failure and is not
                // dereferenced.
                if (!own || geoToLayered(*own) != expected || geoToLayered(shared) != expected || !isEqual(shared, *own)
                    || writeGeo(shared) != text || extractElementAttributes(shared).size() != 1) {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    // Joining first makes the counters final before they are read below.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
} // namespace nkgeo::d2
