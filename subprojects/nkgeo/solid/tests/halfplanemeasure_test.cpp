/*
 * Checks the area measured left of a set of directed lines in three ways: against the part that
 * splitting by Booleans leaves, against closed forms, and against itself when one reading of an
 * area is used again. Regions come from small factories, so a case builds its own area and shares
 * no geometry with the next. A list of lines means the part left of all of them at once, and an
 * empty list means the whole area. The tolerances tell the tests apart: 1e-4 against the Booleans,
 * 1e-9 against closed forms, and exact equality between a kept reading and a new one.
 */
#include "drawnregions.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/areafromcurves.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanecut.h>
#include <nkgeo/d2/halfplanemeasure.h>
#include <nkgeo/d2/planarfaces.h>
#include <nkgeo/kit/curve.h>
#include <nkgeo/kit/indexedbody.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace nkgeo;
using namespace nkgeo::d2;
using namespace nkgeo::testing;

namespace {

// A U open to +y: a line y = 2 leaves through one arm and comes back through the other.
Area yoke()
{
    // The outer loop turns counter-clockwise and the hole clockwise. The arms span x from 0 to 2
    // and from 4 to 6 and are joined only below y = 1, so a horizontal line above that crosses the
    // outer loop four times.
    return region(loop({ { 0, 0 }, { 6, 0 }, { 6, 4 }, { 4, 4 }, { 4, 1 }, { 2, 1 }, { 2, 4 }, { 0, 4 } }),
        { loop({ { 0.5, 2 }, { 0.5, 3 }, { 1.5, 3 }, { 1.5, 2 } }) });
}

// The Boolean road: the part left of every line cut off by splitting at each
// in turn, then measured whole (its edges followed as the loops are).
double splitMeasure(const Area& area, const std::vector<DirectedLine>& lines)
{
    // Works on a copy that shrinks with each line. With no lines the loop does not run and the
    // whole area is measured.
    Area part(area);
    for (const auto& line : lines) {
        // The first of the pair is the part left of the line going from `from` to `to`. Swapping
        // the ends would keep the other part.
        part = splitAtLineByBooleans(part, line.from, line.to).first;
    }
    // The lines have already been applied as cuts, so none are passed here. Passing them again
    // would test the line handling against itself.
    return measureLeftOfLines(part, {});
}

// The area is held as a factory, so the tables can name plain functions and lambdas alike, and
// nothing is built until the case runs.
struct Case {
    std::string name;
    std::function<Area()> area;
    std::vector<DirectedLine> lines;
};

Case cut(std::string name, std::function<Area()> area, std::vector<DirectedLine> lines)
{
    return { std::move(name), std::move(area), std::move(lines) };
}

} // namespace

// The measure found on the loops is the one of the part the Booleans cut off,
// for lines through holes, tangent to arcs, along edges and through corners,
// one line or two, either side.
TEST(HalfPlaneMeasure, MatchesTheSplitRegion)
{
    // The direction picks the side: upX runs towards +y and keeps x < 5, downX keeps x > 5, and
    // alongY runs towards +x and keeps y > 5. So { downX, alongY } keeps the upper right quarter
    // of the 10 by 10 square.
    const DirectedLine upX = ln(5, 0, 5, 1);
    const DirectedLine downX = ln(5, 1, 5, 0);
    const DirectedLine alongY = ln(0, 5, 1, 5);
    const std::vector<Case> cases {
        cut("hole crossed by x = 5", squareWithRoundHole, { upX }),
        cut("hole crossed by x = 5, other side", squareWithRoundHole, { downX }),
        cut("hole crossed by both lines", squareWithRoundHole, { downX, alongY }),
        cut("line through the hole's side", squareWithRoundHole, { ln(3.5, 0, 3.5, 1) }),
        cut("line tangent to the hole", squareWithRoundHole, { ln(3, 1, 3, 0) }),
        cut("line tangent to the hole, inside", squareWithRoundHole, { ln(3, 0, 3, 1) }),
        cut("circle tangent, outside", [] { return region(circle(Point2d(0, 0), 3, false)); }, { ln(-1, 3, 1, 3) }),
        cut("circle tangent, inside", [] { return region(circle(Point2d(0, 0), 3, false)); }, { ln(1, 3, -1, 3) }),
        cut("circle cut off centre", [] { return region(circle(Point2d(0, 0), 3, false)); }, { ln(1.2, -1, 1.2, 1) }),
        cut("slot's arc cut", slot, { ln(6.5, 1, 6.5, -1) }),
        cut("slot's arc and line cut", slot, { ln(6.5, 1, 6.5, -1), ln(0, 0.5, 1, 0.5) }),
        cut("slot on the line's joint", slot, { ln(6, -1, 6, 1) }),
        cut("edge on the line, outside", ell, { ln(0, 1, 0, 0) }),
        cut("edge on the line, inside", ell, { ln(0, 0, 0, 1) }),
        cut("inner edge on the line", ell, { ln(1, 0, 1, 1) }),
        cut("inner edge on the line, other side", ell, { ln(1, 1, 1, 0) }),
        cut("line through a corner", ell, { ln(0, 0, 4, 4) }),
        cut("line through two corners", ell, { ln(4, 1, 1, 4) }),
        cut("line through a reflex corner", ell, { ln(0, 2, 1, 1) }),
        cut("quadrant at the reflex corner", ell, { ln(1, 1, 2, 1), ln(1, 1, 1, 2) }),
        cut("leaves and comes back", yoke, { ln(0, 2.5, 1, 2.5) }),
        cut("leaves and comes back, other side", yoke, { ln(1, 2.5, 0, 2.5) }),
        cut("leaves and comes back, slanted", yoke, { ln(0, 3.2, 6, 1.4), downX }),
        cut("two pieces, one cut", twoPieces, { ln(6, -1, 6, 3) }),
        cut("two pieces, between them", twoPieces, { ln(3, 1, 3, 0) }),
        cut("region wholly left", squareWithRoundHole, { ln(20, 0, 20, 1) }),
        cut("region wholly right", squareWithRoundHole, { ln(-1, 0, -1, 1) }),
        cut("mirrored face", mirrored, { ln(-5, 0, -5, 1) }),
        cut("mirrored face, two lines", mirrored, { ln(-5, 1, -5, 0), alongY }),
    };
    for (const auto& c : cases) {
        const Area area = c.area();
        // Both roads get the same area object, so a difference comes from the cutting and
        // measuring and not from two separate constructions.
        const double expected = splitMeasure(area, c.lines);
        EXPECT_NEAR(measureLeftOfLines(area, c.lines), expected, 1e-4) << c.name;
    }
}

TEST(HalfPlaneMeasure, NoLineIsTheWholeAreaAndAPointIsNoLine)
{
    const Area area = squareWithRoundHole();
    // A 10 by 10 square less a hole of radius 2 leaves 100 - 4 pi, about 87.43.
    EXPECT_NEAR(measureLeftOfLines(area, {}), 100.0 - 4.0 * std::numbers::pi, 1e-3);
    // Mirroring reverses the sense in which the loops turn, yet the measure must stay positive and
    // the hole must still be subtracted.
    EXPECT_NEAR(measureLeftOfLines(mirrored(), {}), 100.0 - 4.0 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(measureLeftOfLines(twoPieces(), {}), 4.0 + std::numbers::pi, 1e-3);
    // A region without faces gives exactly zero, hence the comparison without a tolerance.
    EXPECT_EQ(measureLeftOfLines(Area(), { ln(0, 0, 0, 1) }), 0.0);
    // A line whose two ends coincide has no direction and so no left side. It is refused with an
    // exception and not taken as a line that cuts nothing.
    EXPECT_THROW(measureLeftOfLines(area, { ln(1, 1, 1, 1) }), NKexception);
}

// Lines and arcs are measured exactly, not as chords: the measure is the
// closed form of the part, where chords would miss by their sagittas.
TEST(HalfPlaneMeasure, LinesAndArcsAreMeasuredExactly)
{
    constexpr double pi = std::numbers::pi;
    // The part of a disc of radius r beyond a line at distance d from its centre.
    const auto segment = [](double r, double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); };
    const auto disc = [] { return region(circle(Point2d(0, 0), 3, false)); };
    // Drawn clockwise, the same circle must still give +9 pi: the sense of an outer loop does not
    // decide the sign of the measure.
    const auto clockwiseDisc = [] { return region(circle(Point2d(0, 0), 3, true)); };
    // Pairs a cut with its area in closed form, so these cases do not lean on the Boolean road.
    struct Exact {
        Case cut;
        double measure;
    };
    // For the disc of radius 3 cut at x = 1.2, segment(3, 1.2) = 9 acos(0.4) - 1.2 sqrt(7.56),
    // about 7.134. The upward line keeps the side with the centre, 28.274 - 7.134 = 21.140, and
    // the downward line keeps the cap of 7.134. Between x = 1.2 and x = 2 the smaller cap is taken
    // off the larger one.
    const std::vector<Exact> cases {
        { cut("disc, no line", disc, {}), 9.0 * pi },
        { cut("disc drawn clockwise", clockwiseDisc, {}), 9.0 * pi },
        { cut("disc cut off centre", disc, { ln(1.2, -1, 1.2, 1) }), 9.0 * pi - segment(3, 1.2) },
        { cut("disc's cap", disc, { ln(1.2, 1, 1.2, -1) }), segment(3, 1.2) },
        { cut("disc between two lines", disc, { ln(1.2, 1, 1.2, -1), ln(2, -1, 2, 1) }),
            segment(3, 1.2) - segment(3, 2) },
        { cut("disc tangent, inside", disc, { ln(1, 3, -1, 3) }), 9.0 * pi },
        { cut("disc quadrant", disc, { ln(0, 0, 0, -1), ln(0, 0, 1, 0) }), 9.0 * pi / 4.0 },
        { cut("hole halved", squareWithRoundHole, { ln(5, 0, 5, 1) }), 50.0 - 2.0 * pi },
        { cut("hole quartered", squareWithRoundHole, { ln(5, 1, 5, 0), ln(0, 5, 1, 5) }), 25.0 - pi },
        { cut("hole's side cut", squareWithRoundHole, { ln(3.5, 1, 3.5, 0) }), 65.0 - (4.0 * pi - segment(2, 1.5)) },
        { cut("mirrored hole halved", mirrored, { ln(-5, 0, -5, 1) }), 50.0 - 2.0 * pi },
        { cut("slot's arc cut", slot, { ln(6.5, 1, 6.5, -1) }), segment(1, 0.5) },
        { cut("slot's half", slot, { ln(0, 0, 1, 0) }), 6.0 + pi / 2.0 },
        { cut("slot on the arc's joint", slot, { ln(6, -1, 6, 1) }), 12.0 + pi / 2.0 },
        { cut("disc of two pieces cut", twoPieces, { ln(6, -1, 6, 3) }), 4.0 + pi / 2.0 },
    };
    for (const auto& c : cases) {
        // The bound of 1e-9 is what proves exactness. Chords with a sagitta of 1e-4 around the
        // disc of radius 3 would miss its area by about 1.3e-3.
        EXPECT_NEAR(measureLeftOfLines(c.cut.area(), c.cut.lines), c.measure, 1e-9) << c.cut.name;
    }
}

// An edge that is neither line nor arc is followed by its points beside the
// exact lines of the same loop.
TEST(HalfPlaneMeasure, OtherCurvesAreFollowedBesideExactLines)
{
    // Samples y = sin x at 21 points, from x = 0 to x = 10 in steps of 0.5.
    std::vector<Point3d> points;
    for (int i = 0; i <= 20; ++i) {
        points.emplace_back(0.5 * i, std::sin(0.5 * i), 0.0);
    }
    // The straight sides run down, right and up to (10, sin 10), so the wave has to run back from
    // there to (0, 0) to close the loop head to tail.
    std::reverse(points.begin(), points.end());
    const Area wavy = createAreaFromCurves(
        { kit::lineCurve(Point3d(0, 0, 0), Point3d(0, -5, 0)), kit::lineCurve(Point3d(0, -5, 0), Point3d(10, -5, 0)),
            kit::lineCurve(Point3d(10, -5, 0), Point3d(10, std::sin(10.0), 0)),
            kit::interpolatedCurve(points, {}, 1e-6) },
        1e-4);
    // Without this check an area that failed to build could measure zero on both roads and let the
    // comparisons below pass.
    ASSERT_FALSE(wavy.isEmptyOperand());
    // The sets cover the whole area, a vertical cut, the part below y = 0.5 with the crests cut
    // off, and a slanted line joined with x > 8.
    for (const auto& lines : std::vector<std::vector<DirectedLine>> {
             {}, { ln(5, 0, 5, 1) }, { ln(1, 0.5, 0, 0.5) }, { ln(3, 0, 7, 1), ln(8, 1, 8, 0) } }) {
        EXPECT_NEAR(measureLeftOfLines(wavy, lines), splitMeasure(wavy, lines), 1e-4) << lines.size();
    }
    // The line runs towards -x and keeps what lies below y = -1. Since sin x does not go below -1,
    // that is the rectangle from y = -5 to y = -1, 10 by 4. Only straight edges bound it, so the
    // tight tolerance holds although the loop also has a free curve.
    EXPECT_NEAR(measureLeftOfLines(wavy, { ln(1, -1, 0, -1) }), 40.0, 1e-9);
}

// One reading of an area serves any number of measures and cuts: each gives
// what it gives on the area read anew, whatever was cut from the reading
// before. A curve that is no line or arc is measured, and refused by the cut.
TEST(HalfPlaneMeasure, OneReadingServesEveryMeasureAndCut)
{
    std::vector<Point3d> points;
    for (int i = 0; i <= 20; ++i) {
        points.emplace_back(0.5 * i, std::sin(0.5 * i), 0.0);
    }
    std::reverse(points.begin(), points.end());
    const auto wavy = [&] {
        return createAreaFromCurves({ kit::lineCurve(Point3d(0, 0, 0), Point3d(0, -5, 0)),
                                        kit::lineCurve(Point3d(0, -5, 0), Point3d(10, -5, 0)),
                                        kit::lineCurve(Point3d(10, -5, 0), Point3d(10, std::sin(10.0), 0)),
                                        kit::interpolatedCurve(points, {}, 1e-6) },
            1e-4);
    };
    const std::vector<std::pair<std::string, std::function<Area()>>> areas {
        { "square with a round hole", squareWithRoundHole },
        { "slot", slot },
        { "two pieces", twoPieces },
        { "mirrored face", mirrored },
        { "yoke", yoke },
        { "wavy edge", wavy },
        { "no region", [] { return Area(); } },
    };
    // The empty set comes after a cutting set on purpose: if the first cut had altered the
    // reading, the whole measure that follows would differ.
    const std::vector<std::vector<DirectedLine>> lineSets { { ln(5, 0, 5, 1) }, {}, { ln(5, 1, 5, 0), ln(0, 5, 1, 5) },
        { ln(0, 2.5, 1, 2.5) }, { ln(6.5, 1, 6.5, -1), ln(0, 0.5, 1, 0.5) }, { ln(20, 0, 20, 1) } };
    for (const auto& [name, make] : areas) {
        SCOPED_TRACE(name);
        const Area area = make();
        // Built once per area and used for all line sets below, while the calls on `area` read it
        // anew each time.
        const PlanarFaces reading(area);
        for (std::size_t k = 0; k < lineSets.size(); ++k) {
            SCOPED_TRACE(k);
            // Compared with no tolerance: both calls must do the same arithmetic on the same
            // loops, so even a difference in the last bit counts.
            EXPECT_EQ(measureLeftOfLines(reading, lineSets[k]), measureLeftOfLines(area, lineSets[k]));
            const auto fromReading = cutLeftOfLines(reading, lineSets[k]);
            const auto fresh = cutLeftOfLines(area, lineSets[k]);
            // An assertion and not an expectation, because the block below dereferences both
            // results after testing only `fresh`. Having no value is a valid outcome, as for the
            // wavy edge.
            ASSERT_EQ(fromReading.has_value(), fresh.has_value());
            if (fresh) {
                EXPECT_EQ(fromReading->area(), fresh->area());
                EXPECT_EQ(fromReading->isEmptyOperand(), fresh->isEmptyOperand());
            }
        }
    }
    const Area wavyArea = wavy();
    EXPECT_FALSE(cutLeftOfLines(PlanarFaces(wavyArea), { ln(5, 0, 5, 1) }).has_value());
    EXPECT_THROW(measureLeftOfLines(PlanarFaces(wavyArea), { ln(1, 1, 1, 1) }), NKexception);
    // The wavy edge alone makes the cut return no value, as two lines above. A line without
    // direction must still throw, so the bad line takes precedence over the curve that cannot be
    // cut.
    EXPECT_THROW(cutLeftOfLines(PlanarFaces(wavyArea), { ln(1, 1, 1, 1) }), NKexception);
}
