#include "drawnregions.h"

#include <nkcore/nkexception.h>
#include <nkgeo/d2/areasplit.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d2/halfplanemeasure.h>

#include <gtest/gtest.h>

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
    return region(loop({ { 0, 0 }, { 6, 0 }, { 6, 4 }, { 4, 4 }, { 4, 1 }, { 2, 1 }, { 2, 4 }, { 0, 4 } }),
        { loop({ { 0.5, 2 }, { 0.5, 3 }, { 1.5, 3 }, { 1.5, 2 } }) });
}

// The Boolean road: the part left of every line cut off by splitting at each
// in turn, then measured whole (its edges followed as the loops are).
double splitMeasure(const Area& area, const std::vector<DirectedLine>& lines)
{
    Area part(area);
    for (const auto& line : lines) {
        part = splitAtLineByBooleans(part, line.from, line.to).first;
    }
    return measureLeftOfLines(part, {});
}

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
        const double expected = splitMeasure(area, c.lines);
        EXPECT_NEAR(measureLeftOfLines(area, c.lines), expected, 1e-4) << c.name;
    }
}

TEST(HalfPlaneMeasure, NoLineIsTheWholeAreaAndAPointIsNoLine)
{
    const Area area = squareWithRoundHole();
    EXPECT_NEAR(measureLeftOfLines(area, {}), 100.0 - 4.0 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(measureLeftOfLines(mirrored(), {}), 100.0 - 4.0 * std::numbers::pi, 1e-3);
    EXPECT_NEAR(measureLeftOfLines(twoPieces(), {}), 4.0 + std::numbers::pi, 1e-3);
    EXPECT_EQ(measureLeftOfLines(Area(), { ln(0, 0, 0, 1) }), 0.0);
    EXPECT_THROW(measureLeftOfLines(area, { ln(1, 1, 1, 1) }), NKexception);
}
