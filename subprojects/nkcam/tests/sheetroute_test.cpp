// Head travel round pieces already cut free: obstacles, travel nodes and the
// routes the builder writes. Crossings are checked with a polygon test of
// this file, independent of the builder's own clearance code.
#include "straightleadin.h"
#include "tiltfixture.h"

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/sheet.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf::laser;
using nkgeo::Point2d;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;
using tiltfixture::rectangle;

// --- independent geometry: points of a polygon's outline, crossing by orientation signs ---

double cross(const Point2d& o, const Point2d& a, const Point2d& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

bool segmentsCross(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool strictlyInside(const std::vector<Point2d>& ring, const Point2d& p)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point2d& a = ring[i];
        const Point2d& b = ring[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x()) {
            inside = !inside;
        }
    }
    return inside;
}

std::vector<Point2d> outline(const Polygon& polygon)
{
    std::vector<Point2d> ring;
    for (const Segment& s : polygon.segments) {
        for (const Point2d& p : s.discretize()) {
            ring.push_back(p);
        }
    }
    return ring;
}

// Whether the head, moving along the segment, passes over the piece.
bool passesOver(const Segment& move, const Polygon& piece)
{
    const std::vector<Point2d> ring = outline(piece);
    std::vector<Point2d> samples = move.discretize();
    samples.push_back(move.to);
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            if (segmentsCross(samples[k], samples[k + 1], ring[i], ring[(i + 1) % ring.size()])) {
                return true;
            }
        }
    }
    for (const Point2d& p : samples) {
        if (strictlyInside(ring, p)) {
            return true;
        }
    }
    return false;
}

std::vector<Movement> movements(const SheetProgram& program)
{
    std::vector<Movement> out;
    for (const ProgramItem& item : program.items) {
        if (const auto* m = std::get_if<Movement>(&item)) {
            out.push_back(*m);
        }
    }
    return out;
}

LaserTechnology technology(double thickness)
{
    LaserTechnology t;
    t.sheet = tiltfixture::sheet(thickness);
    return t;
}

struct Fixture {
    std::vector<Polygon> pieces;
    std::shared_ptr<const nkcam::laser::TiltAnalysis> tilt;
    std::unique_ptr<Sheet> builder;
};

Fixture sheetWith(std::vector<Polygon> pieces, double thickness = 2.0, std::vector<std::uint8_t> kinds = {},
    std::vector<bool> microjointed = {})
{
    Fixture f;
    f.pieces = pieces;
    tiltfixture::Options options;
    options.thickness = thickness;
    options.kinds = kinds;
    options.microjointed = microjointed;
    f.tilt = tiltfixture::analysis(pieces, options);
    SheetContourData data;
    data.kinds = kinds;
    data.kinds.resize(pieces.size(), 0);
    data.microjoints.resize(pieces.size());
    for (std::size_t i = 0; i < microjointed.size(); ++i) {
        if (microjointed[i]) {
            data.microjoints[i].push_back(Microjoint { 0, 1 });
        }
    }
    f.builder = std::make_unique<Sheet>(
        technology(thickness), tiltfixture::handlerOf(std::move(pieces)), f.tilt, nullptr, std::move(data));
    return f;
}

// A piece wide enough to span slats that tips when the gas presses on one end.
Polygon tippingPiece(double x0, double y0)
{
    return rectangle(x0, y0, x0 + 150, y0 + 100);
}

TEST(SheetObstacles, CutFreePieceBecomesAnObstacleWithNodesAroundIt)
{
    struct Case {
        bool microjointed;
        std::int32_t margin;
    };
    for (const Case& c : { Case { false, 30 }, Case { true, 15 } }) {
        Fixture f = sheetWith({ tippingPiece(500, 500) }, 2.0, {}, { c.microjointed });
        ASSERT_TRUE(f.tilt->mayTilt(0));
        f.builder->markContourProcessed(0, 7, true);
        Sheet& b = *f.builder;
        EXPECT_TRUE(b.processedContours[0]);
        EXPECT_EQ(b.tiltReference[0], 7);
        EXPECT_EQ(b.currentContour, 0);
        EXPECT_TRUE(b.obstaclesChanged);
        ASSERT_EQ(b.obstacles.size(), 1u);
        const Obstacle& o = b.obstacles[0];
        EXPECT_EQ(o.polygon, 0u);
        EXPECT_EQ(o.minX, 500 - c.margin);
        EXPECT_EQ(o.maxX, 650 + c.margin);
        EXPECT_EQ(o.minY, 500 - c.margin);
        EXPECT_EQ(o.maxY, 600 + c.margin);
        ASSERT_FALSE(b.travelNodes.empty());
        EXPECT_EQ(b.travelNodes.size(), b.travelNodeActive.size());
        for (const IntegerPoint& p : b.travelNodes) {
            // Nodes lie on the ring grown 3 mm more, outside the obstacle.
            EXPECT_FALSE(ringContains(o.ring, p, true)) << p.x << "," << p.y;
            const bool onNodeBox = p.x == 500 - c.margin - 3 || p.x == 650 + c.margin + 3 || p.y == 500 - c.margin - 3
                || p.y == 600 + c.margin + 3;
            EXPECT_TRUE(onNodeBox) << p.x << "," << p.y;
        }
    }
}

TEST(SheetObstacles, PiecesThatCannotTipOrAreHeldStayOffTheList)
{
    // A held piece (kind 1) never becomes an obstacle; processing it is still recorded.
    Fixture held = sheetWith({ tippingPiece(500, 500) }, 2.0, { 1 });
    held.builder->cutIntervals[0] = { { nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 10 } } };
    held.builder->markContourProcessed(0, 3, true);
    EXPECT_TRUE(held.builder->processedContours[0]);
    EXPECT_TRUE(held.builder->cutIntervals[0].empty());
    EXPECT_TRUE(held.builder->obstacles.empty());
    EXPECT_FALSE(held.builder->obstaclesChanged);

    // Without the request nothing but the processing is recorded.
    Fixture plain = sheetWith({ tippingPiece(500, 500) });
    plain.builder->markContourProcessed(0, 3, false);
    EXPECT_TRUE(plain.builder->obstacles.empty());
    EXPECT_TRUE(plain.builder->travelNodes.empty());

    // No tilt analysis: nothing is known to tip.
    Sheet without(technology(2.0), tiltfixture::handlerOf({ tippingPiece(500, 500) }), nullptr);
    EXPECT_FALSE(without.canBecomeObstacle(0));
    without.markContourProcessed(0, 3, true);
    EXPECT_TRUE(without.obstacles.empty());
}

TEST(SheetObstacles, NodesOffTheSheetOrUnderALaterObstacleAreNotUsed)
{
    // The first piece near the sheet origin: its lower and left node candidates are off the sheet.
    Fixture f = sheetWith({ tippingPiece(10, 10), tippingPiece(200, 60) });
    ASSERT_TRUE(f.tilt->mayTilt(0));
    ASSERT_TRUE(f.tilt->mayTilt(1));
    Sheet& b = *f.builder;
    b.markContourProcessed(0, 0, true);
    for (const IntegerPoint& p : b.travelNodes) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
    }
    const std::size_t before = b.travelNodes.size();
    ASSERT_GT(before, 0u);
    // The second obstacle (170..380 x 30..190) covers the first one's corner node (193, 143).
    b.markContourProcessed(1, 0, true);
    ASSERT_EQ(b.obstacles.size(), 2u);
    std::size_t deactivated = 0;
    for (std::size_t k = 0; k < b.travelNodes.size(); ++k) {
        if (!b.travelNodeActive[k]) {
            ++deactivated;
            EXPECT_TRUE(ringContains(b.obstacles[1].ring, b.travelNodes[k], true));
        }
    }
    EXPECT_GT(deactivated, 0u);
    EXPECT_EQ(b.travelNodeIndex.size(), b.travelNodes.size());
}

// Runs one travel and checks that the head ends at the target without passing over a cut-free piece.
void expectTravelAvoids(Fixture& f, const Point2d& from, const Point2d& to, const std::vector<std::uint32_t>& cutFree)
{
    Sheet& b = *f.builder;
    b.currentPosition = from;
    const std::size_t before = b.sheet()->items.size();
    b.travelTo(to, 1, false, 0.0);
    std::vector<ProgramItem> written(b.sheet()->items.begin() + std::ptrdiff_t(before), b.sheet()->items.end());
    SheetProgram program;
    program.items = written;
    const std::vector<Movement> moves = movements(program);
    ASSERT_FALSE(moves.empty());
    EXPECT_LT(nkgeo::squaredDistance(moves.front().segment.from, from), 1e-12);
    EXPECT_LT(nkgeo::squaredDistance(moves.back().segment.to, to), 1e-12);
    EXPECT_LT(nkgeo::squaredDistance(b.currentPosition, to), 1e-12);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(nkgeo::squaredDistance(moves[i - 1].segment.to, moves[i].segment.from), 1e-12);
        }
        EXPECT_FALSE(moves[i].laserSuppressed);
        for (std::uint32_t piece : cutFree) {
            EXPECT_FALSE(passesOver(moves[i].segment, f.pieces[piece]))
                << "move " << i << " passes over piece " << piece;
        }
    }
}

TEST(SheetTravel, RoutesGoRoundPiecesCutFreeInTheWay)
{
    struct Case {
        std::vector<Polygon> pieces;
        Point2d from;
        Point2d to;
    };
    const std::vector<Case> cases {
        // One piece right across the straight line.
        { { tippingPiece(500, 500) }, { 300, 550 }, { 900, 550 } },
        // Diagonally across it.
        { { tippingPiece(500, 500) }, { 400, 400 }, { 800, 700 } },
        // Two pieces side by side in a row, the route passes both.
        { { tippingPiece(500, 500), tippingPiece(800, 520) }, { 300, 560 }, { 1200, 560 } },
        // A wall of three pieces with a gap between them and the row above.
        { { tippingPiece(500, 300), tippingPiece(500, 500), tippingPiece(500, 700) }, { 300, 560 }, { 900, 600 } },
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        Fixture f = sheetWith(c.pieces);
        std::vector<std::uint32_t> cutFree;
        bool straightCrosses = false;
        for (std::uint32_t i = 0; i < c.pieces.size(); ++i) {
            ASSERT_TRUE(f.tilt->mayTilt(i));
            f.builder->markContourProcessed(i, 0, true);
            cutFree.push_back(i);
            straightCrosses = straightCrosses || passesOver(Segment(c.from, c.to), c.pieces[i]);
        }
        ASSERT_TRUE(straightCrosses);
        expectTravelAvoids(f, c.from, c.to, cutFree);
        EXPECT_FALSE(f.builder->obstaclesChanged);
    }
}

// Without a tilt analysis, parts cut all round are taken to tip when the
// builder is asked to: they are marked processed where their cut ended and
// the head travels round them; holes and parts still held by a micro-joint
// are not.
TEST(SheetTravel, PartsCutAllRoundAreTravelledRoundWhenAsked)
{
    const Polygon hole = nkgeo::d2::createRectangle(Point2d { 150, 130 }, Point2d { 170, 150 });
    const Polygon part = rectangle(100, 100, 250, 200);
    const Polygon held = rectangle(600, 100, 700, 200);
    for (const bool asked : { false, true }) {
        SCOPED_TRACE(asked);
        auto handler = tiltfixture::handlerOf({ hole, part, held });
        handler->assignedKinds = { 0, 1, 1 };
        SheetContourData data;
        data.microjoints = { {}, {}, { Microjoint { 500, 0 } } };
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts = handler;
        Sheet sheet(technology(2.0), parts, nullptr,
            std::make_shared<nkcam::testing::StraightLeadIn>(parts, nkcam::testing::StraightLeadIn::Side::right, 100),
            std::move(data));
        sheet.routeRoundPartsCutFree = asked;
        const nkgeo::d1::IntervalVector whole { nkgeo::d1::IndexInterval {
            nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
        for (std::uint32_t c = 0; c < 3; ++c) {
            ASSERT_TRUE(sheet.cutContour("T", c, whole, ContourPass { 0.0, 0 }, 0, true, -1, false));
        }
        EXPECT_EQ(sheet.processedContours, (std::vector<bool> { false, asked, false }));
        EXPECT_EQ(sheet.tiltReference, (std::vector<std::int32_t> { -1, asked ? 0 : -1, -1 }));
        ASSERT_EQ(sheet.obstacles.size(), asked ? 1u : 0u);
        // From beside the held part to the far side of the part cut free.
        sheet.emitLaserOff(3);
        const std::size_t before = movements(*sheet.sheet()).size();
        sheet.travelTo({ 120, 260 }, 1, false, 0.0);
        sheet.travelTo({ 175, 40 }, 1, false, 0.0);
        const std::vector<Movement> moves = movements(*sheet.sheet());
        bool over = false;
        for (std::size_t k = before; k < moves.size(); ++k) {
            over = over || passesOver(moves[k].segment, part);
        }
        EXPECT_EQ(over, !asked);
    }
}

// A travel that goes straight over a part just cut all round (with O2, over
// sheets thicker than 20 mm and when asked to go straight) rides at least as
// high as over any contour cut: marking the part processed must not hide its
// cut from the lift. A travel beside it keeps the level of its length.
TEST(SheetTravel, StraightTravelOverAPartCutAllRoundIsLifted)
{
    struct Case {
        const char* what;
        double thickness;
        std::int32_t gas;
        bool direct;
        Point2d to;
        double lowest; // the level at least
        double highest; // and at most
    };
    const Polygon part = rectangle(100, 100, 250, 200);
    for (const Case& c : {
             Case { "O2 over the part", 2.0, 0, false, { 270, 150 }, 20.0, 120.0 },
             Case { "N2 asked to go straight over it", 2.0, 1, true, { 270, 150 }, 20.0, 120.0 },
             Case { "N2 above 20 mm over it", 20.5, 1, false, { 270, 150 }, 21.5, 120.0 },
             Case { "O2 beside the part", 2.0, 0, false, { 90, 180 }, 4.0, 4.0 },
         }) {
        SCOPED_TRACE(c.what);
        auto handler = tiltfixture::handlerOf({ part });
        handler->assignedKinds = { 1 };
        std::shared_ptr<const nkcam::manufacturer::trumpf::laser::PartHandler> parts = handler;
        Sheet sheet(technology(c.thickness), parts, nullptr,
            std::make_shared<nkcam::testing::StraightLeadIn>(parts, nkcam::testing::StraightLeadIn::Side::right, 100),
            SheetContourData { {}, { {} }, { 0 } });
        sheet.routeRoundPartsCutFree = true;
        const nkgeo::d1::IntervalVector whole { nkgeo::d1::IndexInterval {
            nkgeo::d1::IntervalIndex { 0 }, nkgeo::d1::IntervalIndex { 0 } } };
        ASSERT_TRUE(sheet.cutContour("T", 0, whole, ContourPass { 0.0, 0 }, 0, true, -1, false));
        ASSERT_TRUE(sheet.processedContours[0]);
        ASSERT_TRUE(sheet.laserOn);
        const std::size_t before = movements(*sheet.sheet()).size();
        sheet.travelTo(c.to, c.gas, c.direct, 0.0);
        const std::vector<Movement> moves = movements(*sheet.sheet());
        ASSERT_EQ(moves.size(), before + 1);
        if (c.lowest >= 20.0) {
            EXPECT_TRUE(passesOver(moves.back().segment, part));
        }
        EXPECT_GE(sheet.positionLevel, c.lowest);
        EXPECT_LE(sheet.positionLevel, c.highest);
    }
}

// Travel round a piece cut free to a target within the margin the head keeps
// round it, as the pierce points of a tightly nested sheet lie.
TEST(SheetTravel, TightSpotsBesideAPieceCutFreeAreStillTravelledRound)
{
    struct Case {
        const char* what;
        Polygon piece;
        Point2d from;
        Point2d to;
    };
    for (const Case& c : { Case { "below", rectangle(100, 100, 250, 200), { 120, 260 }, { 175, 85 } },
             Case { "beside", rectangle(100, 100, 250, 200), { 50, 150 }, { 270, 160 } } }) {
        SCOPED_TRACE(c.what);
        auto handler = tiltfixture::handlerOf({ c.piece });
        handler->assignedKinds = { 1 };
        Sheet sheet(technology(2.0), handler, nullptr);
        sheet.routeRoundPartsCutFree = true;
        sheet.emitMovement(Segment(Point2d { 0, 0 }, c.from), false, 0, {});
        sheet.markContourProcessed(0, 0, true);
        ASSERT_EQ(sheet.obstacles.size(), 1u);
        const std::size_t before = movements(*sheet.sheet()).size();
        sheet.travelTo(c.to, 1, false, 0.0);
        const std::vector<Movement> moves = movements(*sheet.sheet());
        ASSERT_GT(moves.size(), before);
        EXPECT_EQ(moves.back().segment.to, c.to);
        for (std::size_t k = before; k < moves.size(); ++k) {
            EXPECT_FALSE(passesOver(moves[k].segment, c.piece)) << "move " << k;
        }
    }
}

// A piece cut free in the sheet's corner has the corners of its margin off
// the sheet: from the strip between it and the edge no route goes round it,
// and the travel goes straight over it with the head lifted to 80 mm. Away
// from the edges the same travel goes round it at the level of its length.
TEST(SheetTravel, NoWayRoundAPieceCutFreeLiftsTheHeadOverIt)
{
    struct Case {
        const char* what;
        Polygon piece;
        Point2d from;
        Point2d to;
        bool over;
    };
    for (const Case& c : { Case { "in the corner", rectangle(5, 5, 155, 105), { 80, 2 }, { 80, 120 }, true },
             Case { "away from the edges", rectangle(400, 400, 550, 500), { 480, 390 }, { 480, 515 }, false } }) {
        SCOPED_TRACE(c.what);
        auto handler = tiltfixture::handlerOf({ c.piece });
        handler->assignedKinds = { 1 };
        Sheet sheet(technology(2.0), handler, nullptr);
        sheet.routeRoundPartsCutFree = true;
        sheet.emitMovement(Segment(Point2d { 0, 0 }, c.from), false, 0, {});
        sheet.markContourProcessed(0, 0, true);
        ASSERT_EQ(sheet.obstacles.size(), 1u);
        sheet.laserOn = true;
        const std::size_t before = movements(*sheet.sheet()).size();
        sheet.travelTo(c.to, 1, false, 0.0);
        const std::vector<Movement> moves = movements(*sheet.sheet());
        ASSERT_GT(moves.size(), before);
        EXPECT_EQ(moves.back().segment.to, c.to);
        bool over = false;
        for (std::size_t k = before; k < moves.size(); ++k) {
            over = over || passesOver(moves[k].segment, c.piece);
        }
        EXPECT_EQ(over, c.over);
        if (c.over) {
            EXPECT_EQ(sheet.positionLevel, 80.0);
        } else {
            EXPECT_LE(sheet.positionLevel, 40.0);
        }
    }
}

// On a sheet nested 12 mm apart the margins the head keeps round pieces cut
// free cover the gaps between them: from the piece just cut, past its
// neighbour cut free before it, to a part beyond, no route keeps those
// margins. The head goes through the gaps instead, keeping off every piece
// at the level of its length. Parts 4 mm apart leave no such way: the travel
// goes straight over the neighbour with the head lifted to 80 mm.
TEST(SheetTravel, TightlyNestedPiecesCutFreeAreTravelledRoundThroughTheGaps)
{
    struct Case {
        double gap;
        bool through;
    };
    for (const Case& c : { Case { 12.0, true }, Case { 10.0, true }, Case { 4.0, false } }) {
        SCOPED_TRACE(testing::Message() << c.gap << " mm apart");
        // 3 x 3 plates of 100 x 50 in the middle of the sheet; the lower row
        // and the left and middle plates of the middle row are cut free, the
        // middle one last.
        std::vector<Polygon> plates;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const double x = 1000.0 + column * (100.0 + c.gap);
                const double y = 500.0 + row * (50.0 + c.gap);
                plates.push_back(rectangle(x, y, x + 100, y + 50));
            }
        }
        auto handler = tiltfixture::handlerOf(plates);
        handler->assignedKinds.assign(plates.size(), 1);
        Sheet sheet(technology(2.0), handler, nullptr);
        sheet.routeRoundPartsCutFree = true;
        const std::vector<std::uint32_t> cutFree { 0, 1, 2, 3, 4 };
        for (const std::uint32_t k : cutFree) {
            sheet.markContourProcessed(k, 0, true);
        }
        ASSERT_EQ(sheet.obstacles.size(), cutFree.size());
        // The head sits where the middle plate's cut began and ended, its
        // lower left corner; the target lies in the upper left plate, so
        // that the straight line crosses the middle row's left plate.
        const Point2d from = plates[4].segments.front().from;
        const Point2d to = from + nkgeo::Vector2d { -34, 80 };
        sheet.emitMovement(Segment(Point2d { 0, 0 }, from), false, 0, {});
        sheet.laserOn = true;
        ASSERT_TRUE(passesOver(Segment(from, to), plates[3]));
        const std::size_t before = movements(*sheet.sheet()).size();
        sheet.travelTo(to, 1, false, 0.0);
        const std::vector<Movement> moves = movements(*sheet.sheet());
        ASSERT_GT(moves.size(), before);
        EXPECT_EQ(moves.back().segment.to, to);
        bool over = false;
        for (std::size_t k = before; k < moves.size(); ++k) {
            Segment move = moves[k].segment;
            // The head leaves the plate just cut from its corner.
            if (k == before && !move.isArc() && move.length > 1.0) {
                move = Segment(move.from + (move.to - move.from) * (0.5 / move.length), move.to);
            }
            for (const std::uint32_t p : cutFree) {
                over = over || passesOver(move, plates[p]);
            }
        }
        EXPECT_EQ(over, !c.through);
        if (c.through) {
            EXPECT_LE(sheet.positionLevel, 40.0);
            EXPECT_EQ(moves[before].segment.from, from);
        } else {
            EXPECT_EQ(sheet.positionLevel, 80.0);
        }
    }
}

TEST(SheetTravel, ThickSheetsOtherGasesAndDirectRequestsTravelStraight)
{
    struct Case {
        double thickness;
        std::int32_t gas;
        bool direct;
    };
    for (const Case& c : { Case { 25.0, 1, false }, Case { 2.0, 0, false }, Case { 2.0, 1, true } }) {
        Fixture f = sheetWith({ tippingPiece(500, 500) }, c.thickness);
        Sheet& b = *f.builder;
        b.obstacles.push_back(Obstacle { 470, 470, 680, 630, { { 470, 470 }, { 680, 470 }, { 680, 630 }, { 470, 630 } },
            { { 467, 467 }, { 683, 467 }, { 683, 633 }, { 467, 633 } }, 0 });
        b.travelNodes = { { 467, 467 }, { 683, 467 } };
        b.travelNodeActive = { true, true };
        b.currentPosition = { 300, 550 };
        b.travelTo({ 900, 550 }, c.gas, c.direct, 0.0);
        const std::vector<Movement> moves = movements(*b.sheet());
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].segment, Segment(Point2d { 300, 550 }, Point2d { 900, 550 }));
    }
}

TEST(SheetTravel, WithoutObstaclesOneStraightMoveAndTheLevelByLength)
{
    Sheet b(technology(2.0), nullptr, nullptr);
    b.laserOn = true;
    b.travelTo({ 700, 0 }, 1, false, 0.0);
    const std::vector<ProgramItem>& items = b.sheet()->items;
    const std::vector<Movement> moves = movements(*b.sheet());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].segment, Segment(Point2d { 0, 0 }, Point2d { 700, 0 }));
    // 600 mm beyond the first 100: the level reaches 40, before the laser goes off and the head moves.
    EXPECT_EQ(b.positionLevel, 40.0);
    EXPECT_FALSE(b.laserOn);
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(std::holds_alternative<Movement>(items.back()));

    // Already there, or a target that is not a number: nothing written.
    const std::size_t count = items.size();
    b.travelTo({ 700, 0 }, 1, false, 0.0);
    b.travelTo({ std::numeric_limits<double>::quiet_NaN(), 0 }, 1, false, 0.0);
    EXPECT_EQ(b.sheet()->items.size(), count);
}

TEST(SheetTravel, ATravelDurationSetsTheFeedForOneTravel)
{
    struct Case {
        Point2d target;
        double duration;
        double feed;
    };
    const double circle = 2.0 * 3.14159265358979323846;
    const std::vector<Case> cases {
        { { 100, 0 }, 10.0, 0.5 + 60.0 * 10.0 },
        // Too slow for the machine: the lowest feed.
        { { 100, 0 }, 1e5, 1.0 },
        // Standing still, the head circles once round a point 1 mm to its right.
        { { 0, 0 }, 2.0, 0.5 + 60.0 * circle / 2.0 },
    };
    for (const Case& c : cases) {
        Sheet b(technology(2.0), nullptr, nullptr);
        b.travelDuration = c.duration;
        b.travelTo(c.target, 0, false, 0.0);
        std::vector<double> feeds;
        for (const ProgramItem& item : b.sheet()->items) {
            if (const auto* f = std::get_if<Feed>(&item)) {
                feeds.push_back(f->feed);
            }
        }
        ASSERT_EQ(feeds.size(), 2u);
        EXPECT_NEAR(feeds[0], c.feed, 1e-9);
        EXPECT_EQ(feeds[1], 282000.0);
        EXPECT_EQ(b.travelDuration, 0.0);
        const std::vector<Movement> moves = movements(*b.sheet());
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].segment.to, c.target);
        if (c.target == Point2d { 0, 0 }) {
            EXPECT_NEAR(moves[0].segment.length, circle, 1e-9);
        }
    }
}

TEST(SheetRoute, CornerIsRoundedHalfTheShortLegEitherSide)
{
    Sheet b(technology(2.0), nullptr, nullptr);
    // Blocks the straight line from (0, 0) to (100, 10) and neither leg through (100, 0).
    b.obstacles.push_back(Obstacle { 40, 3, 60, 8, { { 40, 3 }, { 60, 3 }, { 60, 8 }, { 40, 8 } }, {}, 0 });
    b.travelNodes = { { 100, 0 } };
    b.travelNodeActive = { true };
    Path route;
    EXPECT_FALSE(b.shortestTravel({}, { 0, 0 }, { 100, 10 }, route));
    ASSERT_GE(route.size(), 3u);
    EXPECT_EQ(route.front(), Segment(Point2d { 0, 0 }, Point2d { 95, 0 }));
    EXPECT_EQ(route.back(), Segment(Point2d { 100, 5 }, Point2d { 100, 10 }));
    for (std::size_t i = 1; i < route.size(); ++i) {
        EXPECT_LT(nkgeo::squaredDistance(route[i - 1].to, route[i].from), 1e-12);
    }
    for (const Segment& s : route) {
        EXPECT_FALSE(passesOver(s, rectangle(40, 3, 60, 8)));
    }
}

TEST(SheetRoute, DetoursTooLongOrImpossibleFallBackToTheStraightLine)
{
    struct Case {
        std::vector<IntegerPoint> nodes;
        bool straight;
    };
    const std::vector<Case> cases {
        // 2 x 403 mm: within the straight 100 mm + 1000.
        { { { 50, 400 } }, false },
        // 2 x 602 mm: too long.
        { { { 50, 600 } }, true },
        // No way round at all.
        { {}, true },
    };
    for (const Case& c : cases) {
        Sheet b(technology(2.0), nullptr, nullptr);
        b.obstacles.push_back(
            Obstacle { 40, -300, 60, 300, { { 40, -300 }, { 60, -300 }, { 60, 300 }, { 40, 300 } }, {}, 0 });
        b.travelNodes = c.nodes;
        b.travelNodeActive.assign(c.nodes.size(), true);
        Path route;
        EXPECT_EQ(b.shortestTravel({}, { 0, 0 }, { 100, 0 }, route), c.straight);
        if (c.straight) {
            ASSERT_EQ(route.size(), 1u);
            EXPECT_EQ(route[0], Segment(Point2d { 0, 0 }, Point2d { 100, 0 }));
        } else {
            EXPECT_GT(route.size(), 1u);
        }
    }
}

TEST(SheetRoute, SearchEndsOnBadInputAndOnTargetsWalledIn)
{
    const std::vector<IntegerPoint> nodes { { 0, 0 }, { 10, 0 }, { 20, 0 } };
    const auto always = [](std::int32_t, std::int32_t) { return true; };
    const auto never = [](std::int32_t, std::int32_t) { return false; };
    EXPECT_TRUE(Sheet::searchTravelRoute(0, 0, 0, {}, always, {}).empty());
    EXPECT_TRUE(Sheet::searchTravelRoute(3, 5, 0, nodes, always, { 0, 0 }).empty());
    EXPECT_TRUE(Sheet::searchTravelRoute(3, 0, 2, nodes, never, { 0, 0 }).empty());
    EXPECT_EQ(Sheet::searchTravelRoute(3, 0, 2, nodes, always, { 0, 0 }), (std::vector<std::int32_t> { 0, 2 }));
    // Only neighbours see each other: the route steps through the middle node.
    const auto neighbours = [](std::int32_t a, std::int32_t b) { return std::abs(a - b) == 1; };
    EXPECT_EQ(Sheet::searchTravelRoute(3, 0, 2, nodes, neighbours, { 0, 0 }), (std::vector<std::int32_t> { 0, 1, 2 }));

    // A target inside a ring of obstacles: the travel falls back to the straight line and the pull move.
    Sheet b(technology(2.0), nullptr, nullptr);
    b.obstacles.push_back(Obstacle { 400, 400, 600, 600, { { 400, 400 }, { 600, 400 }, { 600, 600 }, { 400, 600 } },
        { { 397, 397 }, { 603, 397 }, { 603, 603 }, { 397, 603 } }, 0 });
    b.travelNodes = { { 397, 397 }, { 603, 397 }, { 603, 603 }, { 397, 603 } };
    b.travelNodeActive.assign(4, true);
    b.travelTo({ 500, 500 }, 1, false, 0.0);
    const std::vector<Movement> moves = movements(*b.sheet());
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().segment.to, (Point2d { 500, 500 }));
}

TEST(SheetRoute, PullPointHalvesTowardsTheTarget)
{
    Sheet b(technology(2.0), nullptr, nullptr);
    // Nothing in the way: the start itself.
    EXPECT_EQ(b.pullPoint({ 0, 0 }, { 100, 0 }), (Point2d { 0, 0 }));
    b.obstacles.push_back(Obstacle { 20, -10, 30, 10, { { 20, -10 }, { 30, -10 }, { 30, 10 }, { 20, 10 } }, {}, 0 });
    // Halves: 50 clear, 25 blocked, 62.5 clear, 43.75 clear, 34.375.
    EXPECT_EQ(b.pullPoint({ 0, 0 }, { 100, 0 }), (Point2d { 34.375, 0 }));
    // Halves: 40 clear, 20 clear, 10 blocked, 45 clear, 27.5; that is more than 44 mm from the
    // target while the last clear point (45) is nearer, so the point moves to 44 mm off the target.
    Sheet near(technology(2.0), nullptr, nullptr);
    near.obstacles.push_back(Obstacle { 0, -10, 15, 10, { { 0, -10 }, { 15, -10 }, { 15, 10 }, { 0, 10 } }, {}, 0 });
    const Point2d pulled = near.pullPoint({ 0, 0 }, { 80, 0 });
    EXPECT_NEAR(pulled.x(), 36.0, 1e-9);
    EXPECT_NEAR(pulled.y(), 0.0, 1e-9);
}

TEST(SheetRoute, SegmentsHitObstaclesThroughEdgesOrFromInside)
{
    const Obstacle o { 0, 0, 10, 10, { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, {}, 0 };
    struct Case {
        IntegerPoint p;
        IntegerPoint q;
        bool hit;
    };
    const std::vector<Case> cases {
        { { -5, 5 }, { 15, 5 }, true }, // through
        { { 5, 5 }, { 6, 6 }, true }, // inside
        { { -5, -1 }, { 15, -1 }, false }, // beside, below the box
        { { -5, 5 }, { 1, 5 }, true }, // just into it
        { { -5, 5 }, { 0, 5 }, false }, // ending on the box side counts as beside it
        { { -5, 20 }, { 20, -5 }, true }, // across a corner region
        { { -5, 12 }, { 12, -5 }, true }, { { 11, 20 }, { 20, 11 }, false }, // beyond the box's upper corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentHitsObstacle(c.p, c.q, o), c.hit) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    }
}

TEST(SheetRoute, VisibilityAnswersStayRightAsObstaclesAreAdded)
{
    Sheet b(technology(2.0), nullptr, nullptr);
    b.travelNodes = { { 0, 0 }, { 100, 0 }, { 0, 0 } };
    b.travelNodeActive = { true, true, true };
    EXPECT_TRUE(b.isVisible(0, 1, 3, 4, {}, {}));
    // Same place, or an inactive node: never.
    EXPECT_FALSE(b.isVisible(0, 2, 3, 4, {}, {}));
    b.obstacles.push_back(Obstacle { 40, -5, 60, 5, { { 40, -5 }, { 60, -5 }, { 60, 5 }, { 40, 5 } }, {}, 0 });
    // The cached answer covers only the obstacles it had seen.
    EXPECT_FALSE(b.isVisible(0, 1, 3, 4, {}, {}));
    b.travelNodeActive[1] = false;
    EXPECT_FALSE(b.isVisible(1, 0, 3, 4, {}, {}));
    // Virtual nodes use the points given.
    EXPECT_TRUE(b.isVisible(3, 4, 3, 4, { 0, 10 }, { 100, 10 }));
    EXPECT_FALSE(b.isVisible(3, 4, 3, 4, { 0, 0 }, { 100, 0 }));
    EXPECT_TRUE(b.isVisible(3, 4, 3, 4, { 50, 0 }, { 50, 0 }));
}

TEST(SheetRoute, TravelNodeDistanceUsesSubstitutePoints)
{
    Sheet b(technology(2.0), nullptr, nullptr);
    b.travelNodes = { { 0, 0 }, { 3, 4 } };
    EXPECT_EQ(b.travelNodeDistance(0, 1, 5, 6, {}, {}), 5.0);
    EXPECT_EQ(b.travelNodeDistance(0, 5, 5, 6, { 6, 8 }, {}), 10.0);
    EXPECT_EQ(b.travelNodeDistance(6, 1, 5, 6, {}, { 3, -4 }), 8.0);
}

TEST(SheetTravel, TravelsFromInsideTheLastObstacleLeaveItFirst)
{
    // The head has just cut the piece out and sits on its outline.
    Fixture f = sheetWith({ tippingPiece(500, 500), tippingPiece(500, 800) });
    ASSERT_TRUE(f.tilt->mayTilt(0));
    ASSERT_TRUE(f.tilt->mayTilt(1));
    f.builder->markContourProcessed(1, 0, true);
    f.builder->markContourProcessed(0, 0, true);
    expectTravelAvoids(f, { 575, 600 }, { 575, 1000 }, { 1 });
}

TEST(SheetClearance, PathEndAndTippingPenalties)
{
    Fixture f = sheetWith({ tippingPiece(500, 500) });
    Sheet& b = *f.builder;
    b.cutPaths.push_back(Path { Segment(Point2d { 200, 0 }, Point2d { 200, 400 }) });
    // The last 100 mm of a travel cross a finished cut: not clear; one ending 150 mm before it is.
    EXPECT_FALSE(b.isPathEndClear(Path { Segment(Point2d { 0, 100 }, Point2d { 250, 100 }) }));
    EXPECT_TRUE(b.isPathEndClear(Path {
        Segment(Point2d { 400, 100 }, Point2d { 600, 100 }), Segment(Point2d { 600, 100 }, Point2d { 700, 100 }) }));
    EXPECT_EQ(b.travelPenalty(Path { Segment(Point2d { 0, 100 }, Point2d { 250, 100 }) }), 80.0);

    // Over the current contour the first 80 mm do not count.
    b.tiltReference[0] = 0;
    b.processedContours[0] = true;
    const Path shortOver { Segment(Point2d { 480, 550 }, Point2d { 540, 550 }) };
    EXPECT_EQ(b.tippingPenalty(shortOver, 0, 0, true), 0.0);
    const Path across { Segment(Point2d { 300, 550 }, Point2d { 900, 550 }) };
    EXPECT_GE(b.tippingPenalty(across, 0, 0, false), 20.0);
}

} // namespace
