/*
 * Pins the stroke font from single characters up to laid-out text. toGlyph turns a character into
 * a table value, glyphContours gives that glyph's strokes scaled to a height, and textContours
 * puts the strokes of a whole string into one path. The shape tests use height 5, and the layout
 * tests expect the same shapes scaled and shifted. An optional without a value means that nothing
 * can be drawn for the character, while a space gives a value with no strokes in it.
 */
#include <nkgeo/d2/strokefont.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using nkgeo::Point2d;
using nkgeo::d2::Glyph;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;
namespace d2 = nkgeo::d2;

// The 39 characters that have a glyph, in the order of the values 0 to 38 that CharacterTable
// expects; other characters map to 39, Glyph::none.
const std::string allGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_- ";

void expectPoint(const Point2d& p, double x, double y)
{
    EXPECT_NEAR(p.x(), x, 1e-9);
    EXPECT_NEAR(p.y(), y, 1e-9);
}

TEST(StrokeFont, CharacterTable)
{
    for (int code = 0; code < 256; ++code) {
        // Where char is signed, codes from 128 up turn negative here, so the loop covers negative
        // characters too: 200 becomes -56.
        const char c = static_cast<char>(code);
        int expected = 39;
        if (code == ' ') {
            expected = 38;
        } else if (code == '-') {
            expected = 37;
        } else if (code == '_') {
            expected = 36;
        } else if (code >= '0' && code <= '9') {
            expected = code - '0';
        } else if (code >= 'A' && code <= 'Z') {
            expected = 10 + code - 'A';
        }
        EXPECT_EQ(static_cast<int>(d2::toGlyph(c)), expected) << code;
    }
    EXPECT_EQ(d2::toGlyph('a'), Glyph::none);
    EXPECT_EQ(d2::toGlyph('`'), Glyph::none);
    EXPECT_EQ(d2::toGlyph(static_cast<char>(-56)), Glyph::none);
}

// At h = 5 glyph units are drawing units: every stroke is a chain inside the cell
// (within the rounding of the six-digit corner points, which moves small arcs by up to 2e-4).
TEST(StrokeFont, EveryGlyphIsChainedInsideItsCell)
{
    for (const char c : allGlyphs) {
        SCOPED_TRACE(std::string(1, c));
        const auto strokes = d2::glyphContours(c, 5);
        ASSERT_TRUE(strokes.has_value());
        EXPECT_EQ(strokes->empty(), c == ' ');
        for (const Path& stroke : *strokes) {
            ASSERT_FALSE(stroke.empty());
            for (std::size_t i = 0; i < stroke.size(); ++i) {
                if (i > 0) {
                    // Exact equality: neighbouring segments must share the very same corner
                    // values, not merely close ones.
                    EXPECT_EQ(stroke[i].from, stroke[i - 1].to);
                }
                const auto box = stroke[i].boundingBox();
                EXPECT_GE(box.lower.x(), -1e-3);
                EXPECT_GE(box.lower.y(), -1e-3);
                EXPECT_LE(box.upper.x(), 2 + 1e-3);
                EXPECT_LE(box.upper.y(), 5 + 1e-3);
            }
        }
    }
}

TEST(StrokeFont, GlyphsOfThePartTable)
{
    // Full circles open 6 and 9.
    for (const auto& [c, x, y] : { std::tuple { '6', 0.0, 1.0 }, std::tuple { '9', 2.0, 4.0 } }) {
        const Segment s = d2::glyphContours(c, 5)->front().front();
        EXPECT_EQ(s.from, s.to);
        // The points checked for the 9 are those of the 6 turned half a turn in the 2 by 5 cell:
        // (x, y) goes to (2 - x, 5 - y), so (0, 1) becomes (2, 4).
        expectPoint(s.from, x, y);
        expectPoint(s.center, 1, c == '6' ? 1 : 4);
        EXPECT_NEAR(s.radius, 1, 1e-12);
    }
    // Closed first strokes.
    for (const auto& [c, x, y] : { std::tuple { 'O', 0.0, 1.0 }, std::tuple { '8', 0.254644, 1.66667 },
             std::tuple { 'B', 0.0, 0.25 }, std::tuple { 'D', 0.0, 0.25 }, std::tuple { 'Q', 0.0, 1.0 } }) {
        SCOPED_TRACE(std::string(1, c));
        const Path first = d2::glyphContours(c, 5)->front();
        // expectPoint allows 1e-9, so the numbers must be the rounded corner values: 5 / 3 in
        // place of 1.66667 would be off by about 3e-6 and fail.
        expectPoint(first.front().from, x, y);
        EXPECT_EQ(first.back().to, first.front().from);
    }
    // W is M turned half a turn in its cell; the arcs keep their senses.
    const Path w = d2::glyphContours('W', 5)->front();
    expectPoint(w.front().from, 2, 5);
    expectPoint(w.front().to, 2, 0.25);
    expectPoint(w.back().to, 0, 5);
    EXPECT_EQ(w[1].type, Segment::Type::arcCw);
    EXPECT_EQ(w[3].type, Segment::Type::arcCcw);
    EXPECT_EQ(w[5].type, Segment::Type::arcCw);
    // Strokes per glyph.
    const auto count = [](char c) { return d2::glyphContours(c, 5)->size(); };
    EXPECT_EQ(count('1'), 2u);
    EXPECT_EQ(count('A'), 2u);
    EXPECT_EQ(count('H'), 3u);
    EXPECT_EQ(count('I'), 3u);
    EXPECT_EQ(count('Q'), 2u);
    EXPECT_EQ(count('Z'), 1u);
}

TEST(TextContours, Layout)
{
    EXPECT_TRUE(d2::textContours("", 10).empty());
    EXPECT_TRUE(d2::textContours("   ", 10).empty());
    EXPECT_FALSE(d2::glyphContours('a', 10).has_value());
    EXPECT_FALSE(d2::glyphContours('.', 10).has_value());
    EXPECT_FALSE(d2::glyphContours(static_cast<char>(200), 10).has_value());
    EXPECT_TRUE(d2::glyphContours(' ', 10).has_value());

    // "aB": only the B, in the second cell.
    const Path ab = d2::textContours("aB", 10);
    ASSERT_FALSE(ab.empty());
    // The undrawable a still takes up a cell. Cells are 0.55 h apart, 5.5 here, and the B's start
    // (0, 0.25) at h = 5 doubles to (0, 0.5).
    expectPoint(ab.front().from, 5.5, 0.5);

    // "A-1" at h = 10.
    const Path text = d2::textContours("A-1", 10);
    // All strokes run on in one path: segments 0 to 3 are the A, 4 is the dash, 5 to 8 are the 1.
    // Neighbours need not join where a new stroke begins.
    ASSERT_EQ(text.size(), 4u + 1u + 4u);
    expectPoint(text[0].from, 0, 0);
    EXPECT_NEAR(text[1].radius, 2, 1e-12);
    expectPoint(text[1].center, 2, 8);
    expectPoint(text[2].to, 4, 0);
    expectPoint(text[4].from, 5.5, 5);
    expectPoint(text[4].to, 9.5, 5);
    expectPoint(text[5].from, 11, 6);
    expectPoint(text[8].from, 12.5, 0);
    expectPoint(text[8].to, 14.5, 0);

    const Path underscore = d2::textContours("I_", 2.5);
    expectPoint(underscore.back().from, 1.375, 0);
    expectPoint(underscore.back().to, 2.375, 0);

    // Bars of I 1e-4 long after scaling vanish: nothing is drawn for the character.
    EXPECT_FALSE(d2::glyphContours('I', 0.0003).has_value());
    // At twice the height all three strokes are back; below the limit the stem is not drawn alone.
    ASSERT_TRUE(d2::glyphContours('I', 0.0006).has_value());
    EXPECT_EQ(d2::glyphContours('I', 0.0006)->size(), 3u);

    // A negative height is the text turned half a turn about the origin.
    const Path up = d2::textContours("R5", 3);
    const Path down = d2::textContours("R5", -3);
    ASSERT_EQ(up.size(), down.size());
    for (std::size_t i = 0; i < up.size(); ++i) {
        expectPoint(down[i].from, -up[i].from.x(), -up[i].from.y());
        EXPECT_EQ(down[i].type, up[i].type);
        if (up[i].isArc()) {
            expectPoint(down[i].center, -up[i].center.x(), -up[i].center.y());
        }
    }
}

} // namespace
