/*
 * Checks the step from a parsed drawing to layers and paths in millimetres. The first tests build
 * a ParsedDxf by hand, using small helpers for entities and layer entries, and so fix naming,
 * units, block placement and expansion limits without the text reader. The later ones run fixtures
 * through parse and toLayered, and most join the resulting segments into regions, which succeeds
 * only if the contours close. They rely on toLayered giving the paths in the order of the
 * entities.
 */
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/kit/bspline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace nkgeo::d2::dxf;
using nkgeo::Point2d;
using nkgeo::d2::Layer;
using nkgeo::d2::Layered;

namespace {

// The extra groups go behind the coordinates. Since lookups take the first group of a code, an
// extra 10 or 20 would not override the coordinates given here.
GroupVector line(double x1, double y1, double x2, double y2, std::initializer_list<Group> extra = {})
{
    GroupVector e { { 0, std::string("LINE") }, { 10, x1 }, { 20, y1 }, { 11, x2 }, { 21, y2 } };
    e.insert(e.end(), extra);
    return e;
}

// The number goes into group 62, the colour, and becomes the number of the resulting layer.
GroupVector layerEntry(const std::string& name, std::int32_t number)
{
    return { { 2, name }, { 70, 0 }, { 62, number } };
}

GroupVector insert(const std::string& block, double x, double y, std::initializer_list<Group> extra = {})
{
    GroupVector e { { 0, std::string("INSERT") }, { 2, block }, { 10, x }, { 20, y } };
    e.insert(e.end(), extra);
    return e;
}

// Joins name and number, so one comparison covers the layers, their numbers and their order.
std::vector<std::string> names(const Layered& layered)
{
    std::vector<std::string> result;
    for (const auto& l : layered.layers) {
        result.push_back(l.name + ":" + std::to_string(l.number));
    }
    return result;
}

TEST(DxfToLayered, LayersColoursAndLayouts)
{
    ParsedDxf dxf;
    // The first entry for a repeated name decides, so A has number 1. The entry A_5 occupies the
    // name that colour 5 on layer A would otherwise get, which therefore becomes A_5_5.
    dxf.tables[TableName::LAYER] = { layerEntry("A", 1), layerEntry("A", 3), layerEntry("A_5", 2), layerEntry("T", 4) };
    // The layout is found through two handles: an entity with 330 = 1F belongs to this record,
    // whose 340 = 22 leads to the LAYOUT object named Layout1. Its layer then appears as
    // Layout1_A, apart from layer A itself.
    dxf.tables[TableName::BLOCK_RECORD]
        = { { { 2, std::string("*Paper_Space") }, { 5, std::string("1F") }, { 340, std::string("22") } } };
    dxf.objects = { { { 0, std::string("LAYOUT") }, { 5, std::string("22") }, { 100, std::string("AcDbLayout") },
        { 1, std::string("Layout1") } } };
    dxf.entities = {
        line(0, 0, 1, 0, { { 8, std::string("A") } }),
        line(0, 0, 1, 0, { { 8, std::string("A") }, { 62, 5 } }),
        line(0, 0, 1, 0, { { 8, std::string("A") }, { 62, 5 } }),
        line(0, 0, 1, 0, { { 8, std::string("missing") } }),
        line(0, 0, 1, 0, {}),
        { { 0, std::string("TEXT") }, { 8, std::string("T") } },
        line(0, 0, 1, 0, { { 8, std::string("A") }, { 330, std::string("1F") } }),
        line(0, 0, 1, 0, { { 8, std::string("A") }, { 62, 256 } }),
    };
    Layered out;
    ASSERT_TRUE(toLayered(dxf, out));
    EXPECT_EQ(
        names(out), (std::vector<std::string> { "A:1", "A_5_5:5", "Default:0", "T:4", "Layout1_A:1", "A_256:256" }));
    // Eight entities but seven paths: TEXT creates its layer T and adds no path.
    EXPECT_EQ(out.layeredPaths.size(), 7u);
    // The lists hold indexes into layeredPaths, not into the entities. After the TEXT they differ
    // by one: the seventh entity is path 5. Path 3, on an unknown layer, and path 4, without a
    // layer, share Default.
    EXPECT_EQ(out.layerToLayeredPathDescriptors,
        (std::vector<std::vector<std::uint32_t>> { { 0 }, { 1, 2 }, { 3, 4 }, {}, { 5 }, { 6 } }));
}

TEST(DxfToLayered, UnitsScaleToMillimetres)
{
    struct Case {
        std::vector<HeaderVariable> header;
        double factor;
    };
    // Three fallbacks are kept apart: no variable at all leaves the numbers as they are, a
    // variable without a usable integer counts as inches, and the codes 0, 21 and -1 scale by 1.
    const Case cases[] = {
        { {}, 1.0 },
        { { { "$INSUNITS", { { 70, 4 } } } }, 1.0 },
        { { { "$INSUNITS", { { 70, 0 } } } }, 1.0 },
        { { { "$INSUNITS", { { 70, 1 } } } }, 25.4 },
        { { { "$INSUNITS", { { 70, 2 } } } }, 304.79999999999995 },
        { { { "$INSUNITS", { { 70, 6 } } } }, 1000.0 },
        { { { "$INSUNITS", { { 70, std::string("x") } } } }, 25.4 },
        { { { "$INSUNITS", {} } }, 25.4 },
        { { { "$INSUNITS", { { 70, 21 } } } }, 1.0 },
        { { { "$INSUNITS", { { 70, -1 } } } }, 1.0 },
    };
    for (const auto& c : cases) {
        ParsedDxf dxf;
        dxf.headerVariables = c.header;
        dxf.entities = { line(1, 2, 3, 4) };
        Layered out;
        ASSERT_TRUE(toLayered(dxf, out));
        ASSERT_EQ(out.layeredPaths.size(), 1u);
        const auto& s = out.layeredPaths[0].second.at(0);
        // The tolerance grows with the factor: for metres the end lies at 3000 and may be off by
        // 1e-6.
        EXPECT_NEAR(s.to.x(), 3 * c.factor, 1e-9 * c.factor) << c.factor;
        EXPECT_NEAR(s.to.y(), 4 * c.factor, 1e-9 * c.factor) << c.factor;
        EXPECT_EQ(names(out), (std::vector<std::string> { "Default:0" }));
    }
}

TEST(DxfToLayered, InsertsPlaceBlocks)
{
    ParsedDxf dxf;
    // The base point (10, 0) is taken off before turning and moving. The line from 10 to 20
    // becomes 0 to 10, and a turn by 90 degrees puts its end at (0, 10). For the INSERT at (5, 5),
    // whose scale of 0 counts as 1, the end is 20 - 10 + 5 = 15 in x and 5 in y.
    dxf.blocks["DOOR"] = Block { "0", { 10, 0 }, { line(10, 0, 20, 0) } };
    dxf.entities
        = { insert("door", 0, 0, { { 50, 90.0 } }), insert("nothing", 0, 0), insert("DOOR", 5, 5, { { 41, 0.0 } }) };
    Layered out;
    ASSERT_TRUE(toLayered(dxf, out));
    // Two paths from three INSERTs: "door" finds DOOR despite the case, and the unknown block
    // "nothing" is passed over without failing the drawing.
    ASSERT_EQ(out.layeredPaths.size(), 2u);
    const auto& rotated = out.layeredPaths[0].second.at(0);
    EXPECT_NEAR(rotated.from.x(), 0, 1e-9);
    EXPECT_NEAR(rotated.from.y(), 0, 1e-9);
    EXPECT_NEAR(rotated.to.x(), 0, 1e-9);
    EXPECT_NEAR(rotated.to.y(), 10, 1e-9);
    const auto& moved = out.layeredPaths[1].second.at(0);
    EXPECT_NEAR(moved.to.x(), 15, 1e-9);
    EXPECT_NEAR(moved.to.y(), 5, 1e-9);

    // Without group 10 the INSERT has no x position. This fails the conversion, and the layers
    // already in the output must survive it.
    dxf.entities = { { { 0, std::string("INSERT") }, { 2, std::string("DOOR") }, { 20, 0.0 } } };
    Layered untouched;
    untouched.layers = { { "keep", 1 } };
    EXPECT_FALSE(toLayered(dxf, untouched));
    EXPECT_EQ(untouched.layers, (std::vector<Layer> { { "keep", 1 } }));
}

TEST(DxfToLayered, FindBlockFoldsAsciiLettersOnly)
{
    std::map<std::string, Block> blocks { { "DOOR", {} }, { "A@1", {} }, { "\xC4x", {} } };
    // The result is the name as stored, not as asked for, so it can serve directly as the key into
    // the blocks.
    EXPECT_EQ(findBlock("DOOR", blocks), "DOOR");
    EXPECT_EQ(findBlock("door", blocks), "DOOR");
    EXPECT_EQ(findBlock("a@1", blocks), "A@1");
    EXPECT_FALSE(findBlock("A`1", blocks)); // '`' is '@' + 32
    EXPECT_FALSE(findBlock("A@\x11", blocks)); // control code 0x11 is '1' - 32
    EXPECT_FALSE(findBlock("\xE4x", blocks)); // non-ASCII bytes 32 apart
    EXPECT_FALSE(findBlock("DOORS", blocks));
}

TEST(DxfToLayered, NestingDepthAndExpansionAreBounded)
{
    // 65 nested levels below the top INSERT expand; one more, or a block inserting itself, fails.
    auto chain = [](int levels) {
        ParsedDxf dxf;
        dxf.blocks["B0"] = Block { "", { 0, 0 }, { line(0, 0, 1, 0) } };
        for (int i = 1; i <= levels; ++i) {
            // Moves the content by 1 in x on each level, so the final position shows how many
            // levels were applied.
            dxf.blocks["B" + std::to_string(i)] = Block { "", { 0, 0 }, { insert("B" + std::to_string(i - 1), 1, 0) } };
        }
        dxf.entities = { insert("B" + std::to_string(levels), 0, 0) };
        return dxf;
    };
    Layered out;
    EXPECT_TRUE(toLayered(chain(64), out));
    ASSERT_EQ(out.layeredPaths.size(), 1u);
    // 64 nested INSERTs move the line by 64 in all, and its own end lies at 1: 65.
    EXPECT_NEAR(out.layeredPaths[0].second.at(0).to.x(), 65, 1e-9);
    EXPECT_FALSE(toLayered(chain(65), out));
    ParsedDxf self;
    // The block also holds a line, so each round of the recursion would add a path if the depth
    // did not end it.
    self.blocks["S"] = Block { "", { 0, 0 }, { line(0, 0, 1, 0), insert("S", 1, 1) } };
    self.entities = { insert("S", 0, 0) };
    EXPECT_FALSE(toLayered(self, out));

    // Ten levels of ten INSERTs each would make 10^10 paths: the limit stops it early.
    ParsedDxf fan;
    fan.blocks["F0"] = Block { "", { 0, 0 }, { line(0, 0, 1, 0) } };
    for (int level = 1; level <= 10; ++level) {
        Block b;
        for (int i = 0; i < 10; ++i) {
            b.entities.push_back(insert("F" + std::to_string(level - 1), i, 0));
        }
        fan.blocks["F" + std::to_string(level)] = b;
    }
    fan.entities = { insert("F10", 0, 0) };
    Limits limits;
    // The limit ends the expansion while it runs; building the paths first and counting them
    // afterwards would already exhaust the memory. The default limit has to stop the same drawing.
    limits.maxInsertPaths = 5000;
    EXPECT_FALSE(toLayered(fan, out, limits));
    EXPECT_FALSE(toLayered(fan, out));
    limits.maxInsertPaths = 2000;
    fan.entities = { insert("F3", 0, 0) };
    ASSERT_TRUE(toLayered(fan, out, limits));
    // F3 gives 10 x 10 x 10 = 1000 paths, within 2000. The exact count also needs out, reused from
    // the calls above, not to accumulate paths.
    EXPECT_EQ(out.layeredPaths.size(), 1000u);
}

struct Bounds {
    // The later initialisers read minX, so it must stay the first member. The range starts
    // inverted, from +infinity down to -infinity, so the first point sets both ends; without
    // points it stays inverted.
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
};

// Looks at segment ends only, so the bulge of an arc is not included. That is enough for chains of
// lines and for comparing one drawing at two scales.
Bounds endpointBounds(const Layered& layered)
{
    Bounds b;
    for (const auto& [layer, path] : layered.layeredPaths) {
        for (const auto& s : path) {
            for (const auto& p : { s.from, s.to }) {
                b.minX = std::min(b.minX, p.x());
                b.maxX = std::max(b.maxX, p.x());
                b.minY = std::min(b.minY, p.y());
                b.maxY = std::max(b.maxY, p.y());
            }
        }
    }
    return b;
}

bool isBendLine(const GroupVector& entity)
{
    // The empty fallback makes an entity without a line type part of the contour.
    return getString(6, entity, "") == "CENTERX2";
}

TEST(DxfToLayered, FixtureDrawingsBecomeRegions)
{
    const auto dir = fixtures::fixturesDir();
    if (dir.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    // Bend lines must match exactly, holes only reach a minimum.
    struct Case {
        const char* file;
        std::size_t bendLines;
        std::size_t minHoles;
    };
    const Case cases[] = {
        { "flat_hat_bracket_t2.dxf", 4, 7 },
        { "flat_support_bracket_t1p2.dxf", 4, 11 },
        { "flat_front_panel_t2.dxf", 4, 14 },
        { "flat_center_bracket_t2.dxf", 18, 120 },
        { "flat_side_panel_t0p8.dxf", 16, 0 },
        { "gear_outline.dxf", 0, 0 },
        { "profile_1001_inch.dxf", 0, 1 },
        { "vslot_2020_profile.dxf", 0, 1 },
    };
    for (const auto& c : cases) {
        const auto parsed = parse(fixtures::readFile(dir / "dxf" / c.file));
        ASSERT_TRUE(parsed) << c.file;
        Layered layered;
        ASSERT_TRUE(toLayered(*parsed, layered)) << c.file;
        // Must hold before the loop below, which uses the index of an entity for its path.
        ASSERT_EQ(layered.layeredPaths.size(), parsed->entities.size()) << c.file;
        std::vector<nkgeo::d2::Segment> contour;
        std::size_t bendLines = 0;
        for (std::size_t i = 0; i < parsed->entities.size(); ++i) {
            if (isBendLine(parsed->entities[i])) {
                ++bendLines;
                EXPECT_EQ(layered.layeredPaths[i].second.size(), 1u) << c.file;
            } else {
                const auto& path = layered.layeredPaths[i].second;
                contour.insert(contour.end(), path.begin(), path.end());
            }
        }
        EXPECT_EQ(bendLines, c.bendLines) << c.file;
        // The gear rounds its line ends to four decimals: gaps of up to 1.4e-4 remain.
        nkgeo::Point2d where;
        const auto region = nkgeo::d2::buildInnerOuterPolygons(contour, 1e-3, &where);
        ASSERT_TRUE(region) << c.file << " at " << where.x() << " " << where.y();
        EXPECT_GE(region->innerPolygons.size(), c.minHoles) << c.file;
        if (std::string(c.file) == "gear_outline.dxf") {
            EXPECT_EQ(contour.size(), 364u);
            // Every entity is used: the tooth outline and the bore.
            ASSERT_EQ(region->innerPolygons.size(), 1u);
            // The sum proves that no segment was left over: 364 went in and 364 are in the two
            // contours.
            EXPECT_EQ(region->outerPolygon.segments.size() + region->innerPolygons[0].segments.size(), 364u);
        }
    }
}

TEST(DxfToLayered, InchDrawingIsScaled)
{
    const auto dir = fixtures::fixturesDir();
    if (dir.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    auto parsed = parse(fixtures::readFile(dir / "dxf" / "profile_1001_inch.dxf"));
    ASSERT_TRUE(parsed);
    Layered inches;
    ASSERT_TRUE(toLayered(*parsed, inches));
    // Without the variable the factor is 1, so the same entities convert unscaled and give the
    // reference for the factor of 25.4.
    std::erase_if(parsed->headerVariables, [](const HeaderVariable& v) { return v.name == "$INSUNITS"; });
    Layered raw;
    ASSERT_TRUE(toLayered(*parsed, raw));
    const auto a = endpointBounds(inches);
    const auto b = endpointBounds(raw);
    EXPECT_NEAR(a.maxX - a.minX, 25.4 * (b.maxX - b.minX), 1e-6);
    EXPECT_NEAR(a.maxY - a.minY, 25.4 * (b.maxY - b.minY), 1e-6);
    // Guards the two comparisons above: for a drawing without extent 0 would equal 25.4 x 0 and
    // they would pass.
    EXPECT_GT(b.maxX - b.minX, 0.5);
}

} // namespace

namespace {

// Largest turn, in degrees, between neighbouring segments of a line chain.
double largestTurn(const nkgeo::d2::Path& path)
{
    double largest = 0.0;
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty path; fewer than
    // two segments give a turn of 0.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const auto& a = path[i];
        const auto& b = path[i + 1];
        const double a1 = std::atan2(a.to.y() - a.from.y(), a.to.x() - a.from.x());
        const double a2 = std::atan2(b.to.y() - b.from.y(), b.to.x() - b.from.x());
        double turn = std::fabs(a2 - a1) * 180.0 / M_PI;
        // Directions jump at 180 degrees: 179 and -179 differ by 358, but the real turn is 360 -
        // 358 = 2.
        largest = std::max(largest, std::min(turn, 360.0 - turn));
    }
    return largest;
}

// Splines and ellipses come back as chains of short lines within the chord tolerance of 0.1
// drawing units; the thinning to a spacing of 0.1 may leave a gap of up to that at a spline's end.
TEST(DxfToLayered, CurvedFixturesGiveClosedSmoothContours)
{
    const auto dir = fixtures::fixturesDir();
    if (dir.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    {
        const auto parsed = parse(fixtures::readFile(dir / "dxf" / "spline_ellipse.dxf"));
        ASSERT_TRUE(parsed);
        Layered layered;
        ASSERT_TRUE(toLayered(*parsed, layered));
        ASSERT_EQ(layered.layeredPaths.size(), 3u);
        std::vector<nkgeo::d2::Segment> contour;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& path = layered.layeredPaths[i].second;
            if (getString(0, parsed->entities[i], "") != "LINE") {
                // The closing line is a single segment; the curves must be split finely, or the
                // chord tolerance could not hold.
                EXPECT_GT(path.size(), 40u);
            }
            contour.insert(contour.end(), path.begin(), path.end());
        }
        // The spline closed by the line around the ellipse.
        nkgeo::Point2d where;
        // Joins with 0.1 instead of the 1e-3 used for the other drawings, as the gap at the
        // spline's end may be that wide.
        const auto region = nkgeo::d2::buildInnerOuterPolygons(contour, 0.1, &where);
        ASSERT_TRUE(region) << where.x() << " " << where.y();
        EXPECT_EQ(region->innerPolygons.size(), 1u);
        // A sample point out of order would make the chain turn back sharply, far beyond 9
        // degrees.
        EXPECT_LT(largestTurn(layered.layeredPaths[0].second), 9.0);
    }
    {
        // Metres: the tolerances of 0.1 drawing units are 100 mm here.
        const auto parsed = parse(fixtures::readFile(dir / "dxf" / "rational_periodic_spline.dxf"));
        ASSERT_TRUE(parsed);
        Layered layered;
        ASSERT_TRUE(toLayered(*parsed, layered));
        ASSERT_EQ(layered.layeredPaths.size(), 1u);
        const auto& path = layered.layeredPaths[0].second;
        ASSERT_GT(path.size(), 50u);
        const double gap
            = std::hypot(path.front().from.x() - path.back().to.x(), path.front().from.y() - path.back().to.y());
        // 100 mm is the thinning distance of 0.1 m after scaling; the chain of a periodic curve
        // need not close more tightly.
        EXPECT_LE(gap, 100.0);
        // Every point of the true curve (the fixture's poles, weights and one period of knots)
        // lies within the chord tolerance of the chain.
        const auto curve = nkgeo::kit::makeBsplineCurve(3,
            { { 0.0, 0.0, 0.0 }, { 1250.0, 1560.0, 0.0 }, { 3130.0, 610.0, 0.0 }, { 2250.0, 1250.0, 0.0 } },
            { 0, 1, 2, 3, 4 }, { 3, 1, 1, 1 }, true);
        ASSERT_FALSE(curve.isNull());
        const auto [t0, t1] = nkgeo::kit::curveParameterRange(curve);
        double worst = 0.0;
        // 4001 points including both ends of the parameter range; the largest of their distances
        // to the chain is what counts.
        for (int i = 0; i <= 4000; ++i) {
            const auto p = nkgeo::kit::curveValue(curve, t0 + (t1 - t0) * i / 4000.0);
            ASSERT_TRUE(p);
            double nearest = std::numeric_limits<double>::infinity();
            for (const auto& s : path) {
                // The chain is in millimetres and the curve in metres, so the chain is brought
                // back to drawing units, in which the tolerance of 0.1 applies.
                const double ax = s.from.x() / 1000, ay = s.from.y() / 1000;
                const double dx = s.to.x() / 1000 - ax, dy = s.to.y() / 1000 - ay;
                const double len2 = dx * dx + dy * dy;
                // The foot of the perpendicular is clamped to the segment: for (0, 0) to (10, 0)
                // and the point (12, 0), u = 1.2 becomes 1 and the distance 2. A segment of no
                // length uses its start, which avoids dividing by zero.
                const double u
                    = len2 > 0 ? std::clamp(((p->x() - ax) * dx + (p->y() - ay) * dy) / len2, 0.0, 1.0) : 0.0;
                nearest = std::min(nearest, std::hypot(ax + u * dx - p->x(), ay + u * dy - p->y()));
            }
            worst = std::max(worst, nearest);
        }
        // The 1e-6 allows for rounding on top of the chord tolerance.
        EXPECT_LE(worst, 0.1 + 1e-6);
        const auto b = endpointBounds(layered);
        // The rational curve is pulled towards its heavy first pole at the origin.
        EXPECT_LT(b.minX, 600000.0);
        EXPECT_GT(b.maxX, 2000000.0);
    }
}

} // namespace
