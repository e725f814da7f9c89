// Run under ThreadSanitizer in CI: derived values and sub-paths asked for by many threads at once.
#include <nkcore/nkexception.h>
#include <nkgeo/d2/polygon.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using nkgeo::Point2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// Both the number of threads started and the count that the start gate in runTogether waits for,
// so the two must stay equal or the gate never opens.
constexpr int threadCount = 16;

Polygon sheet()
{
    Path path { Segment({ 0, 0 }, { 300, 0 }), Segment({ 300, 0 }, { 300, 150 }), Segment({ 300, 150 }, { 150, 150 }),
        Segment({ 150, 150 }, { 0, 150 }, { 150, 75 }, Segment::Type::arcCcw), Segment({ 0, 150 }, { 0, 0 }) };
    return Polygon(path);
}

// Each thread raises ready and then spins until all 16 have arrived, so the bodies start nearly
// together. All threads are joined before returning, which keeps ready and body alive while they
// are used. An exception leaving body would end the process, so a body must catch what it expects.
template <class Body> void runTogether(Body body)
{
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index t is captured by value because the loop goes on changing its own t while the
        // threads run.
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < threadCount) {
                std::this_thread::yield();
            }
            body(t);
        });
    }
    for (auto& th : threads) {
        th.join();
    }
}

TEST(PolygonConcurrency, EachDerivedValueIsComputedOnceAndShared)
{
    const Polygon p = sheet();
    // Sized before the threads start; each thread writes only its own slot, so the vectors need no
    // lock.
    std::vector<const void*> samples(threadCount);
    std::vector<const void*> areas(threadCount);
    std::vector<const void*> centroids(threadCount);
    std::vector<const void*> sparse(threadCount);
    runTogether([&](int t) {
        // Different threads start with different values so dependencies race too.
        if (t % 2 == 0) {
            centroids[t] = &p.centroid();
            sparse[t] = &p.sparseSamples();
        } else {
            sparse[t] = &p.sparseSamples();
            centroids[t] = &p.centroid();
        }
        samples[t] = &p.boundarySamples();
        areas[t] = p.signedAreaHandle().get() != 0 ? &p.signedAreaHandle().get() : nullptr;
        (void)p.boundingBox();
        (void)p.isCircle();
        (void)p.polyline();
    });
    // One distinct address per vector means that every thread was handed the same stored object,
    // not an equal copy.
    for (const auto* v : { &samples, &areas, &centroids, &sparse }) {
        EXPECT_EQ(std::set<const void*>(v->begin(), v->end()).size(), 1u);
    }
    const auto counts = p.computationCounts();
    for (unsigned c : counts) {
        EXPECT_EQ(c, 1u);
    }
}

TEST(PolygonConcurrency, OneSubPathEntryPerPair)
{
    const Polygon p = sheet();
    std::vector<const Path*> got(threadCount);
    std::vector<const Path*> other(threadCount);
    runTogether([&](int t) {
        got[t] = &p.subPath(IntervalIndex(5), IntervalIndex(3100));
        // Starts 0 to 15 with end 200 make 16 different pairs, hence 16 different addresses.
        other[t] = &p.subPath(IntervalIndex(static_cast<std::uint32_t>(t)), IntervalIndex(200));
    });
    EXPECT_EQ(std::set<const Path*>(got.begin(), got.end()).size(), 1u);
    EXPECT_EQ(std::set<const Path*>(other.begin(), other.end()).size(), static_cast<std::size_t>(threadCount));
    // Entries added later must not move earlier ones, since callers hold references.
    EXPECT_EQ(&p.subPath(IntervalIndex(5), IntervalIndex(3100)), got[0]);
}

TEST(PolygonConcurrency, FailuresAreStoredAndRethrownToEveryAsker)
{
    // A contour too long to sample: the failure is computed once and rethrown to all.
    const Polygon p(
        Path { Segment({ 0, 0 }, { 1e7, 0 }), Segment({ 1e7, 0 }, { 1e7, 1e7 }), Segment({ 1e7, 1e7 }, { 0, 0 }) });
    std::atomic<int> failures { 0 };
    runTogether([&](int) {
        try {
            (void)p.sparseSamples();
        } catch (const NKexception&) {
            ++failures;
        }
    });
    EXPECT_EQ(failures.load(), threadCount);
    // Only the sparse samples are asked for, yet entries 0 and 1 both read 1: a failed computation
    // counts once, like a successful one.
    EXPECT_EQ(p.computationCounts()[0], 1u);
    EXPECT_EQ(p.computationCounts()[1], 1u);
}

} // namespace
