// One approach builder shared by 8 threads: every lead-in, re-entry,
// overtravel, lead-out and lookup equals what a single thread gets from a
// builder of its own, whatever order the threads fill the caches in.
#include "approachsheet.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/fragmenting.h>
#include <nkcam/manufacturer/trumpf/laser/thicknesslookup.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace nkcam::testing;
using nkgeo::Point2d;
using nkgeo::d1::IntervalIndex;

// Answers are compared position by position, so two runs are equal when they made the same
// requests in the same order. The doubles are compared exactly, without a tolerance.
struct Answers {
    std::vector<ApproachPiece> pieces;
    std::vector<nkgeo::d2::Path> paths;
    std::vector<double> numbers;
    friend bool operator==(const Answers&, const Answers&) = default;
};

// Every request for contour c at a few start samples, starting at `first` so
// that threads ask in different orders.
Answers ask(const Approach& approach, std::uint32_t contours, std::uint32_t first)
{
    Answers a;
    const std::unordered_map<std::int32_t, double> table { { 10, 1.0 }, { 25, 2.0 }, { 40, 3.0 } };
    // With 8 contours and first = 3 the contours are asked in the order 3, 4, 5, 6, 7, 0, 1, 2.
    for (std::uint32_t k = 0; k < contours; ++k) {
        const std::uint32_t c = (k + first) % contours;
        const auto& p = approach.parts->contours[c];
        const auto n = static_cast<std::uint32_t>(p.boundarySamples().points.size());
        for (std::uint32_t s = 0; s < 4; ++s) {
            const IntervalIndex i { s * n / 4 };
            const bool direction = s % 2 == 0;
            // One pass adds five pieces, one number and one path, and the contour adds two more
            // numbers after its four passes. The test below cuts the vectors into blocks by these
            // counts, so a request added here has to be counted there too.
            a.pieces.push_back(approach.normalLeadIn("T1", c, i, direction));
            a.pieces.push_back(approach.longestSettingsLeadIn("T1", c, i, direction, false));
            a.numbers.push_back(approach.canUseSettingsLeadIn("T1", c, i, false, direction, false) ? 1.0 : 0.0);
            a.pieces.push_back(approach.kerfReentry("T1", c, i, -1, direction, {}));
            a.pieces.push_back(
                approach.kerfReentry("T1", c, i, -1, direction, { ApproachSetting { 1.5 + s, 0, 0, 0, 1 }, 2 }));
            a.pieces.push_back(approach.overtravel("T1", c, i, -1, direction));
            a.paths.push_back(approach.leadOut("T1", c, p.boundarySamples().points[i], 0.0));
        }
        a.numbers.push_back(approach.leadOutLength("T1"));
        a.numbers.push_back(nearestThicknessEntry(0.5 + 0.1 * c, table));
    }
    return a;
}

TEST(ApproachThreads, ConcurrentRequestsEqualOneThread)
{
    // Two plates with three holes each, close enough that lead-ins compete.
    std::vector<nkgeo::d2::Polygon> contours;
    // The plates span x 10 to 70 and 80 to 140, so they lie 10 apart. With a square hole, a slot
    // and a circle of radius 5 in both, there are eight contours.
    for (const double x : { 10.0, 80.0 }) {
        contours.push_back(rectangle(x, 10, x + 60, 50));
        contours.push_back(rectangle(x + 5, 15, x + 15, 25));
        contours.push_back(rectangle(x + 20, 15, x + 26, 45));
        contours.push_back(nkgeo::d2::Polygon(nkgeo::d2::Path { nkgeo::d2::Segment(
            Point2d(x + 45, 30), Point2d(x + 45, 30), Point2d(x + 40, 30), nkgeo::d2::Segment::Type::arcCw) }));
    }
    const auto sheet = processedSheet(contours);
    const auto technology = technologyFor(2.0, 200, 100, 2, GasType::O2);
    const auto count = static_cast<std::uint32_t>(contours.size());

    const Approach alone(technology, sheet, nullptr);
    const Answers expected = ask(alone, count, 0);

    // A second builder, so that nothing the single run requested is already stored when the
    // threads start.
    const Approach shared(technology, sheet, nullptr);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it. The locals captured by
        // reference outlive the threads because of the joins below.
        threads.emplace_back([&, t] {
            // Rotate back so that each thread's answers line up with the single run.
            Answers got = ask(shared, count, t % count);
            Answers aligned;
            const std::size_t perContourPieces = 4 * 5;
            const std::size_t perContourPaths = 4;
            const std::size_t perContourNumbers = 4 + 2;
            for (std::uint32_t k = 0; k < count; ++k) {
                // Contour k sits in the block where this thread reached it. With t = 3 and count =
                // 8, contour 0 is in block (0 + 8 - 3) % 8 = 5. Adding count first keeps the
                // unsigned difference from wrapping below zero.
                const std::uint32_t slot = (k + count - t % count) % count;
                aligned.pieces.insert(aligned.pieces.end(), got.pieces.begin() + slot * perContourPieces,
                    got.pieces.begin() + (slot + 1) * perContourPieces);
                aligned.paths.insert(aligned.paths.end(), got.paths.begin() + slot * perContourPaths,
                    got.paths.begin() + (slot + 1) * perContourPaths);
                aligned.numbers.insert(aligned.numbers.end(), got.numbers.begin() + slot * perContourNumbers,
                    got.numbers.begin() + (slot + 1) * perContourNumbers);
            }
            if (!(aligned == expected)) {
                ++mismatches;
            }
        });
    }
    // Joining comes before the counter is checked, and a std::thread destroyed while still
    // joinable would terminate the program.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(FragmentingThreads, ConcurrentFragmentsEqualOneThread)
{
    // Plates with two hole shapes each, every shape repeated on the sheet.
    std::vector<nkgeo::d2::Polygon> contours;
    // Six plates 100 wide at a pitch of 120 give 18 contours, and the same three shapes recur at
    // different x.
    for (int k = 0; k < 6; ++k) {
        const double x = 120.0 * k;
        contours.push_back(rectangle(x, 0, x + 100, 60));
        contours.push_back(rectangle(x + 10, 10, x + 50, 30));
        contours.push_back(nkgeo::d2::Polygon(nkgeo::d2::Path { nkgeo::d2::Segment(
            Point2d(x + 85, 40), Point2d(x + 85, 40), Point2d(x + 70, 40), nkgeo::d2::Segment::Type::arcCw) }));
    }
    const auto sheet = processedSheet(contours);
    const auto configure = [](Fragmenting& f) {
        f.fragmentSizeOther = 4.0;
        f.fragmentSizeScale = 1.0;
        f.cutEndClearance = 0.5;
    };
    // Results are stored by contour index, not by request order, so runs with different starting
    // contours compare directly and need no realignment.
    const auto askAll = [&](const Fragmenting& f, std::uint32_t first) {
        std::vector<Fragment> fragments(contours.size());
        std::vector<double> figures(2 * contours.size());
        for (std::uint32_t k = 0; k < contours.size(); ++k) {
            const std::uint32_t c = (k + first) % static_cast<std::uint32_t>(contours.size());
            // Skipped contours keep their default entries in both runs and so compare equal.
            if (sheet->assignedKinds[c] != 0) {
                continue;
            }
            fragments[c] = f.fragment(c);
            figures[2 * c] = f.fragmentEffort(c);
            figures[2 * c + 1] = f.isFragmentable(c) ? 1.0 : 0.0;
        }
        return std::make_pair(fragments, figures);
    };
    Fragmenting alone(sheet);
    configure(alone);
    const auto expected = askAll(alone, 0);
    Fragmenting shared(sheet);
    configure(shared);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Modulo the 18 contours the starts are 0, 5, 10, 15, 2, 7, 12 and 17, so no two
            // threads begin at the same contour.
            if (askAll(shared, t * 5) != expected) {
                ++mismatches;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
