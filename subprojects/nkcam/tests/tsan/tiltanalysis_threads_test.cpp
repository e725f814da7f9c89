// Tilt heights and extents asked from many threads at once fill the shared
// caches once and agree with the answers of a single thread.
#include "../tiltfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace tiltfixture;

// Nozzle and pivot are boundary sample numbers of the piece.
struct Query {
    std::uint32_t piece;
    std::uint32_t nozzle;
    std::uint32_t pivot;
};

std::vector<Polygon> sheetPieces()
{
    std::vector<Polygon> pieces;
    // Each round adds a piece between two slats, one across three slats and an L across the slat
    // at 50 + 200 * i, so the queries meet different kinds of support.
    for (int i = 0; i < 6; ++i) {
        pieces.push_back(rectangle(10 + 200 * i, 10, 40 + 200 * i, 110));
        pieces.push_back(rectangle(10 + 200 * i, 200, 160 + 200 * i, 300));
        pieces.push_back(lShape(13 + 200 * i, 400, 60, 90));
    }
    return pieces;
}

TEST(TiltAnalysisThreads, ConcurrentQueriesAgreeWithOneThread)
{
    const std::vector<Polygon> pieces = sheetPieces();
    std::vector<Query> queries;
    for (std::uint32_t p = 0; p < pieces.size(); ++p) {
        const auto samples = static_cast<std::uint32_t>(pieces[p].boundarySamples().points.size());
        for (const std::uint32_t k : { 0u, samples / 4, samples / 2, samples - 1 }) {
            queries.push_back(Query { p, k, samples / 3 });
        }
    }
    // Answers every query on one thread first. No shape ids are given, so the 18 pieces are 18
    // shapes and none shares its group with another.
    auto serial = analysis(pieces, Options { .slats = Grid { 0, 6 } });
    std::vector<double> heights;
    std::vector<nkcam::laser::TiltExtent> extents;
    for (const Query& q : queries) {
        heights.push_back(serial->tiltHeight(q.piece, q.nozzle, q.pivot));
        extents.push_back(serial->tiltExtent(q.piece, q.nozzle, true));
    }

    // A fresh object with nothing computed yet; asking the first one again would not test the
    // first fill.
    auto shared = analysis(pieces, Options { .slats = Grid { 0, 6 } });
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop variable t is captured by value because it changes while the threads run.
        threads.emplace_back([&, t] {
            for (std::size_t n = 0; n < queries.size(); ++n) {
                // Each thread walks the queries from a different start, so first fills race.
                const std::size_t i = (n + static_cast<std::size_t>(t) * 5) % queries.size();
                const Query& q = queries[i];
                // Compares exactly, without a tolerance: the same query must give the same bits
                // whichever thread computed it.
                if (shared->tiltHeight(q.piece, q.nozzle, q.pivot) != heights[i]
                    || !(shared->tiltExtent(q.piece, q.nozzle, true) == extents[i])
                    || shared->mayTilt(q.piece) != serial->mayTilt(q.piece)) {
                    ++mismatches;
                }
            }
        });
    }
    // Joining comes before the counter is read and before the captured locals go away.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
