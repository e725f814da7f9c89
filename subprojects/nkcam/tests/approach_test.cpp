// Lead-ins, kerf re-entries, overtravel and lead-outs of the approach builder,
// on hand-made sheets and on sheets of the drawn flat patterns.
#include "approachsheet.h"
#include "flatpatterns.h"

#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/path.h>
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/polygonpredicates.h>
#include <nkgeo/d2/segmentintersection.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/thicknesslookup.h>
#include <nkcam/nkcamexception.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

using namespace nkcam::testing;
using nkgeo::Point2d;
using nkgeo::Vector2d;
using nkgeo::d1::IntervalIndex;
using nkgeo::d2::Path;
using nkgeo::d2::Polygon;
using nkgeo::d2::Segment;

double pathLength(const Path& p)
{
    double l = 0;
    for (const Segment& s : p) {
        l += s.length;
    }
    return l;
}

// The smallest distance between the path and the contour, from points 0.02
// apart on the path; 1 or more when their boxes lie 1 apart.
double clearance(const Path& path, const Polygon& contour)
{
    nkgeo::Box2d box;
    for (const Segment& s : path) {
        nkgeo::extend(box, s.boundingBox());
    }
    // The early return skips the sampling for boxes more than 1 apart on either axis. The value
    // 1.0 is then a lower bound, not the distance, which is enough because the callers compare
    // against 0.49 and 0.5. A caller with a threshold above 1 would get wrong answers.
    const auto& other = contour.boundingBox();
    if (box.lower.x() > other.upper.x() + 1 || other.lower.x() > box.upper.x() + 1
        || box.lower.y() > other.upper.y() + 1 || other.lower.y() > box.upper.y() + 1) {
        return 1.0;
    }
    double best = std::numeric_limits<double>::infinity();
    for (const Segment& s : path) {
        // A segment of length 1 gets 51 points and so 50 gaps of 0.02. The minimum of 2 covers a
        // segment of length 0, which is how a single pierce point is measured. Between samples the
        // true distance can be up to 0.01 smaller than the result.
        const std::size_t n = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(s.length / 0.02)) + 1);
        for (const Point2d& p : s.samplePoints(n)) {
            for (const Segment& c : contour.segments) {
                best = std::min(best, std::sqrt(nkgeo::d2::squaredDistance(p, c, 1e-9)));
            }
        }
    }
    return best;
}

// Collects one flag for each movement, in command order, and passes over the laser and correction
// commands. The kerf test pairs flag k with path segment k, which holds as long as a piece has one
// movement for each path segment.
std::vector<bool> suppressedFlags(const ApproachPiece& piece)
{
    std::vector<bool> flags;
    for (const auto& c : piece.commands) {
        if (const auto* m = std::get_if<Movement>(&c)) {
            flags.push_back(m->laserSuppressed);
        }
    }
    return flags;
}

TEST(Approach, ContourCodesAndLaserOnModes)
{
    struct Case {
        std::int32_t typeCode;
        ContourType type;
        std::int32_t code;
    };
    // Codes in the 200s are medium and those in the 300s small; the neighbours 199 and 400, and 0,
    // count as big. The technology code is derived from the type and not from the type code, so
    // 250 comes back as 200.
    for (const Case& c : { Case { 250, ContourType::mediumContour, 200 }, Case { 0, ContourType::bigContour, 100 },
             Case { 399, ContourType::smallContour, 300 }, Case { 300, ContourType::smallContour, 300 },
             Case { 400, ContourType::bigContour, 100 }, Case { 199, ContourType::bigContour, 100 } }) {
        EXPECT_EQ(Approach::contourTypeForCode(c.typeCode), c.type) << c.typeCode;
        EXPECT_EQ(Approach::technologyCode(c.type), c.code) << c.typeCode;
    }
    // Parity does not decide the group: 0 is even but belongs here with the odd kinds. In both
    // groups the continuing mode is the piercing mode plus 4.
    for (const std::int32_t kind : { 1, 3, 5, 9, 11, 7, 0, -1, 13 }) {
        EXPECT_EQ(Approach::piercingMode(kind), 1) << kind;
        EXPECT_EQ(Approach::continuingMode(kind), 5) << kind;
    }
    for (const std::int32_t kind : { 2, 4, 6, 10, 12 }) {
        EXPECT_EQ(Approach::piercingMode(kind), 2) << kind;
        EXPECT_EQ(Approach::continuingMode(kind), 6) << kind;
    }

    // A medium contour's split lead-in pierces with code 210 and continues with 200.
    const auto sheet = processedSheet({ rectangle(50, 50, 150, 150) }, 250);
    const Approach approach(technologyFor(2.0, 500, 500, 2), sheet, nullptr);
    const IntervalIndex start = sheet->contours[0].closestPointIndex(Point2d(100, 50));
    const ApproachPiece& piece = approach.normalLeadIn("T1", 0, start, true);
    // The size is asserted first because the next lines index into the commands, and a shorter
    // list would make that undefined.
    ASSERT_EQ(piece.commands.size(), 4u);
    EXPECT_EQ(std::get<LaserOn>(piece.commands[0]), (LaserOn { 1, "T1", 11, 210 }));
    EXPECT_EQ(std::get<LaserOn>(piece.commands[2]), (LaserOn { 5, "T1", 0, 200 }));
    // Comparing addresses shows that a repeated request returns the stored piece, not an equal new
    // one, and that the reference obtained earlier still refers to it.
    EXPECT_EQ(&approach.normalLeadIn("T1", 0, start, true), &piece);
}

TEST(Approach, NormalLeadInShortensUntilClear)
{
    // The contour under test is the last one in the list, so neighbours and surrounding plates
    // have to come before it.
    struct Case {
        const char* name;
        std::vector<Polygon> contours;
        double dimX, dimY;
        Point2d at;
        double length;
        Vector2d offset; // of the start from the sample point
    };
    // From an edge 9 away, a lead-in of 8 would start 1 from the sheet's edge, while 4 leaves 5.
    // In the case with the neighbour 0.3 away, the expected 0.5 starts at y = 49.5, inside the
    // neighbour, whose top is at 49.7: with no room at all the result is still a short lead-in and
    // not an empty piece.
    const std::vector<Case> cases {
        { "far from everything", { rectangle(50, 50, 150, 150) }, 500, 500, Point2d(100, 50), 16, Vector2d(0, -16) },
        { "9 from the sheet edge", { rectangle(50, 9, 150, 109) }, 500, 500, Point2d(100, 9), 4, Vector2d(0, -4) },
        { "a sheet without dimensions has no edge", { rectangle(50, 9, 150, 109) }, 0, 0, Point2d(100, 9), 16,
            Vector2d(0, -16) },
        { "a neighbour 0.3 away leaves no room", { rectangle(60, 30, 140, 49.7), rectangle(50, 50, 150, 150) }, 500,
            500, Point2d(100, 50), 0.5, Vector2d(0, -0.5) },
        { "a neighbour 5 away leaves 4", { rectangle(60, 30, 140, 45), rectangle(50, 50, 150, 150) }, 500, 500,
            Point2d(100, 50), 4, Vector2d(0, -4) },
        { "a hole: into the hole", { rectangle(0, 0, 300, 300), rectangle(80, 80, 120, 120) }, 500, 500,
            Point2d(100, 80), 16, Vector2d(0, 16) },
        { "a clockwise hole",
            { rectangle(0, 0, 300, 300), Polygon(nkgeo::d2::reversed(rectangle(80, 80, 120, 120).segments)) }, 500, 500,
            Point2d(100, 80), 16, Vector2d(0, 16) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = processedSheet(c.contours);
        const Approach approach(technologyFor(2.0, c.dimX, c.dimY), sheet, nullptr);
        const std::uint32_t contour = static_cast<std::uint32_t>(c.contours.size() - 1);
        const IntervalIndex start = sheet->contours[contour].closestPointIndex(c.at);
        // The lead-in stands perpendicular to the edge, so both cutting directions expect the same
        // line.
        for (const bool direction : { true, false }) {
            const ApproachPiece& piece = approach.normalLeadIn("T1", contour, start, direction);
            ASSERT_EQ(piece.path.size(), 1u);
            EXPECT_NEAR(piece.path[0].length, c.length, 1e-9);
            // The offset is measured from the boundary sample and not from c.at, because the
            // lead-in ends at a sample and the requested point need not coincide with one.
            const Point2d p = sheet->contours[contour].boundarySamples().points[start];
            EXPECT_NEAR(nkgeo::norm(piece.path[0].from - (p + c.offset)), 0.0, 1e-9);
            EXPECT_NEAR(nkgeo::norm(piece.path[0].to - p), 0.0, 1e-9);
        }
    }
}

// A corner whose bisector runs into a 0.5 mm slot: shortened along the
// bisector the lead-in would end on the slot's far edge, so it leaves along
// the scrap side of the edge coming into the corner instead, pierces clear of
// the outline and crosses none of it.
TEST(Approach, NormalLeadInAtACornerBesideANarrowSlot)
{
    using nkgeo::d2::Path;
    const auto corner = [](double x, double y) { return Point2d(100 + x, 100 + y); };
    // The slot lies between y = 10 and y = 10.5 and runs from x = 10 to its mouth at x = 20,
    // relative to the shifted origin. The corner tested is its lower lip at (20, 10).
    const std::vector<Point2d> points { corner(20, 0), corner(20, 10), corner(10, 10), corner(10, 10.5),
        corner(40, 10.5), corner(40, 40), corner(0, 40), corner(0, 0) };
    Path outline;
    for (std::size_t k = 0; k < points.size(); ++k) {
        // The modulo joins the last point to the first, so the outline is closed.
        outline.emplace_back(points[k], points[(k + 1) % points.size()]);
    }
    const auto sheet = processedSheet({ Polygon(outline) });
    const Approach approach(technologyFor(2.0, 500, 500), sheet, nullptr);
    const Polygon& contour = sheet->contours[0];
    const IntervalIndex start = contour.closestPointIndex(corner(20, 10));
    for (const bool direction : { true, false }) {
        SCOPED_TRACE(direction);
        const ApproachPiece& piece = approach.normalLeadIn("T1", 0, start, direction);
        ASSERT_FALSE(piece.path.empty());
        const Point2d pierce = piece.path.front().from;
        EXPECT_FALSE(nkgeo::d2::isInside(pierce, contour, 1e-9)) << pierce.x() << " " << pierce.y();
        double nearest = std::numeric_limits<double>::infinity();
        for (const Segment& edge : contour.segments) {
            nearest = std::min(nearest, std::sqrt(nkgeo::d2::squaredDistance(pierce, edge, 1e-9)));
        }
        // No point inside the slot can pass this: the slot is 0.5 wide, so even its centre line is
        // only 0.25 from both edges.
        EXPECT_GT(nearest, 0.48) << pierce.x() << " " << pierce.y();
        // The last segment is left out because it ends on the corner and therefore touches the
        // outline. Writing k + 1 < size also avoids subtracting from an unsigned size.
        for (std::size_t k = 0; k + 1 < piece.path.size(); ++k) {
            EXPECT_FALSE(nkgeo::d2::intersects(piece.path[k], contour, 1e-4));
        }
        EXPECT_NEAR(nkgeo::norm(piece.path.back().to - corner(20, 10)), 0.0, 1e-9);
    }
}

TEST(Approach, SplitLeadInsAndTheirCorrection)
{
    // Type 2: the last stretch is 10 % of the lead-in without laser
    // correction; with it 0.8 long, but no less than 10 % and no more than
    // 50 % of the lead-in. Type 3 runs to the middle and back.
    struct Case {
        std::int32_t type;
        std::int32_t side;
        double bottom; // of the contour; 9 leaves a 4-long lead-in
        std::vector<double> lengths;
        std::size_t commands;
    };
    // With bottom 9 the lead-in is 4 long, so 0.8 lies between 10 % (0.4) and 50 % (2) and is used
    // as it is, leaving 3.2. With bottom 50 it is 16 long and 10 % is 1.6, more than 0.8, so the
    // stretch is 1.6 and leaves 14.4. For type 2 the correction accounts for the fifth command.
    for (const Case& c : { Case { 2, 1, 9, { 3.2, 0.8 }, 5 }, Case { 2, 1, 50, { 14.4, 1.6 }, 5 },
             Case { 2, 0, 50, { 14.4, 1.6 }, 4 }, Case { 2, 0, 9, { 3.6, 0.4 }, 4 }, Case { 3, 2, 50, { 8, 8, 16 }, 6 },
             Case { 1, 2, 50, { 16 }, 3 }, Case { 0, 0, 50, {}, 0 } }) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " side " << c.side << " bottom " << c.bottom);
        const auto sheet = processedSheet({ rectangle(50, c.bottom, 150, c.bottom + 100) }, 100, c.side);
        const Approach approach(technologyFor(2.0, 500, 500, c.type), sheet, nullptr);
        const ApproachPiece& piece
            = approach.normalLeadIn("T1", 0, sheet->contours[0].closestPointIndex(Point2d(100, c.bottom)), true);
        ASSERT_EQ(piece.path.size(), c.lengths.size());
        for (std::size_t k = 0; k < c.lengths.size(); ++k) {
            EXPECT_NEAR(piece.path[k].length, c.lengths[k], 1e-9);
        }
        EXPECT_EQ(piece.commands.size(), c.commands);
        // Counting the corrections catches one that is repeated for every stretch of a split
        // lead-in: it has to appear once for the whole piece. Type 0 produces no commands at all,
        // so there a side would add nothing either.
        std::size_t corrections = 0;
        for (const auto& command : piece.commands) {
            if (const auto* k = std::get_if<LaserCorrection>(&command)) {
                EXPECT_EQ(static_cast<std::int32_t>(*k), c.side);
                ++corrections;
            }
        }
        EXPECT_EQ(corrections, c.side != 0 && c.type != 0 ? 1u : 0u);
    }
}

TEST(Approach, SettingsLeadIns)
{
    const auto sheet = processedSheet({ rectangle(0, 0, 300, 300), rectangle(80, 80, 120, 120) });
    const Approach approach(technologyFor(2.0, 500, 500), sheet, nullptr);
    const Polygon& hole = sheet->contours[1];
    const IntervalIndex start = hole.closestPointIndex(Point2d(100, 80));
    // The first two values are the shortest and longest length and the third is the arc radius.
    // The length actually wanted is passed to settingsLeadIn separately.
    ApproachSetting setting { 3.0, 10.0, 2.0, 0.0, 1 };

    // Smooth start, radius 2, length 3 into a hole: a 3-long line ending 2 off
    // the contour and 2 before P, then a quarter arc of radius 2 into P.
    const Point2d at = hole.boundarySamples().points[start];
    // The hole's lower edge is at y = 80, so the line has to end at y = 82, and 2 to one side of
    // the start. The side depends on the cut's direction, hence the absolute value below.
    const ApproachPiece piece = approach.settingsLeadIn("T1", 1, start, 3.0, setting, true);
    ASSERT_EQ(piece.path.size(), 2u);
    EXPECT_NEAR(piece.path[0].length, 3.0, 1e-9);
    EXPECT_NEAR(piece.path[0].to.y() - 80.0, 2.0, 1e-9);
    EXPECT_NEAR(std::abs(piece.path[0].to.x() - at.x()), 2.0, 1e-9);
    ASSERT_TRUE(piece.path[1].isArc());
    EXPECT_NEAR(piece.path[1].radius, 2.0, 1e-9);
    EXPECT_NEAR(std::abs(piece.path[1].sweepAngle()), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(nkgeo::norm(piece.path[1].to - at), 0.0, 1e-9);
    // The arc meets the contour tangentially, in the cut's direction.
    EXPECT_NEAR(nkgeo::norm(piece.path[1].endDirection() - hole.outgoingDirection(start)), 0.0, 1e-6);
    EXPECT_TRUE(approach.settingsLeadInFeasible("T1", 1, start, 3.0, false, true, false, setting));

    // The contour's arc limit caps the radius; a negative limit does not.
    const auto limited = processedSheet({ rectangle(0, 0, 300, 300), rectangle(80, 80, 120, 120) }, 100, 0, 1.0);
    // The fourth sheet argument is the arc limit: with 1.0 the wanted radius of 2 becomes 1, while
    // the sheet made without that argument leaves it at 2.
    EXPECT_DOUBLE_EQ(Approach(technologyFor(2.0, 500, 500), limited, nullptr).effectiveArcRadius(1, setting), 1.0);
    EXPECT_DOUBLE_EQ(approach.effectiveArcRadius(1, setting), 2.0);

    // A convex corner of a hole is refused at once: there the lead-in would
    // have to start along the corner's bisector.
    const IntervalIndex corner = hole.closestPointIndex(Point2d(80, 80));
    EXPECT_FALSE(approach.settingsLeadInFeasible("T1", 1, corner, 3.0, false, true, false, setting));

    // A circular hole of radius 4: the longest lead-in is at most 4.
    const Point2d c(200, 200);
    const auto withCircle = processedSheet({ rectangle(0, 0, 300, 300),
        Polygon(Path { Segment(Point2d(204, 200), Point2d(204, 200), c, Segment::Type::arcCcw) }) });
    const Approach circles(technologyFor(2.0, 500, 500), withCircle, nullptr);
    const ApproachPiece& longest = circles.longestSettingsLeadIn("T1", 1, IntervalIndex { 0 }, true, false);
    ASSERT_FALSE(longest.path.empty());
    // A final arc is taken off before measuring, so the bound of 4 applies to the stretch before
    // it. Without an arc the whole path is measured.
    EXPECT_LE(
        pathLength(Path(longest.path.begin(), longest.path.end() - (longest.path.back().isArc() ? 1 : 0))), 4.0 + 1e-9);
    EXPECT_TRUE(nkgeo::d2::isInside(longest.path.front().from, withCircle->contours[1], 1e-6));
    EXPECT_EQ(&circles.longestSettingsLeadIn("T1", 1, IntervalIndex { 0 }, true, false), &longest);
}

TEST(Approach, LongestLeadInsKeepTheirSpacing)
{
    // A 100 x 100 hole: at a start far from everything the longest settings
    // lead-in is the maximum; a second start 2 further on lies within the
    // maximum length of the first, so it gets the minimum.
    const auto sheet = processedSheet({ rectangle(0, 0, 300, 300), rectangle(100, 100, 200, 200) });
    LaserTechnology t = technologyFor(2.0, 500, 500);
    // All entries get the same setting, so the result does not depend on which one the sheet's
    // thickness selects. Its radius of 0 makes the lead-in a single line, which is why the paths
    // below have one segment.
    for (auto& a : t.cutTechnologies[0].approach) {
        a = ApproachSetting { 3.0, 10.0, 0.0, 0.0, 1 };
    }
    const Approach approach(t, sheet, nullptr);
    const Polygon& hole = sheet->contours[1];
    const IntervalIndex first = hole.closestPointIndex(Point2d(150, 100));
    const IntervalIndex second = hole.closestPointIndex(Point2d(152, 100));
    const ApproachPiece& a = approach.longestSettingsLeadIn("T1", 1, first, true, false);
    ASSERT_EQ(a.path.size(), 1u);
    // The hole is 100 across, so a line of 10 from the middle of its lower edge ends 90 from the
    // opposite edge and 50 from the sides.
    EXPECT_NEAR(a.path[0].length, 10.0, 1e-9);
    const ApproachPiece& b = approach.longestSettingsLeadIn("T1", 1, second, true, false);
    ASSERT_EQ(b.path.size(), 1u);
    EXPECT_NEAR(b.path[0].length, 3.0, 1e-9);
    // Far enough away, the maximum fits again.
    const ApproachPiece& c
        = approach.longestSettingsLeadIn("T1", 1, hole.closestPointIndex(Point2d(200, 150)), true, false);
    EXPECT_NEAR(c.path[0].length, 10.0, 1e-9);
    EXPECT_TRUE(approach.canUseSettingsLeadIn("T1", 1, second, false, true, false));

    // A hole 6 across leaves no room for the maximum: bisection finds a length between.
    const auto narrow = processedSheet({ rectangle(0, 0, 300, 300), rectangle(100, 100, 106, 200) });
    const Approach tight(t, narrow, nullptr);
    // A line of 10 from the left wall would cross the right wall 6 away, while the minimum of 3
    // ends in the middle of the slot. The result therefore lies between 3 and 5.5, which keeps 0.5
    // free in front of the far wall.
    const ApproachPiece& d
        = tight.longestSettingsLeadIn("T1", 1, narrow->contours[1].closestPointIndex(Point2d(100, 150)), true, false);
    ASSERT_EQ(d.path.size(), 1u);
    EXPECT_GE(d.path[0].length, 3.0);
    EXPECT_LT(d.path[0].length, 6.0 - 0.5);
}

TEST(Approach, KerfReentries)
{
    // A 100 x 100 square, samples about 0.1 apart.
    const auto sheet = processedSheet({ rectangle(50, 50, 150, 150) });
    const Approach approach(technologyFor(2.0, 500, 500), sheet, nullptr);
    const Polygon& p = sheet->contours[0];
    const auto& samples = p.boundarySamples().points;
    const IntervalIndex i = p.closestPointIndex(Point2d(150, 100));
    // Wraps any signed sample number onto the closed contour. The remainder of a negative number
    // is negative in C++, so n is added before the second modulo: with n = 4000, k = -5 gives
    // 3995.
    const auto at = [&](std::int64_t k) {
        const auto n = static_cast<std::int64_t>(samples.size());
        return samples[IntervalIndex { static_cast<std::uint32_t>(((k % n) + n) % n) }];
    };
    const auto si = static_cast<std::int64_t>(i.value());

    // Distances are given in samples behind i, so 10 samples stand for a length of 1. travelFrom
    // is where the movement starts and overlapFrom is where the beam starts to cut; the difference
    // is the kerf travel.
    struct Case {
        const char* name;
        std::int64_t limitBehind; // 0: no limit
        std::uint8_t kind;
        double minLength;
        std::int64_t travelFrom; // samples behind i
        std::int64_t overlapFrom;
    };
    // Without an override the overlap is 25 samples and the kerf adds 12, giving 37. Kind 2
    // replaces the overlap by its minimum length: 4.0 is 40 samples, giving 52. The limit at 45
    // falls between 40 and 52 and shortens the travel alone, while the one at 38 falls inside the
    // overlap and shortens both, so no suppressed part remains.
    for (const Case& c : { Case { "no override", 0, 0, 0.0, 37, 25 }, Case { "override kind 2", 0, 2, 4.0, 52, 40 },
             Case { "a limit 30 behind is dropped", 30, 0, 0.0, 37, 25 },
             Case { "a limit 45 behind caps the travel", 45, 2, 4.0, 45, 40 },
             Case { "kind 1 is no overlap override", 0, 1, 4.0, 37, 25 },
             Case { "an overlap of 0 leaves the kerf travel only", 0, 2, 0.0, 12, 0 },
             Case { "a limit inside the overlap ends it there", 38, 2, 4.0, 38, 38 } }) {
        SCOPED_TRACE(c.name);
        // The table counts backwards from i, but kerfReentry takes the limit as a sample number on
        // the contour.
        const std::int64_t limit = c.limitBehind == 0 ? Approach::noLimit : si - c.limitBehind;
        const ApproachOverride override { ApproachSetting { c.minLength, 0, 0, 0, 1 }, c.kind };
        const ApproachPiece piece = approach.kerfReentry("T1", 0, i, limit, true, override);
        ASSERT_FALSE(piece.path.empty());
        // The re-entry begins with the continuing mode 5 and the contour's plain code 100, since
        // it starts on a cut that is already open and needs no piercing.
        EXPECT_EQ(std::get<LaserOn>(piece.commands.front()), (LaserOn { 5, "T1", 0, 100 }));
        EXPECT_NEAR(nkgeo::norm(piece.path.front().from - at(si - c.travelFrom)), 0, 1e-9);
        EXPECT_NEAR(nkgeo::norm(piece.path.back().to - at(si)), 0, 1e-9);
        EXPECT_NEAR(pathLength(piece.path), 0.1 * static_cast<double>(c.travelFrom), 0.01);
        // Suppressed over the kerf, cutting over the overlap.
        const auto flags = suppressedFlags(piece);
        ASSERT_FALSE(flags.empty());
        // The first movement is suppressed unless the limit has removed the kerf travel, as with
        // 38 and 38. The last one cuts unless the overlap is 0.
        EXPECT_EQ(flags.front(), c.travelFrom > c.overlapFrom);
        EXPECT_EQ(flags.back(), c.overlapFrom == 0);
        double cut = 0;
        for (std::size_t k = 0; k < flags.size(); ++k) {
            // The unsuppressed lengths have to add up to the overlap alone: 25 samples give 2.5 of
            // the total 3.7.
            cut += flags[k] ? 0.0 : piece.path[k].length;
        }
        EXPECT_NEAR(cut, 0.1 * static_cast<double>(c.overlapFrom), 0.01);

        // Against the polygon's direction the kerf lies ahead of i.
        const ApproachPiece back = approach.kerfReentry("T1", 0, i, Approach::noLimit, false, override);
        EXPECT_NEAR(nkgeo::norm(back.path.back().to - at(si)), 0, 1e-9);
    }

    // Re-entries of kind 2 are never stored: a later plain request is unchanged.
    const ApproachPiece plain = approach.kerfReentry("T1", 0, i, Approach::noLimit, true, {});
    approach.kerfReentry("T1", 0, i, Approach::noLimit, true, { ApproachSetting { 2.0, 0, 0, 0, 1 }, 2 });
    EXPECT_EQ(approach.kerfReentry("T1", 0, i, Approach::noLimit, true, {}), plain);

    // With laser correction a 0.6 run-up with the beam suppressed comes first.
    const auto corrected = processedSheet({ rectangle(50, 50, 150, 150) }, 100, 2);
    // The index i comes from the first sheet and stays valid here because both sheets hold the
    // same rectangle. The result is stored by value since the builder is a temporary that ends
    // with this statement.
    const ApproachPiece run
        = Approach(technologyFor(2.0, 500, 500), corrected, nullptr).kerfReentry("T1", 0, i, -1, true, {});
    EXPECT_EQ(std::get<LaserCorrection>(run.commands[1]), LaserCorrection::T_RIGHT);
    EXPECT_NEAR(run.path.front().length, 0.6, 1e-9);
    // The run-up is put in front of the usual movement: it ends at the sample 37 behind i, where
    // the uncorrected re-entry starts.
    EXPECT_NEAR(nkgeo::norm(run.path.front().to - at(si - 37)), 0, 1e-9);
}

TEST(Approach, OvertravelAndLeadOuts)
{
    const auto sheet = processedSheet({ rectangle(50, 50, 150, 150) });
    const Polygon& p = sheet->contours[0];
    const IntervalIndex b = p.closestPointIndex(Point2d(150, 100));
    const auto bi = static_cast<std::int64_t>(b.value());
    ASSERT_FALSE(machineTypeIsClass2("L20"));

    // With the technology's default gas and machine type there is no overtravel, and the result is
    // an empty piece, not an error.
    EXPECT_TRUE(Approach(technologyFor(2.0, 500, 500), sheet, nullptr).overtravel("T1", 0, b, -1, true).empty());
    // Under nitrogen the answer has to follow the machine class. Comparing with the predicate
    // keeps the check valid whichever class L49 belongs to.
    EXPECT_TRUE(Approach(technologyFor(2.0, 500, 500, 1, GasType::N2, "L49"), sheet, nullptr).hasOvertravel("T1")
        == machineTypeIsClass2("L49"));

    const Approach oxygen(technologyFor(2.0, 500, 500, 1, GasType::O2), sheet, nullptr);
    struct Case {
        std::int64_t limit;
        bool direction;
        double length;
    };
    // Unlimited overtravel is 12 samples, or 1.2. A limit 5 samples ahead in the cutting direction
    // leaves 0.5, and one at b itself leaves nothing. In the last case the limit lies 5 behind the
    // cut's end, so it is not reached within 12 samples and the full length stays.
    for (const Case& c : { Case { -1, true, 1.2 }, Case { -1, false, 1.2 }, Case { bi + 5, true, 0.5 },
             Case { bi - 5, false, 0.5 }, Case { bi, true, 0.0 }, Case { bi - 5, true, 1.2 } }) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.direction);
        const ApproachPiece& piece = oxygen.overtravel("T1", 0, b, c.limit, c.direction);
        EXPECT_NEAR(pathLength(piece.path), c.length, 0.01);
        for (const bool flag : suppressedFlags(piece)) {
            EXPECT_TRUE(flag);
        }
        if (!piece.path.empty()) {
            EXPECT_NEAR(nkgeo::norm(piece.path.front().from - p.boundarySamples().points[b]), 0, 1e-9);
            EXPECT_NEAR(piece.path.front().from.x(), 150.0, 1e-9);
        }
    }

    // Lead-out lengths by gas and thickness; CUSTOM and AIR have no table of
    // their own and leave as N2 does, with the warning that names the gas.
    kelo::testing::LogCapture log;
    struct Length {
        GasType gas;
        double thickness;
        double length;
        const char* warning; // empty: none
    };
    const char* customWarning = "Warning: do not have approach settings for gas type CUSTOM.  Using N2 instead.";
    const char* airWarning = "Warning: do not have approach settings for gas type AIR.  Using N2 instead.";
    // CUSTOM at 2.6 and 12.0 expects the same 8.0 and 1.5 as N2. Oxygen at 6.0 has a length of 0,
    // which is a regular table value and not a sign of a missing entry.
    for (const Length& l : { Length { GasType::N2, 2.6, 8.0, "" }, Length { GasType::N2, 12.0, 1.5, "" },
             Length { GasType::O2, 2.6, 1.0, "" }, Length { GasType::O2, 0.5, 4.0, "" },
             Length { GasType::O2, 6.0, 0.0, "" }, Length { GasType::CUSTOM, 2.6, 8.0, customWarning },
             Length { GasType::CUSTOM, 0.5, 10.0, customWarning }, Length { GasType::CUSTOM, 12.0, 1.5, customWarning },
             Length { GasType::AIR, 2.0, 9.0, airWarning }, Length { GasType::AIR, 6.0, 2.0, airWarning } }) {
        SCOPED_TRACE(testing::Message() << gasTypeName(l.gas) << " " << l.thickness);
        // Clearing before the builder is made leaves only this case's warnings in the log,
        // including any from the constructor.
        log.clear();
        const Approach byGas(technologyFor(l.thickness, 500, 500, 1, l.gas), sheet, nullptr);
        EXPECT_DOUBLE_EQ(byGas.leadOutLength("T1"), l.length);
        // L = 0 asks for the table's length; a length of 0 gives a line of length 0.
        const Path& asked = byGas.leadOut("T1", 0, Point2d(150, 100), 0.0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NEAR(asked[0].length, l.length, 1e-9);
        const auto warnings = log.messages(spdlog::level::warn);
        if (*l.warning == 0) {
            EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
        } else {
            EXPECT_FALSE(warnings.empty());
            // The number of warnings is left open because more than one call above may log; what
            // counts is that all of them name the right gas.
            for (const std::string& w : warnings) {
                EXPECT_EQ(w, l.warning);
            }
        }
    }

    // On a straight stretch of a counter-clockwise contour: 5 long, to the
    // right of the direction, out of the polygon; a clockwise one mirrors it.
    const Approach approach(technologyFor(2.0, 500, 500), sheet, nullptr);
    const Path& out = approach.leadOut("T1", 0, Point2d(150, 100), 5.0);
    ASSERT_EQ(out.size(), 1u);
    // At (150, 100) the counter-clockwise contour runs upwards, so its right is towards larger x
    // and the end is 150 + 5. The clockwise contour runs downwards there and needs its left to
    // reach the same point.
    EXPECT_NEAR(nkgeo::norm(out[0].to - Point2d(155, 100)), 0, 1e-9);
    // A repeated request with the same point and length returns the same stored path, so the
    // earlier reference is still valid after other calls.
    EXPECT_EQ(&approach.leadOut("T1", 0, Point2d(150, 100), 5.0), &out);
    // 2 mm under nitrogen: the entry of 2.5 mm.
    EXPECT_NEAR(approach.leadOut("T1", 0, Point2d(150, 100), 0.0)[0].length, 9.0, 1e-9);
    const auto clockwise = processedSheet({ Polygon(nkgeo::d2::reversed(rectangle(50, 50, 150, 150).segments)) });
    const Approach onClockwise(technologyFor(2.0, 500, 500), clockwise, nullptr);
    const Path& mirrored = onClockwise.leadOut("T1", 0, Point2d(150, 100), 5.0);
    EXPECT_NEAR(nkgeo::norm(mirrored[0].to - Point2d(155, 100)), 0, 1e-9);
}

TEST(Approach, BadInputGivesClearErrors)
{
    const auto sheet = processedSheet({ rectangle(50, 50, 150, 150) });
    const Approach approach(technologyFor(2.0, 500, 500), sheet, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ApproachSetting setting { 3.0, 10.0, 2.0, 0.0, 1 };
    // The square has a perimeter of 400 and samples about 0.1 apart, so roughly 4000 samples: this
    // index is far outside.
    const IntervalIndex beyond { 1000000 };
    EXPECT_THROW(approach.normalLeadIn("T1", 0, beyond, true), nkcam::Exception);
    EXPECT_THROW(approach.normalLeadIn("T1", 7, IntervalIndex { 0 }, true), nkcam::Exception);
    EXPECT_THROW(approach.settingsLeadIn("T1", 0, IntervalIndex { 0 }, nan, setting, true), nkcam::Exception);
    EXPECT_THROW(approach.settingsLeadIn("T1", 0, IntervalIndex { 0 }, inf, setting, true), nkcam::Exception);
    EXPECT_THROW(approach.leadOut("T1", 0, Point2d(nan, 100), 5.0), nkcam::Exception);
    EXPECT_THROW(approach.leadOut("T1", 0, Point2d(150, 100), inf), nkcam::Exception);
    // A length of 0 is the request for the table's value, so the accepted range starts at 0 and
    // negative lengths are refused.
    EXPECT_THROW(approach.leadOut("T1", 0, Point2d(150, 100), -1.0), nkcam::Exception);
    EXPECT_THROW(
        approach.kerfReentry("T1", 0, IntervalIndex { 0 }, -1, true, { ApproachSetting { nan, 0, 0, 0, 1 }, 2 }),
        nkcam::Exception);
    // A limit has to be a sample of the contour as well; one past the end is refused and not
    // wrapped round.
    EXPECT_THROW(approach.kerfReentry("T1", 0, IntervalIndex { 0 }, 999999, true, {}), nkcam::Exception);
    EXPECT_THROW(approach.overtravel("T1", 0, beyond, -1, true), nkcam::Exception);
    // The expectation spans construction and lookup, so it holds whichever of the two refuses the
    // thickness.
    EXPECT_THROW(Approach(technologyFor(nan, 500, 500), sheet, nullptr).leadOutLength("T1"), nkcam::Exception);
    EXPECT_THROW(Approach(technologyFor(2.0, 500, 500), nullptr, nullptr), nkcam::Exception);
}

TEST(ThicknessLookups, NearestEntriesAndRows)
{
    const std::unordered_map<std::int32_t, char> table { { 10, 'a' }, { 15, 'b' }, { 20, 'c' } };
    const std::unordered_map<double, char> doubles { { 10.0, 'a' }, { 15.0, 'b' }, { 20.0, 'c' } };
    struct Case {
        double thickness;
        char entry;
    };
    // Keys are tenths of the thickness, and the search goes upwards first: 1.2 becomes 12 and
    // finds 15, although 10 is closer. If nothing lies above, the largest key below is taken, so
    // 2.6 finds 20. Rounding decides at the boundary: 1.54 becomes 15 and hits b, 1.56 becomes 16
    // and moves on to c.
    for (const Case& c : { Case { 1.2, 'b' }, Case { 2.6, 'c' }, Case { 0.5, 'a' }, Case { 150.0, 'c' },
             Case { 1.54, 'b' }, Case { 1.56, 'c' }, Case { 1.0, 'a' } }) {
        EXPECT_EQ(nearestThicknessEntry(c.thickness, table), c.entry) << c.thickness;
        EXPECT_EQ(nearestThicknessEntry(c.thickness, doubles), c.entry) << c.thickness;
    }
    // Key 0 is the last resort; keys above 1000 are never found.
    EXPECT_EQ(nearestThicknessEntry(5.0, std::unordered_map<std::int32_t, char> { { 0, 'z' }, { 2000, 'y' } }), 'z');
    const std::unordered_map<std::int32_t, char> empty;
    // A try block is used because the message is checked too. An empty table raises
    // std::out_of_range, unlike an invalid thickness, which raises nkcam::Exception.
    try {
        nearestThicknessEntry(1.0, empty);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unable to find key in unordered_map.");
    }
    EXPECT_THROW(nearestThicknessEntry(std::numeric_limits<double>::quiet_NaN(), table), nkcam::Exception);

    struct Row {
        std::int32_t key;
        int value;
    };
    const std::vector<Row> rows { { 10, 1 }, { 20, 2 }, { 250, 3 } };
    // Rows follow the same rule as the maps: 1.7 becomes 17 and takes row 20, 30.0 becomes 300 and
    // falls back to the last row, and 0.1 becomes 1 and takes the first.
    EXPECT_EQ(thicknessRow<Row>(1.7, rows).value, 2);
    EXPECT_EQ(thicknessRow<Row>(30.0, rows).value, 3);
    EXPECT_EQ(thicknessRow<Row>(0.1, rows).value, 1);
    EXPECT_THROW(thicknessRow<Row>(1.0, std::span<const Row> {}), std::out_of_range);
}

// Only a thickness that can be a sheet's has a key: a negative one or one that
// is not a number is refused by every thickness-keyed lookup, never mapped to
// the first entry.
TEST(ThicknessLookups, NegativeThicknessesAndNaNHaveNoKey)
{
    const std::unordered_map<std::int32_t, char> table { { 10, 'a' }, { 15, 'b' }, { 20, 'c' } };
    // The key 0 is there on purpose: a negative thickness that slipped through would find this
    // entry and not fail.
    const std::unordered_map<double, char> doubles { { 0.0, 'z' }, { 10.0, 'a' } };
    struct Row {
        std::int32_t key;
        int value;
    };
    const std::vector<Row> rows { { 10, 1 }, { 20, 2 }, { 250, 3 } };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The value -0.04 is the delicate one: in tenths it is -0.4, which rounds to 0, so the sign
    // has to be tested before rounding. The very large and infinite values have no representable
    // integer key at all.
    for (const double t : { nan, -nan, -0.04, -0.5, -1.0, -1e300, -std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(t);
        EXPECT_THROW(thicknessTableKey(t), nkcam::Exception);
        EXPECT_THROW(nearestThicknessEntry(t, table), nkcam::Exception);
        EXPECT_THROW(nearestThicknessEntry(t, doubles), nkcam::Exception);
        EXPECT_THROW(thicknessRow<Row>(t, rows), nkcam::Exception);
    }
    // Zero itself is accepted and marks the lower end of the valid range. It matches key 0 where
    // there is one and otherwise moves up to the first row.
    EXPECT_EQ(thicknessTableKey(0.0), 0);
    EXPECT_EQ(nearestThicknessEntry(0.0, doubles), 'z');
    EXPECT_EQ(thicknessRow<Row>(0.0, rows).value, 1);
}

// The thickness is read from the file name: a name containing t1p2 gives 1.2, and any other name
// gives 2.0.
double thicknessOf(const std::string& file)
{
    if (file.find("t1p2") != std::string::npos) {
        return 1.2;
    }
    return 2.0;
}

// Every contour of the drawn flat patterns, each pattern alone on a sheet with
// the default technology: lead-ins start in the scrap and keep clear of the
// other contours, lead-outs and overtravel end where they should.
TEST(Approach, LeadInsAndOutsOnTheDrawnFlatPatterns)
{
    for (const std::string& file : flatPatternFiles()) {
        const auto flat = flatPattern(file);
        // A missing drawing fails the test but does not end it, so the remaining patterns are
        // still checked.
        if (!flat) {
            ADD_FAILURE() << kelo::testing::fixtureAbsent("dxf/" + file);
            continue;
        }
        SCOPED_TRACE(file);
        // The pattern 50 from the sheet's corner.
        const auto box = flat->outerPolygon.boundingBox();
        const Vector2d shift(50 - box.lower.x(), 50 - box.lower.y());
        // The outer contour goes in first and the holes follow. The loop below relies on this
        // order when it takes contour 0 for the part and all others for holes.
        std::vector<Polygon> contours { nkgeo::d2::translate(shift, flat->outerPolygon) };
        for (const Polygon& hole : flat->innerPolygons) {
            contours.push_back(nkgeo::d2::translate(shift, hole));
        }
        const auto sheet = processedSheet(contours);
        // The extent plus 100 leaves a margin of 50 on all four sides: a pattern of 200 x 80 lies
        // on a sheet of 300 x 180.
        const double dimX = box.upper.x() - box.lower.x() + 100;
        const double dimY = box.upper.y() - box.lower.y() + 100;
        const Approach approach(technologyFor(thicknessOf(file), dimX, dimY, 1, GasType::O2), sheet, nullptr);
        // Overtravel is needed for the checks inside the loop, which expect a non-empty piece at
        // every start that is not skipped.
        ASSERT_TRUE(approach.hasOvertravel("T1"));
        std::size_t fallbacks = 0;
        std::size_t leadIns = 0;
        for (std::uint32_t c = 0; c < contours.size(); ++c) {
            const Polygon& p = sheet->contours[c];
            const bool isHole = c != 0;
            ASSERT_EQ(sheet->assignedKinds[c], isHole ? 0 : 1);
            const auto n = static_cast<std::uint32_t>(p.boundarySamples().points.size());
            for (std::uint32_t k = 0; k < 8; ++k) {
                const IntervalIndex i { k * n / 8 };
                const Point2d at = p.boundarySamples().points[i];
                for (const bool direction : { true, false }) {
                    SCOPED_TRACE(
                        testing::Message() << "contour " << c << " sample " << i.value() << " direction " << direction);
                    const ApproachPiece& in = approach.normalLeadIn("T1", c, i, direction);
                    ASSERT_EQ(in.path.size(), 1u);
                    ++leadIns;
                    const Point2d s = in.path.front().from;
                    EXPECT_NEAR(nkgeo::norm(in.path.back().to - at), 0, 1e-9);
                    // Where no candidate clears, the shortest one is used as it is.
                    if (in.path.front().length < 0.8) {
                        ++fallbacks;
                        continue;
                    }
                    // Scrap side: inside a hole, outside the part.
                    EXPECT_EQ(nkgeo::d2::isInside(s, p, 1e-6), isHole);
                    // Just the pierce point is measured against its own contour, as a segment of
                    // length 0, because the full lead-in ends on that contour and would give a
                    // distance of 0. The other contours are measured against the whole path.
                    EXPECT_GE(clearance(Path { Segment(s, s) }, p), 0.49 - 1e-6);
                    for (std::uint32_t j = 0; j < contours.size(); ++j) {
                        if (j != c) {
                            EXPECT_GE(clearance(in.path, sheet->contours[j]), 0.5 - 1e-6) << "other contour " << j;
                        }
                    }
                    EXPECT_TRUE(approach.clearOfSheetEdges(s));

                    const ApproachPiece& over = approach.overtravel("T1", c, i, -1, direction);
                    ASSERT_FALSE(over.path.empty());
                    // The end is 12 samples on, counted round the contour. Backwards, n is added
                    // before subtracting to keep the unsigned value from wrapping: with n = 100
                    // and i = 5 the end is sample 93. This needs at least 12 samples, and the
                    // re-entry below needs 37 in the same way.
                    const std::uint32_t end = direction ? (i.value() + 12) % n : (i.value() + n - 12) % n;
                    EXPECT_NEAR(
                        nkgeo::norm(over.path.back().to - p.boundarySamples().points[IntervalIndex { end }]), 0, 1e-9);

                    const ApproachPiece re = approach.kerfReentry("T1", c, i, -1, direction, {});
                    const std::uint32_t from = direction ? (i.value() + n - 37) % n : (i.value() + 37) % n;
                    EXPECT_NEAR(nkgeo::norm(re.path.front().from - p.boundarySamples().points[IntervalIndex { from }]),
                        0, 1e-9);
                    EXPECT_NEAR(nkgeo::norm(re.path.back().to - at), 0, 1e-9);
                }
                // The lead-out leaves the polygon's interior, whatever the contour kind.
                const Path& out = approach.leadOut("T1", c, at, 3.0);
                ASSERT_EQ(out.size(), 1u);
                // The length is bounded from above only, so a lead-out shorter than the requested
                // 3.0 is accepted.
                EXPECT_LE(out[0].length, 3.0 + 1e-9);
                // The check is limited to smooth starts and looks at the point 0.5 along the line,
                // so it tests the side on which the lead-out leaves and not where it ends.
                if (p.isSmooth(i)) {
                    const Point2d early = at + (out[0].to - at) * (0.5 / out[0].length);
                    EXPECT_FALSE(nkgeo::d2::isInside(early, p, 1e-6));
                }
            }
        }
        // Flat patterns leave room for most lead-ins.
        EXPECT_LT(fallbacks * 4, leadIns) << fallbacks << " of " << leadIns;
    }
}

} // namespace
