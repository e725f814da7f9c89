/*
 * Runs the nesting engine on small hand-made jobs and judges the layouts by geometry and counts
 * rather than by fixed coordinates. A typical test builds parts with `part`, numbers them with
 * `numbered`, shrinks the search with `quickSettings`, calls `nknest::nest`, and hands the result
 * to `checkLayout` together with the same parts and settings. The numbering has to follow the last
 * change to the list, because the checker uses `inputIndex` to find the caller's part again. Where
 * a test needs a state that `nest` does not expose, such as a deadline already over, it calls
 * `buildProblem`, `clusterSheets` or `sequentialSheets` directly. Log messages serve as evidence
 * where the layout alone cannot tell why parts are absent.
 */
#include "deadline.h"
#include "layoutchecker.h"
#include "problem.h"
#include "sheets.h"

#include <kelo/testing/logcapture.h>
#include <kelo/testing/sweep.h>
#include <kelo/testing/timefactor.h>
#include <nkgeo/d2/polygon.h>
#include <nkgeo/nest/polygonfrompoints.h>

#include <gtest/gtest.h>
#include <nknest/nest.h>
#include <nknest/nestexception.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using nkgeo::Point2d;
using nkgeo::d2::InnerOuterPolygon;
using nkgeo::d2::polygonFromPoints;

namespace {

// Counter-clockwise as long as x0 < x1 and y0 < y1. Nothing is checked here, and the bad-input
// test relies on that to make a boundary of zero height and one with a NaN corner.
nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    return polygonFromPoints({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, 1.0);
}

// Rotations are in radians. The part comes back without a position in the caller's list, so lists
// of several parts go through `numbered` afterwards. Holes are taken in the direction they are
// drawn, which lets tests feed both directions.
nknest::api::InputIop part(std::vector<Point2d> outer, int minCount, int maxCount, std::vector<double> rotations,
    std::vector<std::vector<Point2d>> holes = {})
{
    InnerOuterPolygon iop;
    iop.outerPolygon = polygonFromPoints(outer, 1.0);
    for (auto& h : holes) {
        iop.innerPolygons.push_back(polygonFromPoints(h, 1.0));
    }
    return nknest::preparePart(iop, minCount, maxCount, std::move(rotations), 0);
}

// A search small enough for a unit test: the default population is 150 and the default generation
// limit 50. A `timeLimit` of 0 never strikes, so the results do not depend on the speed of the
// machine. Tests that lower the population further lower `eliteCount` with it.
nknest::api::GlobalSettings quickSettings(nkgeo::d2::Polygon boundary)
{
    nknest::api::GlobalSettings s(std::move(boundary));
    s.populationSize = 6;
    s.eliteCount = 2;
    s.generationLimit = 3;
    s.stagnationLimit = 0;
    s.timeLimit = 0;
    s.threadCount = 2;
    return s;
}

// Counts copies over all sheets, not placements: a nesting of 9 parts with multiplicity 10 adds
// 90, although `nestedParts` holds only 9 entries.
std::size_t placedInstances(const nknest::api::Result& r)
{
    std::size_t n = 0;
    for (const auto& nesting : r.nestings) {
        // The cast would turn a negative multiplicity into a huge count, so such a result cannot
        // pass for a plausible number.
        n += nesting.nestedParts.size() * static_cast<std::size_t>(nesting.multiplicity);
    }
    return n;
}

const double pi = M_PI;

// inputIndex leads from the result's part order back to the list.
void numbered(std::vector<nknest::api::InputIop>& parts)
{
    // Call this again after replacing or appending a part, since a fresh part from `part` does not
    // know its place in the list. With a wrong number the checker would compare the placement with
    // another part's shape, rotations and counts.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].inputIndex = static_cast<std::int32_t>(i);
    }
}

// Empty when every placed unit square lies unturned inside the box and no
// two overlap; else what is wrong with the first that does not.
std::string unitSquaresApart(const nknest::api::Result& result, const nkgeo::Box2d& box)
{
    // Lower corners of the squares seen so far, keyed by the unit grid cell they fall in. This
    // spares the comparison of each pair, which for 100,000 squares would be about 5 billion
    // tests. The cells are kept from one nesting to the next, so the function is meant for a
    // result with a single sheet, which its caller asserts.
    std::map<std::pair<long long, long long>, std::vector<Point2d>> cells;
    for (const auto& nesting : result.nestings) {
        for (const auto& placed : nesting.nestedParts) {
            const auto& cs = placed.placement;
            // The squares are drawn with their lower left corner at (0, 0), so for an unturned
            // copy the origin of the placement is that corner on the sheet.
            const Point2d at { cs.origin[0], cs.origin[1] };
            // The cosine alone is too blunt for small angles: a turn of 1e-5 radians changes it by
            // only 5e-11, which passes the tolerance, while the sine changes by 1e-5 and is
            // caught. The cosine is still needed to tell a half turn, whose sine is 0, from no
            // turn.
            if (std::abs(cs.rotationMatrix(0, 0) - 1) > 1e-9 || std::abs(cs.rotationMatrix(1, 0)) > 1e-9) {
                return "a square is turned";
            }
            // Squares may touch the border, and rounding may put them a hair beyond it. The upper
            // corner is one unit from the lower one on both axes.
            if (at.x() < box.lower.x() - 1e-9 || at.y() < box.lower.y() - 1e-9 || at.x() + 1 > box.upper.x() + 1e-9
                || at.y() + 1 > box.upper.y() + 1e-9) {
                return "a square at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ") leaves the sheet";
            }
            // Rounding down, not towards zero, keeps the cells equally wide on both sides of 0. A
            // square at x = -1e-10, which the border tolerance lets through, lands in cell -1 and
            // is still found from cell 0.
            const auto cell = std::make_pair(std::llround(std::floor(at.x())), std::llround(std::floor(at.y())));
            // Overlapping unit squares have corners less than 1 apart on both axes, so their cells
            // differ by at most 1 on each: corners at x = 2.9 and x = 3.8 lie in cells 2 and 3.
            // The nine cells around a square therefore hold every candidate.
            for (long long dx = -1; dx <= 1; ++dx) {
                for (long long dy = -1; dy <= 1; ++dy) {
                    const auto near = cells.find({ cell.first + dx, cell.second + dy });
                    if (near == cells.end()) {
                        continue;
                    }
                    for (const Point2d& q : near->second) {
                        // Both axes must be closer than one unit, since squares in the same row
                        // share their y and differ only in x. Touching squares are exactly 1
                        // apart, and the 1e-9 keeps rounded contact from counting as overlap.
                        if (std::abs(q.x() - at.x()) < 1 - 1e-9 && std::abs(q.y() - at.y()) < 1 - 1e-9) {
                            return "squares at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ") and ("
                                + std::to_string(q.x()) + ", " + std::to_string(q.y()) + ") overlap";
                        }
                    }
                }
            }
            // Entered only after the search, so a square is not compared with itself and a pair is
            // tested once, when its second square arrives.
            cells[cell].push_back(at);
        }
    }
    return {};
}

} // namespace

// Eight jobs run under each of three lists of angle concepts, 24 nestings in all. The minimum and
// maximum counts are equal throughout, so a layout passes only if every copy is placed.
TEST(Nest, LayoutsPassTheIndependentChecker)
{
    const std::vector<Point2d> lShape { { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } };
    const std::vector<Point2d> triangle { { 0, 0 }, { 30, 0 }, { 0, 20 } };
    const std::vector<Point2d> frame { { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } };
    // Clockwise, opposite to the frame around it. The checker puts ring directions right by
    // itself, so the direction matters to the engine alone.
    const std::vector<Point2d> window { { 10, 10 }, { 10, 40 }, { 40, 40 }, { 40, 10 } };
    // An L-shaped sheet: the part of the box outside it is forbidden.
    const auto lSheet
        = polygonFromPoints({ { 0, 0 }, { 200, 0 }, { 200, 60 }, { 80, 60 }, { 80, 120 }, { 0, 120 } }, 1.0);
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        double distance;
        std::vector<nknest::api::InputIop> parts;
        // Expected number of sheets; the test accepts one more.
        std::size_t sheets;
    };
    const Case cases[] = {
        { "mixed shapes, no distance", rectangle(0, 0, 200, 100), 0.0,
            { part(lShape, 4, 4, { 0, pi / 2, pi, 3 * pi / 2 }), part(triangle, 6, 6, { 0, pi }) }, 1 },
        { "distance kept", rectangle(0, 0, 200, 100), 5.0,
            { part(lShape, 3, 3, { 0, pi }), part(triangle, 5, 5, { 0, pi / 2 }) }, 1 },
        { "boundary off the origin", rectangle(-500, 300, -300, 400), 2.0, { part(triangle, 8, 8, { 0, pi }) }, 1 },
        { "non-rectangular sheet", lSheet, 1.0, { part(lShape, 5, 5, { 0, pi / 2 }), part(triangle, 5, 5, { 0 }) }, 1 },
        { "part with a hole", rectangle(0, 0, 160, 60), 0.0, { part(frame, 3, 3, { 0 }, { window }) }, 1 },
        { "more sheets than one", rectangle(0, 0, 100, 50), 1.0, { part(lShape, 9, 9, { 0, pi }) }, 3 },
        // Upright the bar is too long for the sheet: only the flat rotation fits,
        // and the rotation genes pick among the fitting ones.
        { "rotation filtered by the sheet", rectangle(0, 0, 200, 100), 1.0,
            { part({ { 0, 0 }, { 150, 0 }, { 150, 10 }, { 0, 10 } }, 3, 3, { pi / 2, 0 }),
                part(triangle, 4, 4, { 0, pi }) },
            1 },
        // Negative angles name the same orientation modulo a full turn.
        { "negative rotation", rectangle(0, 0, 200, 100), 0.0, { part(lShape, 4, 4, { -pi / 2 }) }, 1 },
    };
    // Staircase and arbitrary shapes, alone and one after the other.
    const std::vector<std::vector<std::int32_t>> conceptLists { { 0 }, { 1 }, { 0, 1 } };
    for (const auto& concepts : conceptLists)
        for (auto c : cases) {
            // `c` is a copy of the table's entry, because the table is const and numbering writes
            // to the parts.
            numbered(c.parts);
            auto settings = quickSettings(c.boundary);
            settings.nestingDistance = c.distance;
            settings.angleConcepts = concepts;
            // A sheet count of -1 sets no bound: sheets are added until the demand is met.
            const auto result = nknest::nest(c.parts, settings, -1);
            ASSERT_FALSE(result.nestings.empty()) << c.name << " concepts " << concepts.size();
            // The last argument asks for the minimum counts as well, so a layout that merely
            // leaves out the difficult parts is an error here.
            const auto checked = nknest::testing::checkLayout(c.parts, settings, result, true);
            EXPECT_EQ(checked.errors, "") << c.name << " concepts " << concepts.size();
            std::size_t sheets = 0;
            for (const auto& n : result.nestings) {
                // A nesting stands for as many sheets as its multiplicity says, so the number of
                // nestings would be too low.
                sheets += n.multiplicity;
            }
            // The search stops after a few generations and need not find the tightest packing,
            // hence the spare sheet. In the case of nine L shapes of area 600, the total of 5400
            // exceeds the 5000 of one sheet, so two sheets are the least possible and up to four
            // are accepted.
            EXPECT_LE(sheets, c.sheets + 1) << c.name;
            // The result carries the sheet once, however often it is used, and each input part
            // once; the nestings refer to the parts by index.
            ASSERT_EQ(result.boundaries.boundaries.size(), 1u);
            ASSERT_EQ(result.parts.parts.size(), c.parts.size());
        }
}

TEST(Nest, SmallPartsFarFromTheOriginStayPlaceable)
{
    // The grid spans the sheet's longer side; a part drawn far away or a tiny
    // part on a large sheet is still placed wherever the sheet has room for it,
    // the distance kept.
    const double far = 1e7;
    // `side` is the edge of the square and the short leg of the triangle, `at` is the corner both
    // are drawn from, and `count` applies to each of the two parts.
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        double distance;
        double side;
        Point2d at;
        int count;
    };
    const Case cases[] = {
        { "part drawn 1e7 away", rectangle(0, 0, 100, 100), 1.0, 10.0, { far, far }, 9 },
        { "part drawn 1e7 away, negative", rectangle(0, 0, 100, 100), 1.0, 10.0, { -far, -far }, 9 },
        { "tiny part on a 1e7 sheet", rectangle(0, 0, far, far / 2), 0.0, 1.0, { 0, 0 }, 4 },
        { "tiny part on a 1e7 sheet with a distance", rectangle(0, 0, far, far / 2), 2.0, 1.0, { far / 2, 0 }, 4 },
        { "small part on a sheet off the origin", rectangle(far, far, far + 300, far + 150), 1.0, 10.0, { 0, 0 }, 6 },
    };
    for (const auto& c : cases) {
        const double x = c.at.x(), y = c.at.y(), d = c.side;
        // Both parts are drawn at the far corner itself, so their placements have to carry the
        // whole offset: a part drawn near (1e7, 1e7) needs an origin near (-1e7, -1e7) to land on
        // a sheet at 0 when unturned.
        std::vector<nknest::api::InputIop> parts {
            part({ { x, y }, { x + d, y }, { x + d, y + d }, { x, y + d } }, c.count, c.count, { 0, pi / 2 }),
            part({ { x, y }, { x + 2 * d, y }, { x, y + d } }, c.count, c.count, { 0, pi }),
        };
        numbered(parts);
        auto settings = quickSettings(c.boundary);
        settings.nestingDistance = c.distance;
        const auto result = nknest::nest(parts, settings, -1);
        // Two kinds of part, `count` copies of each: with a count of 9 the result must hold 18.
        EXPECT_EQ(placedInstances(result), 2u * c.count) << c.name;
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "") << c.name;
    }
}

TEST(Nest, RepeatedLayoutsAndSheetBoundStayWithinTheCounts)
{
    // A huge demand of one small square: the layout repeats by multiplicity,
    // and a sheet bound caps the sheets.
    const std::vector<Point2d> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // One unit more than three squares side by side, so a full sheet holds 3 x 3 = 9 of them and
    // 90 squares need ten sheets.
    auto settings = quickSettings(rectangle(0, 0, 31, 31));
    settings.generationLimit = 1;
    std::vector<nknest::api::InputIop> parts { part(square, 90, 90, { 0 }) };
    const auto all = nknest::nest(parts, settings, -1);
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, all, true).errors, "");
    EXPECT_EQ(placedInstances(all), 90u);

    const auto two = nknest::nest(parts, settings, 2);
    // Two sheets of nine. The bound wins over the minimum count of 90, which is why this result is
    // not given to the checker with its minimum test on.
    EXPECT_EQ(placedInstances(two), 18u);
    // A bound of 0 is taken literally and gives no sheet, unlike -1.
    EXPECT_EQ(nknest::nest(parts, settings, 0).nestings.size(), 0u);
}

TEST(Nest, SheetsAreFilledUpToEveryPartsMaximum)
{
    // Three 30 x 30 squares fit a 100 x 31 sheet. Sheets follow one another
    // until each part has reached its maximum, whatever its minimum; a layout
    // is laid again while the maxima of the parts on it leave room.
    const std::vector<Point2d> square { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } };
    const std::vector<Point2d> strip { { 0, 0 }, { 10, 0 }, { 10, 30 }, { 0, 30 } };
    struct Case {
        const char* name;
        int minCount;
        int maxCount;
        int maxSheets;
        // Multiplicities in the order of the nestings. With at most 10 squares and three to a
        // sheet, the first layout is laid three times for 9 squares, since a fourth would exceed
        // the maximum; the last square gets a sheet of its own, hence { 3, 1 }. With at most 5, a
        // second full sheet would make 6, so the layouts are 3 and 2 squares, laid once each.
        std::vector<std::int32_t> multiplicities;
    };
    const Case cases[] = {
        { "minimum below maximum", 1, 10, -1, { 3, 1 } },
        { "no minimum", 0, 5, -1, { 1, 1 } },
        { "minimum equals maximum", 4, 4, -1, { 1, 1 } },
        { "sheet bound", 1, 10, 2, { 2 } },
        { "maximum zero", 0, 0, -1, {} },
    };
    // Both ways of filling sheets, with clusters and without, have to arrive at the same
    // multiplicities.
    for (const bool clusters : { false, true }) {
        for (const auto& c : cases) {
            auto settings = quickSettings(rectangle(0, 0, 100, 31));
            settings.nestClusters = clusters;
            std::vector<nknest::api::InputIop> parts { part(square, c.minCount, c.maxCount, { 0 }) };
            const auto result = nknest::nest(parts, settings, c.maxSheets);
            // Only the maxima are checked here; the comparison of multiplicities below covers how
            // many sheets are made.
            EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, false).errors, "") << c.name;
            std::vector<std::int32_t> multiplicities;
            for (const auto& nesting : result.nestings) {
                multiplicities.push_back(nesting.multiplicity);
            }
            EXPECT_EQ(multiplicities, c.multiplicities) << c.name << (clusters ? ", clusters" : "");
        }

        // Two parts: the one that reaches its maximum first does not end the run.
        auto settings = quickSettings(rectangle(0, 0, 100, 31));
        settings.nestClusters = clusters;
        // The sheet is 100 wide and has room for one row, as 30 of its 31 units of height are
        // taken. Two squares and nine strips need 60 + 90 = 150 units of width, so at least two
        // sheets are necessary, and the strips have to go on after the squares have reached their
        // maximum of 2.
        std::vector<nknest::api::InputIop> parts { part(square, 1, 2, { 0 }), part(strip, 0, 9, { 0 }) };
        numbered(parts);
        const auto result = nknest::nest(parts, settings, -1);
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");
        std::vector<std::int64_t> placed(parts.size(), 0);
        for (const auto& nesting : result.nestings) {
            for (const auto& np : nesting.nestedParts) {
                // `partIndex` counts in the result's order of parts, while the expected numbers
                // are in the order of the list above.
                placed[static_cast<std::size_t>(result.parts.parts[np.partIndex].inputIndex)] += nesting.multiplicity;
            }
        }
        EXPECT_EQ(placed, (std::vector<std::int64_t> { 2, 9 })) << (clusters ? "clusters" : "sequential");
    }
}

// The log says that parts fit nowhere on the boundary when they do not, and
// only then: the pre-nesting of blocks tries the parts on a small piece of
// the sheet first, where they may not fit although the sheet takes them.
TEST(Nest, PartsAreReportedToFitNowhereOnlyWhenTheyFitNowhere)
{
    const std::vector<Point2d> square { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } };
    const std::vector<Point2d> wide { { 0, 0 }, { 120, 0 }, { 120, 20 }, { 0, 20 } };
    struct Case {
        const char* name;
        std::vector<std::vector<Point2d>> outlines;
        std::size_t placed;
        // The complete message expected at info level; empty when nothing may be reported.
        std::string logged;
    };
    const Case cases[] = {
        { "three squares that fit", { square }, 3, "" },
        { "a strip longer than the sheet", { wide }, 0, "nesting: 1 of 1 parts fit nowhere on the boundary" },
        { "a square and the strip", { square, wide }, 0, "nesting: 1 of 2 parts fit nowhere on the boundary" },
    };
    for (const bool clusters : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (clusters ? ", clusters" : ""));
            auto settings = quickSettings(rectangle(0, 0, 100, 31));
            settings.nestClusters = clusters;
            std::vector<nknest::api::InputIop> parts;
            for (const auto& outline : c.outlines) {
                parts.push_back(part(outline, 3, 3, { 0 }));
            }
            numbered(parts);
            // Made before the run and anew for each case, so the messages of one case do not count
            // for the next.
            const kelo::testing::LogCapture log;
            const auto result = nknest::nest(parts, settings, -1);
            // In the last case the squares would fit, yet none is placed: `requireAllPlaceable` is
            // on by default, so one part that fits nowhere empties the whole result.
            EXPECT_EQ(placedInstances(result), c.placed);
            std::string logged;
            for (const auto& message : log.messages(spdlog::level::info)) {
                if (message.find("fit nowhere") != std::string::npos) {
                    // Matching messages are joined, so a report given twice, say once for the
                    // small piece and once for the sheet, differs from the expected text and fails
                    // too.
                    logged += message;
                }
            }
            EXPECT_EQ(logged, c.logged);
        }
    }
}

TEST(Nest, APartNobodyAskedForDoesNotCountAsMissing)
{
    const std::vector<Point2d> square { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 } };
    const std::vector<Point2d> wide { { 0, 0 }, { 120, 0 }, { 120, 20 }, { 0, 20 } };
    for (const bool clusters : { false, true }) {
        SCOPED_TRACE(clusters ? "clusters" : "sequential");
        auto settings = quickSettings(rectangle(0, 0, 100, 31));
        settings.nestClusters = clusters;
        // The last expectation of this test rests on this default: with it off, the squares would
        // not have to wait for the strip.
        ASSERT_TRUE(settings.requireAllPlaceable);
        // The strip fits nowhere, but none of it is wanted: the squares are still nested.
        std::vector<nknest::api::InputIop> parts { part(square, 3, 3, { 0 }), part(wide, 0, 0, { 0 }) };
        numbered(parts);
        const kelo::testing::LogCapture log;
        EXPECT_EQ(placedInstances(nknest::nest(parts, settings, -1)), 3u);
        // The messages are read before the second run, where the strip is wanted and the report is
        // in order.
        for (const auto& message : log.messages(spdlog::level::info)) {
            EXPECT_EQ(message.find("fit nowhere"), std::string::npos) << message;
        }
        // Wanted, it makes the job yield nothing.
        parts[1] = part(wide, 1, 1, { 0 });
        // The replaced part needs its number again.
        numbered(parts);
        EXPECT_EQ(placedInstances(nknest::nest(parts, settings, -1)), 0u);
    }
}

// No sheet takes more mass than the boundary's limit; the parts it leaves
// go onto further sheets. A part heavier than the limit fits nowhere.
TEST(Nest, EverySheetCarriesAtMostTheLimitsMass)
{
    const std::vector<Point2d> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const std::vector<Point2d> small { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 } };
    // `masses` and `counts` run in parallel, one entry per part: the first is the 10 x 10 square,
    // a second one the 5 x 5 square. `heaviestSheet` is the greatest mass on any one sheet, 0 when
    // nothing is nested.
    struct Case {
        const char* name;
        double maxWeight;
        std::vector<double> masses;
        std::vector<int> counts;
        std::size_t placed;
        double heaviestSheet;
    };
    const Case cases[] = {
        { "two 10 kg parts, 15 kg limit", 15, { 10 }, { 2 }, 2, 10 },
        { "a light part shares the sheet", 15, { 10, 4 }, { 2, 2 }, 4, 14 },
        { "a part heavier than the limit", 15, { 20, 4 }, { 1, 2 }, 0, 0 },
    };
    for (const bool clusters : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (clusters ? ", clusters" : ""));
            // All parts of a case would fit on one sheet by size, so only the mass can spread them
            // over several. With 10 and 4 kg parts under a limit of 15, a sheet takes one of each,
            // 14 in all, because another 4 would make 18 and two of the heavy ones 20.
            auto settings = quickSettings(rectangle(0, 0, 100, 50));
            settings.nestClusters = clusters;
            settings.maxWeight = c.maxWeight;
            std::vector<nknest::api::InputIop> parts;
            for (std::size_t k = 0; k < c.masses.size(); ++k) {
                parts.push_back(part(k == 0 ? square : small, c.counts[k], c.counts[k], { 0 }));
                parts.back().mass = c.masses[k];
            }
            numbered(parts);
            const auto result = nknest::nest(parts, settings, -1);
            EXPECT_EQ(placedInstances(result), c.placed);
            double heaviest = 0;
            for (const auto& nesting : result.nestings) {
                double mass = 0;
                for (const auto& placed : nesting.nestedParts) {
                    // Looked up by `partIndex` in the result's own part list, so no way back to
                    // the input order is needed; `at` throws on an index out of range.
                    mass += result.parts.parts.at(placed.partIndex).mass;
                }
                EXPECT_LE(mass, c.maxWeight);
                heaviest = std::max(heaviest, mass);
            }
            // Exact comparison is possible because the masses are small whole numbers, whose sums
            // a double holds exactly.
            EXPECT_EQ(heaviest, c.heaviestSheet);
        }
    }
}

TEST(Nest, HundredsOfSmallPartsOnOneSheetAreAllPlaced)
{
    // 900 small L shapes on one sheet: each position search sees hundreds of
    // placed instances, whose forbidden regions the search keeps from one
    // position to the next (its speed is the benchmark's business).
    std::vector<nknest::api::InputIop> parts;
    // The three shapes have areas 48, 56 and 64. At 300 copies each that is 50,400 of the sheet's
    // 80,000, so the one sheet allowed has room to spare and a missing part points to the search.
    for (int i = 0; i < 3; ++i) {
        const double w = 8 + 2 * i;
        parts.push_back(part({ { 0, 0 }, { w, 0 }, { w, 4 }, { 4, 4 }, { 4, 8 }, { 0, 8 } }, 300, 300, { 0, pi }));
    }
    numbered(parts);
    auto settings = quickSettings(rectangle(0, 0, 400, 200));
    settings.nestClusters = false;
    settings.populationSize = 4;
    settings.eliteCount = 1;
    settings.generationLimit = 1;
    settings.threadCount = 4;
    const auto result = nknest::nest(parts, settings, 1);
    // This checker measures each pair of copies, about 400,000 for 900 parts. That is still
    // bearable here, but not for the larger counts of the next test.
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");
    EXPECT_EQ(placedInstances(result), 900u);
}

// Neither the number of fitting rotations of a run nor the number of
// instances on one sheet has a cap: both are bounded by what the sheet and
// memory hold.
TEST(Nest, ManyRotationsAndManyInstancesPerSheetAreNested)
{
    struct Case {
        const char* name;
        std::vector<nknest::api::InputIop> parts;
        nkgeo::d2::Polygon sheet;
        std::size_t instances;
        // Decides in which builds the case runs; the largest ones are left to release builds.
        kelo::testing::SweepCase sweep;
    };
    // A vector rather than a plain table, because the parts of the first case are made in a loop.
    std::vector<Case> cases;
    {
        // 260 distinct bars in four rotations: 1,040 fitting rotations.
        Case c { "1,040 fitting rotations", {}, rectangle(0, 0, 120, 120), 260, kelo::testing::SweepCase::releaseOnly };
        for (int i = 0; i < 260; ++i) {
            // Widths go from 2.00 to 4.59 in steps of 0.01, so no two bars have the same shape.
            const double w = 2 + 0.01 * i;
            c.parts.push_back(part({ { 0, 0 }, { w, 0 }, { w, 1 }, { 0, 1 } }, 1, 1, { 0, pi / 2, pi, 3 * pi / 2 }));
        }
        cases.push_back(std::move(c));
    }
    // Unit squares in rows: more than 20,000 on one sheet, and 100,000.
    cases.push_back({ "20,500 unit squares", { part({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, 20500, 20500, { 0 }) },
        rectangle(0, 0, 150, 150), 20500, kelo::testing::representative });
    // The sheets are only moderately larger than needed: 330 x 330 gives 108,900 places for
    // 100,000 squares, and 150 x 150 in the case before gives 22,500 for 20,500.
    cases.push_back(
        { "100,000 unit squares", { part({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, 100000, 100000, { 0 }) },
            rectangle(0, 0, 330, 330), 100000, kelo::testing::SweepCase::releaseOnly });
    for (auto& c : cases) {
        // Skipped before any nesting is done, so a case not meant for this build costs only the
        // making of its parts.
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        numbered(c.parts);
        auto settings = quickSettings(c.sheet);
        settings.nestClusters = false;
        settings.populationSize = 2;
        settings.eliteCount = 1;
        settings.generationLimit = 1;
        settings.threadCount = 4;
        const auto result = nknest::nest(c.parts, settings, -1);
        // The general checker compares every pair of copies; equal unturned
        // squares are checked cell by cell.
        if (c.parts.size() == 1) {
            // A single part stands for the unit square cases. The bounding box is the sheet
            // itself, since the sheet is a rectangle.
            EXPECT_EQ(unitSquaresApart(result, c.sheet.boundingBox()), "");
        } else {
            EXPECT_EQ(nknest::testing::checkLayout(c.parts, settings, result, true).errors, "");
        }
        // One nesting laid once means that all copies share a sheet. If the number per sheet were
        // capped, the total could still be right, but spread over several sheets.
        ASSERT_EQ(result.nestings.size(), 1u);
        EXPECT_EQ(result.nestings.front().multiplicity, 1);
        EXPECT_EQ(placedInstances(result), c.instances);
    }
}

TEST(Nest, BadInputGivesAnEmptyResultOrAClearError)
{
    const std::vector<Point2d> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        // Spoils one thing in a valid job of one 10 x 10 square on a 100 x 100 sheet, which would
        // be nested if left alone.
        std::function<void(nknest::api::GlobalSettings&, std::vector<nknest::api::InputIop>&)> change;
        bool throws;
    };
    const Case cases[] = {
        { "no parts", [](auto&, auto& p) { p.clear(); }, false },
        { "zero area part",
            [&](auto&, auto& p) {
                // Three points on one line: a ring without area is not an error but yields no
                // layout.
                p[0] = part({ { 0, 0 }, { 10, 0 }, { 20, 0 } }, 1, 1, { 0 });
            },
            false },
        { "every part too large",
            [&](auto&, auto& p) {
                p[0] = part({ { 0, 0 }, { 500, 0 }, { 500, 5 }, { 0, 5 } }, 1, 1, { 0 });
            },
            false },
        { "two parts, both too large, not required",
            [&](auto& s, auto& p) {
                // With the requirement off, a part that fits nowhere is passed over; here that
                // leaves no part to nest, so the result is empty for another reason than in the
                // next case.
                s.requireAllPlaceable = false;
                p[0] = part({ { 0, 0 }, { 500, 0 }, { 500, 5 }, { 0, 5 } }, 1, 1, { 0 });
                p.push_back(part({ { 0, 0 }, { 5, 0 }, { 5, 500 }, { 0, 500 } }, 1, 1, { 0 }));
            },
            false },
        { "one oversize part with all required",
            [&](auto&, auto& p) {
                // Added beside the good square, which then stays unplaced as well, because all
                // parts are required by default.
                p.push_back(part({ { 0, 0 }, { 500, 0 }, { 500, 5 }, { 0, 5 } }, 1, 1, { 0 }));
            },
            false },
        { "degenerate boundary", [](auto& s, auto&) { s.targetBoundary = rectangle(0, 0, 100, 0); }, true },
        { "NaN boundary", [&](auto& s, auto&) { s.targetBoundary = rectangle(0, 0, nan, 100); }, true },
        { "NaN part",
            [&](auto&, auto& p) {
                p[0] = part({ { 0, 0 }, { nan, 0 }, { 10, 10 } }, 1, 1, { 0 });
            },
            true },
        { "NaN rotation", [](auto&, auto& p) { p[0].rotations = { std::numeric_limits<double>::quiet_NaN() }; }, true },
        { "negative time limit", [](auto& s, auto&) { s.timeLimit = -1; }, true },
        { "negative counts", [](auto&, auto& p) { p[0].minCount = -1; }, true },
        { "negative distance", [](auto& s, auto&) { s.nestingDistance = -1; }, true },
        { "huge time limit", [](auto& s, auto&) { s.timeLimit = std::numeric_limits<std::int64_t>::max(); }, false },
        { "maxCount 2147483647, open sheets",
            [](auto&, auto& p) {
                // The demand must be met by repeating a layout, not by searching sheet after
                // sheet: at 100 squares to a full sheet it comes to 21,474,836 sheets and 47
                // squares more. The checker adds the counts in `long long`, which holds such sums.
                p[0].minCount = std::numeric_limits<std::int32_t>::max();
                p[0].maxCount = std::numeric_limits<std::int32_t>::max();
            },
            false },
    };
    for (const auto& c : cases) {
        auto settings = quickSettings(rectangle(0, 0, 100, 100));
        settings.generationLimit = 1;
        std::vector<nknest::api::InputIop> parts { part(square, 1, 1, { 0 }) };
        // Has to come before the numbering, since a change may clear the list, replace a part or
        // append one.
        c.change(settings, parts);
        numbered(parts);
        if (c.throws) {
            // `NestingInputError` is the type callers can expect for invalid input, so an
            // exception of an unrelated type fails the case.
            EXPECT_THROW(nknest::nest(parts, settings, -1), nknest::NestingInputError) << c.name;
            continue;
        }
        const auto result = nknest::nest(parts, settings, -1);
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, false).errors, "") << c.name;
        // The two cases that are valid, though extreme, are recognised by their names, so renaming
        // one in the table means renaming it here. Each other case that reaches this point must
        // give no layout.
        if (std::string(c.name) != "maxCount 2147483647, open sheets" && std::string(c.name) != "huge time limit") {
            EXPECT_TRUE(result.nestings.empty()) << c.name;
        } else {
            EXPECT_FALSE(result.nestings.empty()) << c.name;
        }
    }
}

TEST(Nest, ThreadCountDoesNotChangeTheResult)
{
    const std::vector<Point2d> lShape { { 0, 0 }, { 40, 0 }, { 40, 10 }, { 10, 10 }, { 10, 30 }, { 0, 30 } };
    const std::vector<Point2d> triangle { { 0, 0 }, { 30, 0 }, { 0, 20 } };
    const std::vector<Point2d> square { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 } };
    const std::vector<Point2d> step { { 0, 0 }, { 4, 0 }, { 4, 1.5 }, { 1.5, 1.5 }, { 1.5, 3 }, { 0, 3 } };
    const std::vector<Point2d> bar { { 0, 0 }, { 6, 0 }, { 6, 2 }, { 0, 2 } };
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        std::vector<nknest::api::InputIop> parts;
        // What the pre-nesting of blocks says it made.
        const char* blocks;
        // Each list of angle concepts is compared only with itself: different lists may lead to
        // different layouts.
        std::vector<std::vector<std::int32_t>> conceptLists;
    };
    std::vector<Case> cases {
        { "no blocks", rectangle(0, 0, 150, 80),
            { part(lShape, 5, 5, { 0, pi / 2, pi, 3 * pi / 2 }), part(triangle, 7, 7, { 0, pi }) }, nullptr,
            { { 0 }, { 1, 0 } } },
        // Three parts needed often enough to go in blocks, each block
        // pre-nested by a search of its own; the triangle does not fit the
        // piece of the sheet a block is made on.
        { "blocks of three parts", rectangle(0, 0, 200, 100),
            { part(square, 6, 6, { 0, pi / 2 }), part(step, 14, 14, { 0, pi }), part(bar, 14, 14, { 0 }),
                part(triangle, 3, 3, { 0, pi }) },
            "nesting: 3 of 4 parts pre-nested as blocks", { { 0 } } },
    };
    for (auto& c : cases) {
        numbered(c.parts);
    }
    // The names are bound by position, so they have to follow the order of the members of `Case`.
    for (const auto& [name, boundary, parts, blocks, conceptLists] : cases) {
        SCOPED_TRACE(name);
        auto settings = quickSettings(boundary);
        // A longer search than `quickSettings` gives, so there are more evaluations whose order
        // could differ between thread counts.
        settings.populationSize = 12;
        settings.eliteCount = 3;
        settings.generationLimit = 6;
        settings.stagnationLimit = 4;
        for (const auto& concepts : conceptLists) {
            settings.angleConcepts = concepts;
            // Six results for each list of concepts: two time limits times three thread counts.
            // The first, with one thread and no limit, is what the others are compared with.
            std::vector<nknest::api::Result> results;
            // A time limit that does not strike is a hard stop only: it changes nothing.
            for (const std::int64_t limit :
                { std::int64_t { 0 }, std::int64_t { kelo::testing::scaledSeconds(600) } * 1000000 }) {
                // In microseconds, hence the factor of 1,000,000 on the seconds.
                settings.timeLimit = limit;
                // 0 is the default thread count, so the setting most callers leave alone is
                // covered beside one thread and many.
                for (int threads : { 1, 0, 8 }) {
                    settings.threadCount = threads;
                    const kelo::testing::LogCapture log;
                    results.push_back(nknest::nest(parts, settings, -1));
                    const auto said = log.messages(spdlog::level::debug);
                    // Looks for any report of blocks, whatever its numbers, while the check
                    // against `blocks` below wants the exact message. A case without blocks thus
                    // fails on any such report.
                    const bool made = std::find_if(said.begin(), said.end(), [](const std::string& m) {
                        return m.find("pre-nested as blocks") != std::string::npos;
                    }) != said.end();
                    if (blocks != nullptr) {
                        EXPECT_NE(std::find(said.begin(), said.end(), blocks), said.end()) << threads;
                    } else {
                        EXPECT_FALSE(made) << threads;
                    }
                }
            }
            // Two empty results would agree in everything, so the comparison starts only once
            // there is something to compare.
            ASSERT_FALSE(results[0].nestings.empty());
            for (std::size_t r = 1; r < results.size(); ++r) {
                // The sizes are asserted, not merely expected, because the loops below index both
                // results by the lengths of the first.
                ASSERT_EQ(results[r].nestings.size(), results[0].nestings.size());
                for (std::size_t n = 0; n < results[0].nestings.size(); ++n) {
                    const auto& a = results[0].nestings[n];
                    const auto& b = results[r].nestings[n];
                    EXPECT_EQ(a.multiplicity, b.multiplicity);
                    ASSERT_EQ(a.nestedParts.size(), b.nestedParts.size());
                    for (std::size_t k = 0; k < a.nestedParts.size(); ++k) {
                        EXPECT_EQ(a.nestedParts[k].partIndex, b.nestedParts[k].partIndex);
                        // Bit for bit, not within a tolerance.
                        EXPECT_EQ(a.nestedParts[k].placement, b.nestedParts[k].placement);
                    }
                }
            }
        }
    }
}

TEST(Nest, SettingsDefaultsAndTimeoutConversion)
{
    const nknest::api::GlobalSettings s({ 0 }, rectangle(0, 0, 30, 20), 2.0, 0.0);
    // The constructor works the area out from the boundary: 30 x 20 = 600.
    EXPECT_EQ(s.boundaryArea, 600.0);
    EXPECT_TRUE(s.keepHoles && s.nestClusters && s.requireAllPlaceable && !s.stopWhenComplete);
    EXPECT_EQ(s.populationSize, 150);
    EXPECT_EQ(s.eliteCount, 10);
    EXPECT_EQ(s.generationLimit, 50);
    EXPECT_EQ(s.stagnationLimit, 10);
    // Ten seconds, as the limit is in microseconds.
    EXPECT_EQ(s.timeLimit, 10000000);
    EXPECT_EQ(s.threadCount, 0);
    EXPECT_EQ(s.polygonizationTolerance, 1.0);

    // Milliseconds times 1000.
    EXPECT_EQ(nknest::timeLimitFromMilliseconds(30000), 30000000);
    // Beyond 32 bits once multiplied, and saturated rather than wrapped.
    EXPECT_EQ(nknest::timeLimitFromMilliseconds(2147483647), 2147483647000LL);
    // Multiplying this value by 1000 would overflow 64 bits, so the largest value is returned,
    // which `nest` accepts as a limit.
    EXPECT_EQ(nknest::timeLimitFromMilliseconds(std::numeric_limits<std::int64_t>::max()),
        std::numeric_limits<std::int64_t>::max());
    // Refused with the same exception that `nest` throws for a negative limit.
    EXPECT_THROW(nknest::timeLimitFromMilliseconds(-1), nknest::NestingInputError);
}

TEST(Nest, SmallPartsGoIntoTheHoleOfAFrameWhenTheSheetHasNoOtherRoom)
{
    const std::vector<Point2d> frame { { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } };
    const std::vector<Point2d> window { { 10, 10 }, { 10, 40 }, { 40, 40 }, { 40, 10 } };
    const std::vector<Point2d> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    std::vector<nknest::api::InputIop> parts { part(frame, 1, 1, { 0 }, { window }), part(square, 4, 4, { 0 }) };
    numbered(parts);
    for (double distance : { 0.0, 2.0 }) {
        // Beside the 50 x 50 frame only 3 units remain in each direction, too few for a 10 x 10
        // square, so the squares must go into the 30 x 30 window. At distance 2, two of them in a
        // row need 2 + 10 + 2 + 10 + 2 = 26 units, which still fits.
        auto settings = quickSettings(rectangle(0, 0, 53, 53));
        settings.nestingDistance = distance;
        const auto result = nknest::nest(parts, settings, -1);
        ASSERT_EQ(result.nestings.size(), 1u) << distance;
        EXPECT_EQ(result.nestings[0].multiplicity, 1);
        // The frame and its four squares.
        EXPECT_EQ(result.nestings[0].nestedParts.size(), 5u) << distance;
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "") << distance;
    }
}

TEST(Nest, PartsNeededManyTimesGoAsPreNestedBlocks)
{
    // A sixteenth of the sheet holds several squares, so most of the 40 go in blocks.
    const std::vector<Point2d> square { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 } };
    const std::vector<Point2d> triangle { { 0, 0 }, { 30, 0 }, { 0, 20 } };
    std::vector<nknest::api::InputIop> parts { part(square, 40, 40, { 0, pi / 2 }), part(triangle, 3, 3, { 0, pi }) };
    numbered(parts);
    for (bool clusters : { true, false }) {
        auto settings = quickSettings(rectangle(0, 0, 400, 200));
        settings.nestingDistance = 1.0;
        settings.nestClusters = clusters;
        const auto result = nknest::nest(parts, settings, -1);
        ASSERT_FALSE(result.nestings.empty()) << clusters;
        // Blocks are a means of the search only: the result must list the 40 squares one by one
        // beside the 3 triangles, or the count falls short.
        EXPECT_EQ(placedInstances(result), 43u) << clusters;
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "") << clusters;
    }
}

TEST(Nest, ATimeLimitThatStrikesAtOnceStillGivesEverySheetALayout)
{
    // The work steps nest under a limit of a tenth of a second; a sheet whose
    // first layout takes longer than the limit must still be nested, not left
    // without any layout.
    const std::vector<Point2d> plate { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 } };
    const std::vector<Point2d> strip { { 0, 0 }, { 900, 0 }, { 900, 40 }, { 0, 40 } };
    for (const unsigned threads : { 1u, 4u }) {
        // The parts cover 3,000,000 + 252,000 of the sheet's 4,500,000 square units.
        std::vector<nknest::api::InputIop> parts { part(plate, 150, 150, { 0, pi / 2 }), part(strip, 7, 7, { 0 }) };
        numbered(parts);
        auto settings = quickSettings(rectangle(0, 0, 3000, 1500));
        settings.generationLimit = 0;
        // One microsecond, over before any layout can be finished. It limits the searches here;
        // the limit on the whole call, `timeLimitBoundsCall`, has a test further down with a
        // different outcome.
        settings.timeLimit = 1;
        settings.threadCount = static_cast<std::int32_t>(threads);
        settings.nestingDistance = 5;
        const auto result = nknest::nest(parts, settings, -1);
        ASSERT_FALSE(result.nestings.empty()) << threads << " threads";
        EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "") << threads << " threads";
        // All 150 plates and 7 strips, so the early stop may cost quality but no parts.
        EXPECT_EQ(placedInstances(result), 157u) << threads << " threads";
    }
}

// The nesting of `parts` as nest() reports it, from sheets whose placements
// refer to the parts as given.
nknest::api::Result asResult(const std::vector<nknest::api::InputIop>& parts,
    const nknest::api::GlobalSettings& settings, std::vector<nknest::api::Nesting> nestings)
{
    // Needed because `clusterSheets` and `sequentialSheets` return only the sheets, while the
    // checker expects a whole result.
    nknest::api::Result result;
    for (const auto& p : parts) {
        // Kept in the given order, so a placement's `partIndex` means the same part here as in
        // `parts`. The parts must be numbered beforehand, since the checker goes on from here by
        // `inputIndex`.
        result.parts.parts.push_back({ p.iop, p.area, p.mass, p.inputIndex });
    }
    result.boundaries.boundaries.push_back({ settings.targetBoundary, settings.boundaryArea, settings.maxWeight });
    result.nestings = std::move(nestings);
    return result;
}

TEST(Nest, ATimeLimitThatStrikesOnceTheTablesAreMadeStillGivesEverySheetALayout)
{
    // With the limit on the whole call, a sheet whose first layout takes
    // longer than what is left of the limit once the no-fit tables are made
    // must still be nested, not left without any layout, on either road and
    // however many sheets follow.
    const std::vector<Point2d> plate { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 } };
    const std::vector<Point2d> strip { { 0, 0 }, { 900, 0 }, { 900, 40 }, { 0, 40 } };
    for (const bool clusters : { false, true }) {
        for (const unsigned threads : { 1u, 4u }) {
            SCOPED_TRACE(std::to_string(threads) + (clusters ? " threads, clusters" : " threads"));
            std::vector<nknest::api::InputIop> parts { part(plate, 150, 150, { 0, pi / 2 }), part(strip, 7, 7, { 0 }) };
            numbered(parts);
            auto settings = quickSettings(rectangle(0, 0, 3000, 1500));
            settings.generationLimit = 0;
            settings.timeLimit = 1;
            settings.threadCount = static_cast<std::int32_t>(threads);
            settings.nestingDistance = 5;
            settings.nestClusters = clusters;
            // The call's time has ended before the first search starts.
            const auto deadline = nknest::detail::Deadline(1).forSearchesOnly();
            auto nestings = clusters ? nknest::detail::clusterSheets(parts, settings, 1000, deadline)
                                     : nknest::detail::sequentialSheets(parts, settings, 1000, deadline);
            // Confirms that the time was indeed over; otherwise a full layout would prove nothing
            // about a limit that strikes.
            ASSERT_TRUE(deadline.passed());
            const auto result = asResult(parts, settings, std::move(nestings));
            ASSERT_FALSE(result.nestings.empty());
            EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");
            EXPECT_EQ(placedInstances(result), 157u);
        }
    }
}

TEST(Nest, ATimeLimitThatEndsBeforeTheNoFitTablesGivesNoLayout)
{
    // A limit on the whole call bounds the tables of every pair of rotations
    // too: a call whose time ends before they are made finds no layout,
    // as a limit too short for any layout does, and says why. The large case
    // makes its tables for minutes when they are not cut short.
    struct Case {
        // `limitUs` is in microseconds: 1 is over at once, while 200,000, a fifth of a second, is
        // meant to end with the tables half made.
        const char* name;
        int bars;
        std::int64_t limitUs;
        kelo::testing::SweepCase sweep;
    };
    const std::vector<Case> cases {
        { "30 bars, limit at once", 30, 1, kelo::testing::representative },
        { "300 bars, limit during the tables", 300, 200000, kelo::testing::representative },
    };
    for (const auto& c : cases) {
        if (!kelo::testing::runsInThisBuild(c.sweep)) {
            continue;
        }
        for (const bool clusters : { false, true }) {
            for (const unsigned threads : { 1u, 4u }) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads)
                    + (clusters ? " threads, clusters" : " threads"));
                std::vector<nknest::api::InputIop> parts;
                for (int i = 0; i < c.bars; ++i) {
                    // Width and height grow with each bar, so no two have the same outline, and
                    // the roof-like fifth corner makes the four rotations differ as well. 300 bars
                    // thus give 1,200 variants and, counting each pair once and each variant with
                    // itself, 1200 x 1201 / 2 = 720,600 pairs.
                    const double w = 20 + 0.1 * i;
                    const double h = 3 + 0.01 * i;
                    parts.push_back(part({ { 0, 0 }, { w, 0 }, { w, h }, { 0.5 * w, 1.5 * h }, { 0, h } }, 2, 2,
                        { 0, pi / 2, pi, 3 * pi / 2 }));
                }
                numbered(parts);
                auto settings = quickSettings(rectangle(0, 0, 3000, 1500));
                settings.generationLimit = 0;
                settings.timeLimit = c.limitUs;
                // Puts the tables under the limit too, not just the searches. This is what turns
                // the outcome from a hurried layout into none.
                settings.timeLimitBoundsCall = true;
                settings.threadCount = static_cast<std::int32_t>(threads);
                settings.nestClusters = clusters;
                const kelo::testing::LogCapture log;
                const auto result = nknest::nest(parts, settings, -1);
                EXPECT_TRUE(result.nestings.empty());
                // The parts are still reported, so a caller can tell an unfinished call from an
                // empty job.
                EXPECT_EQ(result.parts.parts.size(), parts.size());
                bool cut = false;
                for (const auto& message : log.messages(spdlog::level::info)) {
                    // An empty result can have other causes, such as a part that fits nowhere, so
                    // the log has to name the time limit.
                    cut = cut || message.find("passed before the no-fit tables") != std::string::npos;
                }
                EXPECT_TRUE(cut);
            }
        }
    }
}

TEST(Nest, TablesStopWhenTheCallsTimeHasPassedOnEveryWorkerCount)
{
    // Serial and pooled table building alike give up once the time has
    // passed, and make the whole tables when only the searches are bounded.
    std::vector<nknest::api::InputIop> parts;
    // 25 bars in two rotations make 50 variants, none with the same width and height as another.
    for (int i = 0; i < 25; ++i) {
        const double w = 10 + i;
        parts.push_back(part({ { 0, 0 }, { w, 0 }, { w, 4 }, { 0, 4 } }, 1, 1, { 0, pi / 2 }));
    }
    numbered(parts);
    const nknest::detail::Deadline passed(1);
    // Sleeps a thousand times as long as the deadline allows, so the time has passed before the
    // first table is begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const unsigned threads : { 1u, 4u }) {
        for (const std::int32_t angleConcept : { 0, 1 }) {
            SCOPED_TRACE(std::to_string(threads) + " threads, concept " + std::to_string(angleConcept));
            const auto settings = quickSettings(rectangle(0, 0, 1000, 500));
            // Running out of time is signalled by an exception, so a half-made set of tables
            // cannot be taken for a whole one.
            EXPECT_THROW(nknest::detail::buildProblem(parts, settings, threads, angleConcept, passed),
                nknest::detail::TimeRanOut);
            const auto whole
                = nknest::detail::buildProblem(parts, settings, threads, angleConcept, passed.forSearchesOnly());
            // One entry for each unordered pair of variants, including a variant with itself: 50 x
            // 51 / 2 = 1275.
            EXPECT_EQ(whole.noFitPolygons.entries.size(), std::size_t { 50 * 51 / 2 });
        }
    }
}

TEST(Nest, PartsDrawnClockwiseAreNestedAndKeepTheDistance)
{
    // An L and a frame drawn clockwise, the frame's window counter-clockwise.
    const std::vector<Point2d> lShape { { 0, 0 }, { 0, 30 }, { 10, 30 }, { 10, 10 }, { 40, 10 }, { 40, 0 } };
    const std::vector<Point2d> frame { { 0, 0 }, { 0, 50 }, { 50, 50 }, { 50, 0 } };
    const std::vector<Point2d> window { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } };
    // The outlines cover at most 4 x 600 + 2 x 2500 = 7400 of the sheet's 20,000, so all six parts
    // can share the one sheet allowed below.
    std::vector<nknest::api::InputIop> parts { part(lShape, 4, 4, { 0, pi / 2 }),
        part(frame, 2, 2, { 0 }, { window }) };
    numbered(parts);
    auto settings = quickSettings(rectangle(0, 0, 200, 100));
    settings.nestingDistance = 2.0;
    settings.keepHoles = true;
    const auto result = nknest::nest(parts, settings, 1);
    EXPECT_EQ(placedInstances(result), 6u);
    // The checker corrects the direction of its own copies of the rings, so an error here comes
    // from how the engine reads clockwise outlines.
    EXPECT_EQ(nknest::testing::checkLayout(parts, settings, result, true).errors, "");
}

namespace {

// A star of `points` corners alternating between the two radii, counter-clockwise.
std::vector<Point2d> star(int points, double tip, double core, Point2d centre)
{
    std::vector<Point2d> ring;
    for (int i = 0; i < points; ++i) {
        // The quarter step keeps corners off the axes through the centre for an even number of
        // points: with 24 points the corners are 15 degrees apart and the first lies at 3.75.
        const double a = 2 * pi * (i + 0.25) / points;
        // Takes an even number of points, 24 giving 12 tips; with an odd number the last corner
        // and the first would both be tips.
        const double r = i % 2 == 0 ? tip : core;
        ring.push_back({ centre[0] + r * std::cos(a), centre[1] + r * std::sin(a) });
    }
    return ring;
}

// Turns the counter-clockwise star into a clockwise ring, the direction opposite to the frame it
// becomes a hole of.
std::vector<Point2d> reversed(std::vector<Point2d> ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

} // namespace

// Every sum the nesting makes (the no-fit regions of two parts, the places in a
// hole or in the boundary, the growth by the distance) keeps to the settings'
// crossing limit: under a small one the nesting is refused naming it, under the
// default the same parts are nested.
TEST(Nest, EverySumOfTheNestingKeepsToTheSettingsCrossingLimit)
{
    const std::vector<Point2d> square { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } };
    const std::vector<Point2d> triangle { { 0, 0 }, { 20, 0 }, { 10, 15 } };
    const std::vector<Point2d> frame { { 0, 0 }, { 400, 0 }, { 400, 400 }, { 0, 400 } };
    // The tips reach 190 from the centre at (200, 200), so the hole stays between 10 and 390 and
    // leaves at least 10 units of the 400 wide frame standing.
    const std::vector<Point2d> spikyHole = reversed(star(24, 190, 60, { 200, 200 }));
    struct Case {
        const char* name;
        nkgeo::d2::Polygon boundary;
        double distance;
        std::vector<nknest::api::InputIop> parts;
    };
    const Case cases[] = {
        { "two spiky parts", rectangle(0, 0, 1000, 1000), 0.0,
            { part(star(24, 100, 20, { 0, 0 }), 1, 1, { 0 }), part(star(20, 90, 25, { 0, 0 }), 1, 1, { 0 }) } },
        { "a part into a spiky hole", rectangle(0, 0, 1000, 1000), 0.0,
            { part(frame, 1, 1, { 0 }, { spikyHole }), part(triangle, 1, 1, { 0 }) } },
        { "a spiky boundary", polygonFromPoints(star(40, 500, 100, { 500, 500 }), 1.0), 0.0,
            { part(triangle, 1, 1, { 0 }), part(square, 1, 1, { 0 }) } },
        { "growth around a spiky hole", rectangle(0, 0, 1000, 1000), 20.0,
            { part(frame, 2, 2, { 0 }, { spikyHole }) } },
    };
    for (const Case& c : cases) {
        // Copied because the table is const and the parts still have to be numbered.
        std::vector<nknest::api::InputIop> parts = c.parts;
        numbered(parts);
        auto settings = quickSettings(c.boundary);
        settings.angleConcepts = { 1 };
        settings.nestingDistance = c.distance;
        // So low that each of the spiky outlines exceeds it, whichever of the sums the case is
        // about.
        settings.maxSumCrossings = 1;
        try {
            nknest::nest(parts, settings, -1);
            // Reached only when the nesting went through. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const nknest::SumRefusedError& e) {
            EXPECT_NE(e.what().find("more than 1 times"), std::string::npos) << c.name << ": " << e.what();
        }
        // The same settings and parts run again with only the limit changed, which shows that the
        // refusal came from the limit and not from the shapes.
        settings.maxSumCrossings = nkgeo::d2::defaultMaxSumCrossings;
        const auto result = nknest::nest(parts, settings, -1);
        std::size_t wanted = 0;
        for (const auto& p : parts) {
            // Comes to 2 in each case, either one copy each of two parts or two copies of one.
            wanted += static_cast<std::size_t>(p.maxCount);
        }
        EXPECT_EQ(placedInstances(result), wanted) << c.name;
    }
}
