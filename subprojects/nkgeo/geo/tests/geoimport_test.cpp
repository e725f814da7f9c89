/*
 * Checks the way from a GEO drawing to geometry: the layered conversion, the transform of single
 * elements, the layout of text, reading and writing, and the stroke font behind the text. Most
 * drawings are put together with the builders from geobuilder.h over one shared point table, so a
 * test states just the elements it is about. The layered conversion and transform() treat several
 * odd inputs differently, and tests pin down both sides. Captured log messages are compared where
 * a failure or a skipped line has to be reported.
 */
#include "geobuilder.h"

#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/geo/geoimport.h>
#include <nkgeo/d2/strokefont.h>

#include <gtest/gtest.h>

#include <cmath>

namespace nkgeo::d2 {
namespace {

using namespace testing;

// Points 1 to 4 are the corners counter-clockwise and 5 is the centre, at distance sqrt(50) from
// each corner. Number 99 is absent, and tests rely on that for a reference that leads nowhere.
TnGeo::PointTable squarePoints()
{
    return { { 1, { 0, 0, 0 } }, { 2, { 10, 0, 0 } }, { 3, { 10, 10, 0 } }, { 4, { 0, 10, 0 } }, { 5, { 5, 5, 0 } } };
}

// Keeps the sequence of the paths and any repeats, so a comparison also checks in which order the
// elements were converted.
std::vector<std::int32_t> layersOf(const Layered& layered)
{
    std::vector<std::int32_t> result;
    for (const auto& [layer, path] : layered.layeredPaths) {
        result.push_back(static_cast<std::int32_t>(layer));
    }
    return result;
}

TEST(GeoToLayered, LayersAreTheFixedThirtySevenInNumberOrder)
{
    // A drawing without parts still gets the complete set of layers, so callers can index them
    // without looking at the content first.
    const auto layered = geoToLayered(drawing({}));
    ASSERT_TRUE(layered);
    ASSERT_EQ(layered->layers.size(), 37u);
    EXPECT_EQ(layered->layerToLayeredPathDescriptors.size(), 37u);
    for (std::size_t i = 0; i < 37; ++i) {
        EXPECT_EQ(layered->layers[i].number, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(layered->layers[0].name, "Default");
    EXPECT_EQ(layered->layers[10].name, "Yellow Dashed");
    EXPECT_EQ(layered->layers[32].name, "Red Dash-Dot");
    EXPECT_EQ(layered->layers[7].name, "White Solid");
    EXPECT_EQ(layered->layers[33].name, "Bend Solid");
    EXPECT_EQ(layered->layers[36].name, "Bend Dash-Dot");
    EXPECT_TRUE(layered->layeredPaths.empty());
}

TEST(GeoToLayered, ElementsContoursAndBendingsLandOnTheirLayers)
{
    auto p = part(squarePoints(), { line(1, 2, 3, 1), line(2, 3, 9, 0), line(3, 4, -2, 0) });
    p.setContours({ contour(1, 25, { line(1, 3, 2, 0) }), contour(2, 24, { line(2, 4, 2, 0) }) });
    p.setBendings({ bending({ line(1, 2, 0, 2), line(2, 3, 0, 7), line(3, 4, 0, 1), line(4, 1, 0, 3) }) });
    const auto layered = geoToLayered(drawing({ p }));
    ASSERT_TRUE(layered);
    // Loose elements come first, then contours, then bendings. The open contour lands on layer 6
    // despite its colour 2, while the closed one with the same colour goes to 8. Bend lines go to
    // 33 plus their line type, so 2 gives 35, and the unknown type 7 falls back to 33.
    EXPECT_EQ(layersOf(*layered), (std::vector<std::int32_t> { 10, 0, 1, 6, 8, 35, 33, 34, 36 }));
    // The descriptors are indexes into layeredPaths: 3 is the open contour's line, after the three
    // loose elements.
    EXPECT_EQ(layered->layerToLayeredPathDescriptors[6], (std::vector<std::uint32_t> { 3 }));
    EXPECT_EQ(layered->layeredPaths[0].second, (Path { Segment(Point2d { 0, 0 }, Point2d { 10, 0 }) }));
}

TEST(GeoToLayered, FailureCases)
{
    struct Case {
        const char* what;
        TnGeo::TcPart part;
    };
    auto notIdentity = part(squarePoints(), { line(1, 2) });
    auto m = identityMatrix();
    // Index 5 is the second value on the diagonal, so the matrix now stretches y by two.
    m[5] = 2.0;
    notIdentity.setMatrix(m);
    auto constructionCircle = std::make_shared<TnGeo::TcConstructionCircleElement>();
    // Each part has a single defect, and that is enough to lose the whole drawing: the conversion
    // gives no partial result.
    const Case cases[] = {
        { "matrix not the identity", notIdentity },
        { "tiny circle", part(squarePoints(), { circle(5, 0.00005) }) },
        { "arc direction 2", part(squarePoints(), { arc(1, 3, 5, 2) }) },
        { "missing point", part(squarePoints(), { line(1, 99) }) },
        { "text without insertion point", part(squarePoints(), { text(99, { "AB" }) }) },
        { "construction circle", part(squarePoints(), { constructionCircle }) },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(geoToLayered(drawing({ c.part }))) << c.what;
    }
}

TEST(GeoToLayered, UnhandledKindIsLoggedWithItsClassName)
{
    kelo::testing::LogCapture log;
    auto p = part(squarePoints(), { std::make_shared<TnGeo::TcConstructionCircleElement>() });
    EXPECT_FALSE(geoToLayered(drawing({ p })));
    EXPECT_EQ(log.messages(spdlog::level::err),
        (std::vector<std::string> { "Unhandled type \"TnGeo::TcConstructionCircleElement\"" }));
}

TEST(GeoToLayered, CirclesArcsAndSkippedKinds)
{
    // The point and the construction line yield no path but do not fail the conversion either,
    // unlike the construction circle above. Five elements therefore give three paths.
    auto p = part(squarePoints(),
        { circle(5, 2.0), arc(2, 4, 5, 1), arc(4, 2, 5, -1), std::make_shared<TnGeo::TcPointElement>(),
            std::make_shared<TnGeo::TcConstructionLineElement>() });
    const auto layered = geoToLayered(drawing({ p }));
    ASSERT_TRUE(layered);
    ASSERT_EQ(layered->layeredPaths.size(), 3u);
    const Segment& full = layered->layeredPaths[0].second.front();
    // The circle starts at its lowest point, (5, 5 - 2). Start and end coincide, which together
    // with the arc type means a full turn.
    EXPECT_EQ(full.from, (Point2d { 5, 3 }));
    EXPECT_EQ(full.to, full.from);
    EXPECT_EQ(full.type, Segment::Type::arcCcw);
    EXPECT_DOUBLE_EQ(full.radius, 2.0);
    EXPECT_EQ(layered->layeredPaths[1].second.front().type, Segment::Type::arcCcw);
    EXPECT_EQ(layered->layeredPaths[2].second.front().type, Segment::Type::arcCw);
    // The arc names just its points, so the radius is the distance from the centre (5, 5) to (10,
    // 0).
    EXPECT_NEAR(layered->layeredPaths[1].second.front().radius, std::sqrt(50.0), 1e-12);
}

TEST(GeoTransform, DiffersFromTheLayeredConversionWhereItShould)
{
    const auto points = squarePoints();
    const auto c = std::get<Segment>(transform(circle(5, 0.00005), points));
    // The radius that makes the layered conversion fail is accepted here, and the circle starts to
    // the right of its centre, not below it.
    EXPECT_EQ(c.from, (Point2d { 5.00005, 5 }));
    // Direction 2 is read as counter-clockwise here, where the layered conversion refuses it.
    EXPECT_EQ(std::get<Segment>(transform(arc(2, 4, 5, 2), points)).type, Segment::Type::arcCcw);
    EXPECT_EQ(std::get<Path>(transform(std::make_shared<TnGeo::TcQuadElement>([] {
        TnGeo::TcQuadElement q;
        q.setPoint1(1);
        q.setPoint2(2);
        q.setPoint3(3);
        q.setPoint4(4);
        return q;
    }()),
                                 points))
                  .size(),
        4u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(transform(std::make_shared<TnGeo::TcPointElement>(), points)));
    EXPECT_THROW(transform(line(1, 99), points), std::out_of_range);
    // Created after the calls above, so that it holds no message but that of the construction
    // line.
    kelo::testing::LogCapture log;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        transform(std::make_shared<TnGeo::TcConstructionLineElement>(), points)));
    // The name logged here is that of the base type, whereas the layered conversion logs the class
    // of the object itself.
    EXPECT_EQ(log.messages(spdlog::level::err), (std::vector<std::string> { "Unhandled type \"TnGeo::TiElement\"" }));
}

TEST(GeoTextPaths, CapitalsSpacesAndLineLayout)
{
    const TnGeo::PointTable points { { 1, { 0, 0, 0 } } };
    // The element is a temporary that lives until the end of the statement; the paths are returned
    // by value and stay usable.
    const auto lower = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "ab" })), points);
    const auto upper = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "AB" })), points);
    EXPECT_EQ(lower, upper);
    const auto percent = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "A%B" })), points);
    const auto spaced = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "A B" })), points);
    EXPECT_EQ(percent, spaced);
    for (const Path& p : upper) {
        EXPECT_EQ(p.size(), 1u);
    }
    // Angle 90, height 2, spacing 1: the second line starts at (3, 0).
    const auto twoLines = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "", "-" }, 2, 90, 1)), points);
    // The empty first line draws nothing but keeps its place. The second line lies 2 + 1 = 3 below
    // it, and turning (0, -3) by 90 degrees gives (3, 0).
    ASSERT_EQ(twoLines.size(), 1u);
    // The minus runs from (0, 1) to (0.8, 1) in the line frame, turned by 90 degrees about (3, 0).
    EXPECT_NEAR(twoLines[0].front().from.x(), 3 - 1.0, 1e-12);
    EXPECT_NEAR(twoLines[0].front().from.y(), 0.0, 1e-12);
    // The right end (0.8, 1) turns to (-1, 0.8), so after the shift by (3, 0) it lies at (2, 0.8).
    EXPECT_NEAR(twoLines[0].front().to.y(), 0.8, 1e-12);
}

TEST(GeoTextPaths, LinesTheFontCannotDrawAreSkippedWithAWarning)
{
    kelo::testing::LogCapture log;
    // One line that can be drawn and three that cannot: an empty one, a percent sign, which counts
    // as a space, and a degree sign, whose two UTF-8 bytes have no glyph.
    auto p = part({ { 1, { 0, 0, 0 } } }, { text(1, { "AB", "", "%", "\xC2\xB0" }) });
    const auto layered = geoToLayered(drawing({ p }));
    ASSERT_TRUE(layered);
    const auto ab = textPaths(dynamic_cast<const TnGeo::TiTextElement&>(*text(1, { "AB" })), { { 1, { 0, 0, 0 } } });
    EXPECT_EQ(layered->layeredPaths.size(), ab.size());
    // One warning for each skipped line, and none for the line that was drawn.
    EXPECT_EQ(log.messages(spdlog::level::warn).size(), 3u);
}

TEST(GeoReadWrite, UnreadableTextGivesNothingAndUnsetHandlesWriteNothing)
{
    EXPECT_FALSE(readGeo(""));
    EXPECT_FALSE(readGeo("#~1\r\n1.03\r\n"));
    EXPECT_EQ(writeGeo(nullptr), "");
    // The handle is set here but its geoFile is not; both ways of having no drawing must give an
    // empty text.
    EXPECT_EQ(writeGeo(std::make_shared<GeoLocal>()), "");
    auto p = part(squarePoints(), { line(1, 2), arc(2, 4, 5, -1), circle(5, 1.5) });
    const auto text = writeGeo(drawing({ p }));
    const auto back = readGeo(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(writeGeo(*back), text);
    EXPECT_EQ(geoToLayered(*back), geoToLayered(drawing({ p })));
}

TEST(StrokeFont, GlyphTableAndLayout)
{
    // Digits take 0 to 9, capitals 10 to 35, and the three remaining characters follow, which
    // makes Z 10 + 25 = 35.
    EXPECT_EQ(glyphIndex(' '), 38);
    EXPECT_EQ(glyphIndex('-'), 37);
    EXPECT_EQ(glyphIndex('_'), 36);
    EXPECT_EQ(glyphIndex('0'), 0);
    EXPECT_EQ(glyphIndex('Z'), 35);
    // Small letters have no glyph of their own. Text elements still accept them, as the layout
    // test shows, so they must be turned into capitals before the lookup.
    for (const char c : { 'a', '`', '.', '\0', '\xC2' }) {
        EXPECT_EQ(toGlyph(c), Glyph::none) << int(c);
    }
    EXPECT_TRUE(textContours("", 5).empty());
    EXPECT_TRUE(textContours("   ", 5).empty());
    // "A-1" at h = 10: the minus from (5.5, 5) to (9.5, 5), the foot of the 1 from (12.5, 0) to (14.5, 0).
    const Path a1 = textContours("A-1", 10);
    // Segments 0 to 3 are the A, 4 is the minus and 5 to 8 are the 1. At h = 10 a cell is 4 wide
    // and the next one starts 5.5 further on, so the cells begin at 0, 5.5 and 11.
    ASSERT_EQ(a1.size(), 4u + 1u + 3u + 1u);
    EXPECT_EQ(a1[4].from, (Point2d { 5.5, 5 }));
    EXPECT_EQ(a1[4].to, (Point2d { 9.5, 5 }));
    EXPECT_NEAR(a1[5].from.x(), 11, 1e-12);
    EXPECT_NEAR(a1[5].from.y(), 6, 1e-12);
    EXPECT_NEAR(a1[8].from.x(), 12.5, 1e-12);
    EXPECT_NEAR(a1[8].to.x(), 14.5, 1e-12);
    EXPECT_NEAR(a1[1].radius, 2.0, 1e-12);
    // Bars of I vanish at h = 0.0003 and survive at 0.0006.
    EXPECT_FALSE(glyphContours('I', 0.0003));
    EXPECT_EQ(glyphContours('I', 0.0006)->size(), 3u);
    // W is M turned half a turn in its cell.
    const auto w = glyphContours('W', 5);
    // At h = 5 the cell is 2 by 5, and half a turn maps (x, y) to (2 - x, 5 - y). This stroke thus
    // corresponds to one in the M from (0, 0) to (0, 4.75).
    EXPECT_EQ(w->front().front().from, (Point2d { 2, 5 }));
    EXPECT_EQ(w->front().front().to, (Point2d { 2, 0.25 }));
    const auto six = glyphContours('6', 5);
    // The bowl of the 6 is a full circle, hence the equal ends. Its radius 1 is half the cell
    // width of 2.
    EXPECT_EQ(six->front().front().from, six->front().front().to);
    EXPECT_DOUBLE_EQ(six->front().front().radius, 1.0);
    // Every glyph stays in its cell (corner arcs of six-digit end points overshoot by a few 1e-4).
    for (const char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-")) {
        const auto strokes = glyphContours(c, 5);
        // The result is empty for a character without strokes, so it is checked before the loop
        // dereferences it.
        ASSERT_TRUE(strokes) << c;
        for (const Path& stroke : *strokes) {
            for (const Segment& s : stroke) {
                // The box of the whole segment is used and not its end points, because an arc can
                // bulge beyond both of them.
                const Box2d box = s.boundingBox();
                EXPECT_GE(box.lower.x(), -3e-4) << c;
                EXPECT_LE(box.upper.x(), 2 + 3e-4) << c;
                EXPECT_GE(box.lower.y(), -3e-4) << c;
                EXPECT_LE(box.upper.y(), 5 + 3e-4) << c;
            }
        }
    }
}

} // namespace
} // namespace nkgeo::d2
