// Pieces cut free on the slats: grouping, support polygons, tip-up heights
// and tilt extents on hand-built sheets.
#include "tiltfixture.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/nozzle.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace tiltfixture;
using nkcam::laser::ContactPoint;
using nkcam::laser::PhaseRange;
using nkcam::laser::SlatCrossing;
using nkcam::laser::SupportPolygon;
using nkcam::laser::TiltAnalysis;
using nkcam::laser::TiltExtent;
using nkcam::manufacturer::trumpf::laser::MaterialClass;

// Puts the corners in one fixed order, so that two polygons compare equal when they have the same
// corners, whichever corner comes first and whichever way round they run. The argument is a copy,
// so the caller's polygon keeps its order.
SupportPolygon sorted(SupportPolygon p)
{
    std::sort(p.begin(), p.end());
    return p;
}

TEST(TiltGrouping, RegularGridGroupsByShapeAndSlatPhase)
{
    // Copies at x 10, 60 and 110 stand on the 50 mm grid alike; x 11 does not.
    auto a = analysis({ rectangle(10, 10, 40, 40), rectangle(60, 100, 90, 130), rectangle(110, 10, 140, 40),
                          rectangle(11, 200, 41, 230), rectangle(160, 10, 190, 40) },
        Options { .shapeIds = { 7, 7, 7, 7, 8 } });
    // Modulo the 50 mm slat pitch, x 10, 60 and 110 all leave 10, while 11 leaves 11. Piece 4 also
    // leaves 10 but has shape id 8, so it stays alone. Piece 1 lies 90 mm higher than piece 0,
    // which is no multiple of the 20 mm tip pitch, and still joins: the height on the sheet does
    // not split a group.
    const std::vector<std::vector<std::uint32_t>> expected { { 0, 1, 2 }, { 3 }, { 4 } };
    EXPECT_EQ(a->groups(), expected);
    // The representative is the piece with the lowest index in the group; a piece alone in its
    // group represents itself.
    EXPECT_EQ(a->representative(2), 0u);
    EXPECT_EQ(a->representative(3), 3u);
}

TEST(TiltGrouping, ExactSlatsGroupBySlatPatternUnderThePiece)
{
    // Slats just outside the boxes (by 0.0001) still count; piece 2 has one slat more.
    Exact exact;
    exact.positions
        = { { 100, 0, 0 }, { 150, 0, 0 }, { 300, 0, 0 }, { 350, 0, 0 }, { 500, 0, 0 }, { 520, 0, 0 }, { 550, 0, 0 } };
    const double e = 0.0001;
    auto a = analysis(
        { rectangle(100 + e, 0, 150 - e, 30), rectangle(300 + e, 50, 350 - e, 80), rectangle(500 + e, 0, 550 - e, 30) },
        Options { .slats = exact, .shapeIds = { 5, 5, 5 } });
    // Measured from the first slat, pieces 0 and 1 both see slats at 0 and 50, although they lie
    // 200 mm apart in x and 50 mm in y. Piece 2 sees 0, 20 and 50.
    const std::vector<std::vector<std::uint32_t>> expected { { 0, 1 }, { 2 } };
    EXPECT_EQ(a->groups(), expected);
}

TEST(TiltGrouping, PhaseRangesOfTheLayouts)
{
    // Exact slats have no offsets to run through and give the same plain range whatever the sheet;
    // for a grid, its own two numbers, here 4 and 12, come back as the first and fourth value.
    EXPECT_EQ(analysis({ rectangle(0, 0, 10, 10) }, Options { .slats = Exact {} })->phases(0),
        (PhaseRange { 0, 1, 1, 1, 1 }));
    EXPECT_EQ(analysis({ rectangle(0, 0, 10, 10) }, Options { .slats = Grid { 4, 12 } })->phases(0),
        (PhaseRange { 4, 2, 2, 12, 20 }));
}

TEST(TiltSupport, ContactPointsOfSlatCrossings)
{
    // The first three cases have a single slat, whose contact line is widened to x 100 and 101 so
    // that a polygon results. From 10 to 40 the tips 15 and 30 carry. From 16 to 29 there is no
    // tip, so the ends of the crossing stand in. From 20 to 40 only tip 30 carries, and it is
    // stretched to 31.
    struct Case {
        std::vector<SlatCrossing> crossings;
        SupportPolygon expected;
    };
    // Tips at 0, 15, 30, ...
    const std::vector<Case> cases {
        { { { 100, 10, 40 } }, { { 100, 15 }, { 100, 30 }, { 101, 15 }, { 101, 30 } } },
        { { { 100, 16, 29 } }, { { 100, 16 }, { 100, 29 }, { 101, 16 }, { 101, 29 } } },
        { { { 100, 20, 40 } }, { { 100, 30 }, { 100, 31 }, { 101, 30 }, { 101, 31 } } },
        { { { 100, -20, 20 }, { 150, 0, 45 } }, { { 100, -15 }, { 100, 15 }, { 150, 0 }, { 150, 45 } } },
    };
    // With two slats nothing is widened in x. On the first, from -20 to 20, only the outermost
    // tips -15 and 15 become corners, not 0; on the second, the tips at 0 and 45 count although
    // they lie exactly on the ends of the crossing.
    for (const Case& c : cases) {
        // The lower end of the first crossing differs from case to case (10, 16, 20, -20), so
        // printing it tells which one failed.
        EXPECT_EQ(sorted(TiltAnalysis::contactHull(c.crossings, 0, 15)), sorted(c.expected))
            << c.crossings.front().lowY;
    }
}

TEST(TiltSupport, ExactSlatsInsideTheMargin)
{
    Exact exact;
    exact.positions = { { 100, 0, 0 }, { 200, 0, 0 }, { 300, 0, 0 } };
    exact.margin = 5;
    auto a = analysis({ rectangle(90, 0, 310, 50) }, Options { .slats = exact });
    const std::vector<SlatCrossing> crossings = a->exactCrossings(0);
    // Fatal on purpose: the loop below indexes three crossings and must not run with fewer.
    ASSERT_EQ(crossings.size(), 3u);
    // The outer slats come inwards by the margin of 5, from 100 to 105 and from 300 to 295, which
    // makes the support narrower; the middle slat stays at 200.
    const std::vector<std::int32_t> xs { 105, 200, 295 };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(crossings[i].x, xs[i]);
        EXPECT_EQ(crossings[i].lowY, 0);
        // The meeting point at the top edge is truncated: 50 or just below it.
        EXPECT_NEAR(crossings[i].highY, 50, 1);
    }
}

TEST(TiltSupport, NarrowPieceBetweenSlatsRestsOnNothing)
{
    // Piece 0 spans x 10 to 40 and fits between the slats at 0 and 50; piece 1 spans 10 to 160 and
    // lies on those at 50, 100 and 150.
    auto a = analysis({ rectangle(10, 10, 40, 110), rectangle(10, 10, 160, 110) });
    EXPECT_TRUE(a->gridCrossings(0, 0).empty());
    EXPECT_TRUE(a->supportPolygon(0, 0, 0).empty());
    const std::vector<SlatCrossing> crossings = a->gridCrossings(1, 0);
    ASSERT_EQ(crossings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(crossings[i].x, 50 * static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(crossings[i].lowY, 10);
        EXPECT_NEAR(crossings[i].highY, 110, 1);
    }
    // Between y 10 and 110 the outermost tips are 20 and 100. The slat at x 100 adds no corner
    // because its tips lie within the hull of the outer two.
    EXPECT_EQ(sorted(a->supportPolygon(1, 0, 0)),
        sorted(SupportPolygon { { 50, 20 }, { 50, 100 }, { 150, 20 }, { 150, 100 } }));
}

TEST(TiltSupport, CopyOfTheSameClassGetsTheShiftedPolygon)
{
    // The copy is 100 mm (two slat pitches) right and 40 mm (two tip pitches) up.
    auto a = analysis({ rectangle(10, 13, 160, 117), rectangle(110, 53, 260, 157) }, Options { .shapeIds = { 3, 3 } });
    for (const std::int32_t tip : { 0, 6 }) {
        SupportPolygon shifted = a->supportPolygon(0, 0, tip);
        // Two empty polygons would compare equal and prove nothing.
        ASSERT_FALSE(shifted.empty());
        for (ContactPoint& p : shifted) {
            p.x += 100;
            p.y += 40;
        }
        const SupportPolygon copy = a->supportPolygon(1, 0, tip);
        EXPECT_EQ(sorted(copy), sorted(shifted));
        // The comparison above only ties the copy to the first piece; this one computes the hull
        // afresh from the copy's own crossings. For tip 0 the first piece rests on y 20 to 100 and
        // the copy on 60 to 140.
        EXPECT_EQ(sorted(copy), sorted(TiltAnalysis::contactHull(a->gridCrossings(1, 0), tip, 20)));
    }
}

TEST(TiltHeight, NarrowPieceTipsAndPieceOnThreeSlatsDoesNot)
{
    const Polygon narrow = rectangle(10, 10, 40, 110);
    const Polygon wide = rectangle(10, 10, 160, 110);
    auto a = analysis({ narrow, wide });
    const std::uint32_t narrowPivot = sampleNear(narrow, Point2d { 10, 60 });
    const std::uint32_t widePivot = sampleNear(wide, Point2d { 10, 60 });
    // Nozzle and pivot are the same sample, in the middle of the left edge. The centre of the
    // piece is at x 25, so its weight acts 15 mm from the pivot with no slat underneath.
    const double tipped = a->tiltHeight(0, narrowPivot, narrowPivot);
    EXPECT_GT(tipped, 0.0);
    // Infinity would also pass the check for more than 0.
    EXPECT_TRUE(std::isfinite(tipped));
    // The centre of the wide piece, x 85 and y 60, lies well inside its support of x 50 to 150 and
    // y 20 to 100.
    EXPECT_EQ(a->tiltHeight(1, widePivot, widePivot), 0.0);
}

TEST(TiltHeight, GasBesideThePivotAddsNothingAndCopiesShareTheResult)
{
    const Polygon narrow = rectangle(10, 10, 40, 110);
    // Shifted by 200 mm and 300 mm, which is 4 slat pitches and 15 tip pitches, so the copy meets
    // slats and tips just as the first piece does.
    const Polygon copy = rectangle(210, 310, 240, 410);
    auto withGas = analysis({ narrow, copy }, Options { .shapeIds = { 3, 3 } });
    auto withoutGas = analysis({ narrow, copy }, Options { .shapeIds = { 3, 3 }, .gasPressure = 0.0 });
    const std::uint32_t pivot = sampleNear(narrow, Point2d { 10, 60 });
    const std::uint32_t farNozzle = sampleNear(narrow, Point2d { 40, 110 });
    const double weightOnly = withoutGas->tiltHeight(0, pivot, pivot);
    EXPECT_GT(weightOnly, 0.0);
    EXPECT_EQ(withGas->tiltHeight(0, pivot, pivot), weightOnly);
    // The gas jet far from the pivot adds a lever.
    EXPECT_GT(withGas->tiltHeight(0, farNozzle, pivot), weightOnly);
    // The sample numbers found on the first piece are used for the copy too, which relies on both
    // rectangles having the same size and being built the same way.
    EXPECT_EQ(withGas->tiltHeight(1, farNozzle, pivot), withGas->tiltHeight(0, farNozzle, pivot));
}

TEST(TiltHeight, AngleByMaterialAndThickness)
{
    auto steel = analysis({ rectangle(0, 0, 10, 10) });
    auto aluminium = analysis({ rectangle(0, 0, 10, 10) }, Options { .material = MaterialClass::aluminium });
    auto thick = analysis({ rectangle(0, 0, 10, 10) }, Options { .thickness = 4.0 });
    const double moment = 3.0;
    EXPECT_DOUBLE_EQ(aluminium->tiltAngle(moment), 3.0 * steel->tiltAngle(moment));
    // The angle falls with the cube of the thickness: going from 2 to 4 mm divides it by 8.
    EXPECT_DOUBLE_EQ(thick->tiltAngle(moment), steel->tiltAngle(moment) / 8.0);
    // However large the moment, the angle stops at a quarter turn, pi / 2.
    EXPECT_DOUBLE_EQ(steel->tiltAngle(1e12), std::acos(-1.0) / 2);
}

TEST(TiltHeight, AngleOfASheetWithoutThicknessIsANumber)
{
    // A zero moment on a sheet of thickness 0 is 0 times infinity: no tilt rather than NaN.
    auto bare = analysis({ rectangle(0, 0, 10, 10) }, Options { .thickness = 0.0 });
    // NaN equals nothing, so this comparison would fail on it as well.
    EXPECT_EQ(bare->tiltAngle(0.0), 0.0);
    EXPECT_DOUBLE_EQ(bare->tiltAngle(3.0), std::acos(-1.0) / 2);
}

TEST(TiltHeight, EmptyOffsetRangeHasNoPhases)
{
    const Polygon narrow = rectangle(10, 10, 40, 110);
    auto a = analysis({ narrow }, Options { .slats = Grid { Grid::emptyOffsetRange, 0 } });
    const std::uint32_t pivot = sampleNear(narrow, Point2d { 10, 60 });
    // On the default grid the same piece and pivot give a height above 0, so the zero here comes
    // from the empty offset range alone.
    EXPECT_EQ(a->tiltHeight(0, pivot, pivot), 0.0);
    EXPECT_EQ(a->tiltExtent(0, pivot, true), (TiltExtent {}));
}

TEST(TiltExtentQueries, ExtentOfTheWidePieceAboutTheNearestSupportEdge)
{
    // Gas at the left edge moves the resultant 21 mm left of the slat at x 50:
    // the piece turns about that slat, the right end (x 160) rises 110 mm, the left sinks 40 mm.
    const Polygon wide = rectangle(10, 10, 160, 110);
    auto a = analysis({ wide }, Options { .microjointed = { true } });
    const std::uint32_t nozzle = sampleNear(wide, Point2d { 10, 60 });
    const TiltExtent e = a->tiltExtent(0, nozzle, true);
    EXPECT_NEAR(e.rise, 110.0, 1e-9);
    EXPECT_NEAR(e.drop, -40.0, 1e-9);
    // With false as the last argument the piece, marked as microjointed, counts as held and gets
    // the default extent, although nozzle and slats are the same as above.
    EXPECT_EQ(a->tiltExtent(0, nozzle, false), (TiltExtent {}));
    EXPECT_TRUE(a->mayTiltAt(0, nozzle));
}

TEST(TiltExtentQueries, UnsupportedPiecesSinkOnlyWhenHooked)
{
    struct Case {
        Polygon piece;
        TiltExtent expected;
    };
    const std::vector<Case> cases {
        { rectangle(10, 10, 40, 110), TiltExtent { 0.0, 0.0 } },
        { lShape(10, 10, 30, 80), TiltExtent { 0.0, -80.0 } },
    };
    for (const Case& c : cases) {
        auto a = analysis({ c.piece });
        // Both pieces span x 10 to 40 and touch no slat. The rectangle gets no extent at all,
        // while the L sinks by 80, its full height.
        EXPECT_EQ(a->tiltExtent(0, 0, true), c.expected);
        // This holds for the L too, even though its extent is not zero.
        EXPECT_FALSE(a->mayTilt(0));
    }
}

TEST(TiltExtentQueries, FixedPiecesNeverTip)
{
    const Polygon wide = rectangle(10, 10, 160, 110);
    // Kind 1 marks the piece as fixed. Shape and nozzle are those that give a rise of 110 mm when
    // the piece is free to turn.
    auto a = analysis({ wide }, Options { .kinds = { 1 } });
    const std::uint32_t nozzle = sampleNear(wide, Point2d { 10, 60 });
    EXPECT_EQ(a->tiltExtent(0, nozzle, true), (TiltExtent {}));
    EXPECT_FALSE(a->mayTilt(0));
    EXPECT_FALSE(a->mayTiltAt(0, nozzle));
}

TEST(TiltExtentQueries, PathClearance)
{
    const Polygon wide = rectangle(10, 10, 160, 110);
    auto a = analysis({ wide });
    const std::uint32_t nozzle = sampleNear(wide, Point2d { 85, 110 });
    using nkgeo::d2::Path;
    const Path crossing { Segment(Point2d { 0, 60 }, Point2d { 200, 60 }) };
    const Path near { Segment(Point2d { 0, 113 }, Point2d { 200, 113 }) };
    const Path far { Segment(Point2d { 0, 130 }, Point2d { 200, 130 }) };
    // The three paths run through the piece, 3 mm above its top edge at y 110, and 20 mm above it.
    // The last one is clear without a margin, but a margin of 20 uses up the whole gap.
    EXPECT_FALSE(a->isPathClear(crossing, 0, nozzle, 0.0, true));
    EXPECT_FALSE(a->isPathClear(near, 0, nozzle, 0.0, false));
    EXPECT_TRUE(a->isPathClear(far, 0, nozzle, 0.0, false));
    EXPECT_FALSE(a->isPathClear(far, 0, nozzle, 20.0, false));
}

TEST(TiltExtentQueries, TheMachinesHeadKeepsItsSafetyDistance)
{
    // Held pieces risen by 10 mm: no clearance margin on the path, but the head of
    // an L20 keeps its safety distance from them; a code that names no machine
    // keeps none.
    const double safety = nkcam::manufacturer::trumpf::laser::tiltSafetyDistance("L20", "", 10.0);
    // Half of this distance is used as the gap below, so it has to be clearly more than nothing.
    ASSERT_GT(safety, 1.0);
    const Polygon wide = rectangle(10, 10, 160, 110);
    // A gap of half the safety distance is too small when the distance applies and large enough
    // when it does not, so the technology code alone decides the result.
    const Polygon beside = rectangle(160 + safety / 2, 10, 260, 110);
    const nkgeo::d2::Path above { Segment(Point2d { 0, 110 + safety / 2 }, Point2d { 200, 110 + safety / 2 }) };
    for (const std::string code : { "T1", "L20" }) {
        const bool machine = code == "L20";
        auto a = analysis({ wide, beside }, Options { .kinds = { 1, 1 }, .technologyCode = code });
        // Has to match the 10.0 given to tiltSafetyDistance above, from which the gaps were
        // derived.
        a->fixedPieceTilt = 10.0;
        EXPECT_EQ(a->isPathClear(above, 0, 0, 0.0, false), !machine) << code;
        // The clearance margin of 5 mm taken back by e = -5.
        EXPECT_EQ(a->arePiecesApart(1, 0, 0, 0.0, -5.0), !machine) << code;
    }
}

} // namespace
