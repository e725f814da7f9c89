// Fragment cuts across the scrap of holes: the grid, cuts that keep clear of
// the contour, shared results for translated copies only.
#include "approachsheet.h"
#include "flatpatterns.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/fragmenting.h>
#include <nkcam/nkcamexception.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace nkcam::testing;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

// The smallest distance from points 0.05 apart on the paths to the contour; -1 when a point lies outside it.
double clearanceInside(const std::vector<Path>& paths, const Polygon& hole)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Path& path : paths) {
        for (const Segment& s : path) {
            const std::size_t n = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(s.length / 0.05)) + 1);
            for (const Point2d& p : s.samplePoints(n)) {
                if (!nkgeo::d2::isInside(p, hole, 1e-9)) {
                    return -1;
                }
                for (const Segment& c : hole.segments) {
                    best = std::min(best, std::sqrt(nkgeo::d2::squaredDistance(p, c, 1e-9)));
                }
            }
        }
    }
    return best;
}

std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> plates()
{
    // Plate 0 with a 40 x 20 hole, plate 2 the same 200 to the right, plate 4
    // with a 30 x 30 hole (as many samples as the 40 x 20 one), a 6 x 4 hole in
    // plate 6, and a hole with a part inside it in plate 8.
    return processedSheet({ rectangle(0, 0, 100, 60), rectangle(20, 20, 60, 40), rectangle(200, 0, 300, 60),
        rectangle(220, 20, 260, 40), rectangle(400, 0, 500, 60), rectangle(420, 10, 450, 40),
        rectangle(600, 0, 700, 60), rectangle(620, 20, 626, 24), rectangle(800, 0, 900, 60),
        rectangle(810, 10, 850, 50), rectangle(820, 20, 830, 30) });
}

TEST(Fragmenting, GridCutsKeepClearOfTheHole)
{
    const auto sheet = plates();
    Fragmenting f(sheet);
    f.fragmentSizeOverride = 10.0;
    f.cutEndClearance = 0.5;
    const Fragment fragment = f.fragment(1);
    // 40 wide: 4 lines across it; 20 high: 2 lines along it.
    EXPECT_EQ(fragment.cutCount, 6u);
    EXPECT_EQ(fragment.cuts.size(), 6u);
    EXPECT_EQ(fragment.cutEnds.size(), 6u);
    EXPECT_EQ(fragment.cutPoints.size(), 6u);
    EXPECT_EQ(fragment.contour, 1u);
    EXPECT_NEAR(fragment.cellDiagonal, std::hypot(40.01 / 5, 20.01 / 3), 1e-9);
    // Every cut and half stays inside the hole, at least the clearance from it.
    const Polygon& hole = sheet->contours[1];
    EXPECT_GE(clearanceInside(fragment.cuts, hole), 0.5 - 1e-6);
    EXPECT_GE(clearanceInside(fragment.halfCuts, hole), 0.5 - 1e-6);
    // The cuts span the hole: lines across the 20 side end within 1.2 of it.
    std::size_t across = 0;
    for (const Path& cut : fragment.cuts) {
        double length = 0;
        for (const Segment& s : cut) {
            length += s.length;
        }
        across += std::abs(length - 20.0) <= 2.4 + 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(across, 4u);
    // Four lines crossing two: eight crossings, each on two chords.
    std::size_t crossings = 0;
    for (const auto& points : fragment.cutPoints) {
        crossings += points.size();
    }
    EXPECT_EQ(crossings, 16u);
    EXPECT_DOUBLE_EQ(f.fragmentCutLength(1), f.fragmentCutLength(3));
    EXPECT_GT(f.fragmentCutLength(1), 4 * 17.6 + 2 * 37.6 - 1e-6);
}

TEST(Fragmenting, CopiesShareOnlyTheirOwnShape)
{
    const auto sheet = plates();
    ASSERT_EQ(sheet->contours[1].boundarySamples().points.size(), sheet->contours[5].boundarySamples().points.size());
    ASSERT_EQ(sheet->partTypeIndex[1], sheet->partTypeIndex[5]);
    Fragmenting f(sheet);
    f.fragmentSizeOverride = 10.0;
    f.cutEndClearance = 0.5;
    const Fragment first = f.fragment(1);
    // The translated copy gets the same cuts moved by 200, with the same ends.
    const Fragment copy = f.fragment(3);
    EXPECT_EQ(copy.contour, 3u);
    EXPECT_EQ(copy.cutEnds, first.cutEnds);
    ASSERT_EQ(copy.cuts.size(), first.cuts.size());
    for (std::size_t k = 0; k < copy.cuts.size(); ++k) {
        EXPECT_EQ(copy.cuts[k], nkgeo::d2::translate(Vector2d(200, 0), first.cuts[k]));
    }
    // The 30 x 30 hole has as many samples and no part type either, yet gets cuts of its own shape.
    const Fragment square = f.fragment(5);
    EXPECT_EQ(square, f.computeFragment(5, 10.0));
    EXPECT_GE(clearanceInside(square.cuts, sheet->contours[5]), 0.5 - 1e-6);

    // A hole smaller than the cell size still gets one cut, across its longer side.
    const Fragment small = f.fragment(7);
    ASSERT_EQ(small.cuts.size(), 1u);
    EXPECT_GE(clearanceInside(small.cuts, sheet->contours[7]), 0.5 - 1e-6);
    EXPECT_NEAR(small.cuts[0].front().from.x(), small.cuts[0].back().to.x(), 1e-9);
}

TEST(Fragmenting, CopiesGetTheSameValuesWhicheverIsAskedFirst)
{
    // Copies at offsets that are not exact in binary: a value moved from one
    // copy to another differs in its last digits from one moved the other way.
    std::vector<Polygon> contours;
    for (int k = 0; k < 5; ++k) {
        const double x = 120.37 * k + 0.1;
        contours.push_back(rectangle(x, 0.3, x + 100, 60.3));
        contours.push_back(rectangle(x + 10.7, 10.3, x + 50.9, 30.9));
    }
    const auto sheet = processedSheet(contours);
    const auto askAll = [&](bool backwards) {
        Fragmenting f(sheet);
        f.fragmentSizeOther = 4.0;
        f.cutEndClearance = 0.5;
        std::vector<Fragment> fragments(contours.size());
        std::vector<double> figures(2 * contours.size());
        for (std::uint32_t k = 0; k < contours.size(); ++k) {
            const std::uint32_t c = backwards ? static_cast<std::uint32_t>(contours.size()) - 1 - k : k;
            if (sheet->assignedKinds[c] == 0) {
                fragments[c] = f.fragment(c);
                figures[2 * c] = f.fragmentEffort(c);
                figures[2 * c + 1] = f.fragmentCutLength(c);
            }
        }
        return std::make_pair(fragments, figures);
    };
    const auto forwards = askAll(false);
    ASSERT_FALSE(forwards.first[1].cuts.empty());
    EXPECT_TRUE(askAll(true) == forwards);
}

TEST(Fragmenting, SizesLimitsAndWhichHoles)
{
    const auto sheet = plates();
    Fragmenting f(sheet);
    f.fragmentSizeOther = 2.0;
    f.fragmentSizeScale = 3.0;
    // The computed size: at least the clearance (20 to the plate's edge), at most 16.4.
    EXPECT_DOUBLE_EQ(f.clearance(1), 20.0);
    EXPECT_DOUBLE_EQ(f.fragmentSize(1), 16.4);
    EXPECT_DOUBLE_EQ(f.clearance(10), 10.0);
    EXPECT_DOUBLE_EQ(f.fragmentSize(10), 10.0);
    f.fragmentSizeMode = 1;
    f.fragmentSizeMode1 = 7.0;
    EXPECT_DOUBLE_EQ(f.fragmentSize(10), 21.0 > 16.4 ? 16.4 : 21.0);

    EXPECT_TRUE(f.isFragmentable(1));
    EXPECT_FALSE(f.isFragmentable(0));
    EXPECT_FALSE(f.isFragmentable(9));
    f.maxFragmentCutLength = 1.0;
    EXPECT_FALSE(f.isFragmentable(1));

    struct Case {
        const char* machine;
        const char* nozzle;
        std::uint32_t selector;
        double a, b;
        double largest, smallest;
    };
    for (const Case& c : { Case { "L20", "EAV30", 0, 2, 2, 0, 0 }, Case { "", "EAV30 ", 0, 2, 2, 0, 0 },
             Case { "", "eav30", 0, 2, 2, 0, 0 }, Case { "", "EAV30", 2, 2, 2, 0, 0 },
             Case { "", "EAV30", 0, 2, 2, 6, 8.0 }, Case { "", "EAU100", 1, 6, 6, std::sqrt(72.0), 6.6095 } }) {
        Fragmenting g(sheet);
        g.machineType = c.machine;
        g.nozzleType = c.nozzle;
        g.pieceLimitSelector = c.selector;
        g.pieceLimitA = c.a;
        g.pieceLimitB = c.b;
        const auto [largest, smallest] = fragmentCellLimits(g);
        EXPECT_NEAR(largest, c.largest, 1e-12) << c.nozzle;
        EXPECT_DOUBLE_EQ(smallest, c.smallest) << c.nozzle;
    }

    // A 40 x 12 hole in cells of 10: pieces 8 x 6. With nozzle EAU100 (6.6095)
    // on a class 2 machine the pieces are too thin, so the grid is refined
    // until no side exceeds 6: 6 lines across instead of 4, still 1 along.
    const auto thin = processedSheet({ rectangle(0, 0, 100, 60), rectangle(20, 20, 60, 32) });
    for (const char* nozzle : { "EAU100", "EAV30 " }) {
        Fragmenting fine(thin);
        fine.fragmentSizeOverride = 10.0;
        fine.cutEndClearance = 0.5;
        fine.nozzleType = nozzle;
        fine.pieceLimitA = 2;
        fine.pieceLimitB = 2;
        const Fragment refined = fine.fragment(1);
        EXPECT_EQ(refined.cuts.size(), std::string(nozzle) == "EAU100" ? 7u : 5u) << nozzle;
        EXPECT_GE(clearanceInside(refined.cuts, thin->contours[1]), 0.5 - 1e-6);
    }

    EXPECT_THROW(f.computeFragment(1, std::numeric_limits<double>::quiet_NaN()), nkcam::Exception);
    EXPECT_THROW(f.computeFragment(1, 0.0), nkcam::Exception);
    EXPECT_THROW(f.computeFragment(1, 1e-300), nkcam::Exception);
    EXPECT_THROW(f.fragment(99), nkcam::Exception);
    EXPECT_THROW(f.clearance(0), nkcam::Exception);
}

// Every hole of the drawn flat patterns: its fragment cuts stay inside it and
// never touch its contour. (Crossings pushed off the contour may leave a cut
// closer to it than the end clearance in a narrow corner; only touching
// sends a hole to the straight fallback.)
TEST(Fragmenting, HolesOfTheDrawnFlatPatterns)
{
    for (const std::string& file : flatPatternFiles()) {
        const auto flat = flatPattern(file);
        if (!flat) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent("dxf/" + file);
            continue;
        }
        SCOPED_TRACE(file);
        std::vector<Polygon> contours { flat->outerPolygon };
        contours.insert(contours.end(), flat->innerPolygons.begin(), flat->innerPolygons.end());
        const auto sheet = processedSheet(contours);
        for (const double size : { 2.0, 5.0 }) {
            Fragmenting f(sheet);
            f.fragmentSizeOverride = size;
            f.cutEndClearance = 0.3;
            for (std::uint32_t c = 1; c < contours.size(); ++c) {
                SCOPED_TRACE(testing::Message() << "hole " << c << " size " << size);
                const Fragment fragment = f.fragment(c);
                EXPECT_EQ(fragment.cutCount, fragment.cuts.size());
                EXPECT_GT(clearanceInside(fragment.cuts, sheet->contours[c]), 1e-4);
                EXPECT_GT(clearanceInside(fragment.halfCuts, sheet->contours[c]), 1e-4);
            }
        }
    }
}

// The sample of a contour nearest to a point.
nkgeo::d1::IntervalIndex nearestSample(const std::vector<Point2d>& samples, const Point2d& p)
{
    std::size_t best = 0;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        if (nkgeo::norm(samples[k] - p) < nkgeo::norm(samples[best] - p)) {
            best = k;
        }
    }
    return nkgeo::d1::IntervalIndex { static_cast<std::uint32_t>(best) };
}

// Each end of a cut stops short of the contour by up to 1.2. Across a hole
// narrower than the two clearances together the ends pass each other, and a
// half from the middle runs past the far end: such a chord gets no cut at
// all, since every cut there would run out of the hole into the part. Chords
// across squares and circles from too small to just large enough, at several
// clearances, with a crossing chord and without; on the small holes the grid
// cuts fail and the holes get straight chords instead.
TEST(Fragmenting, StraightCutsNeverRunOutOfASmallHole)
{
    struct Hole {
        const char* what;
        Polygon contour;
        Point2d centre;
        double width;
    };
    const auto circle = [](double x, double y, double d) {
        const Point2d start(x + d / 2, y);
        return Polygon(Path { Segment(start, start, Point2d(x, y), Segment::Type::arcCcw) });
    };
    const std::vector<Hole> holes {
        { "1 mm square", rectangle(10, 10, 11, 11), Point2d(10.5, 10.5), 1.0 },
        { "1.5 mm square", rectangle(10, 10, 11.5, 11.5), Point2d(10.75, 10.75), 1.5 },
        { "2.5 mm square", rectangle(10, 10, 12.5, 12.5), Point2d(11.25, 11.25), 2.5 },
        { "3 mm square", rectangle(10, 10, 13, 13), Point2d(11.5, 11.5), 3.0 },
        { "1 mm circle", circle(10.5, 10.5, 1.0), Point2d(10.5, 10.5), 1.0 },
        { "2 mm circle", circle(11, 11, 2.0), Point2d(11, 11), 2.0 },
        { "3.2 mm circle", circle(11.6, 11.6, 3.2), Point2d(11.6, 11.6), 3.2 },
    };
    for (const Hole& hole : holes) {
        const auto sheet = processedSheet({ rectangle(0, 0, 30, 30), hole.contour });
        const Polygon& contour = sheet->contours[1];
        const auto& points = contour.boundarySamples().points;
        const std::vector<Point2d> samples(points.begin(), points.end());
        const double r = hole.width / 2;
        const Point2d c = hole.centre;
        const std::vector<Fragmenting::Chord> horizontal { { nearestSample(samples, Point2d(c.x() - r, c.y())),
            nearestSample(samples, Point2d(c.x() + r, c.y())) } };
        const std::vector<Fragmenting::Chord> vertical { { nearestSample(samples, Point2d(c.x(), c.y() - r)),
            nearestSample(samples, Point2d(c.x(), c.y() + r)) } };
        for (const double clearance : { 0.3, 0.6, 1.2 }) {
            SCOPED_TRACE(testing::Message() << hole.what << ", clearance " << clearance);
            Fragmenting f(sheet);
            f.cutEndClearance = clearance;
            for (const bool grid : { true, false }) {
                // Chords of one direction only have no crossings to fail on.
                const Fragment fragment = f.convertPointPairsToFragment(
                    1, contour, samples, 0.0, horizontal, grid ? vertical : std::vector<Fragmenting::Chord> {}, 1, 1);
                EXPECT_GE(clearanceInside(fragment.cuts, contour), 0.99 * clearance) << "grid " << grid;
                EXPECT_GE(clearanceInside(fragment.halfCuts, contour), 0.99 * clearance) << "grid " << grid;
                // Where the clearances leave 0.6 between the ends, the cut is there.
                if (hole.width >= 2 * clearance + 0.6 + 1e-6) {
                    EXPECT_FALSE(fragment.cuts.empty()) << "grid " << grid;
                }
            }
        }
    }
}

} // namespace
