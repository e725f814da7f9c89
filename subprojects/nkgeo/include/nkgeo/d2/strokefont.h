#pragma once
// The built-in single-stroke font: 39 glyphs (space, minus, digits, capitals,
// underscore) drawn as open or closed chains of lines and arcs, used to draw
// the texts of GEO drawings without any font file.

#include <nkgeo/d2/path.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nkgeo::d2 {

// 0-9 digits, 10-35 A-Z, then underscore, minus, space; `none` marks a character without a glyph.
enum class Glyph : std::int8_t { underscore = 36, minus = 37, space = 38, none = 39 };

// Only the low 8 bits of the code count.
Glyph toGlyph(char c);
// The glyph number of a character (39 when it has none).
int glyphIndex(char c);

// The strokes of the character at text height h, cell origin at (0, 0); empty optional when the
// character has no glyph or a stroke vanishes at that height, engaged and empty for a space.
std::optional<std::vector<Path>> glyphContours(char c, double h);

// All segments of a line of text, character i moved by 0.55 h i along x; characters without a
// glyph keep their cell and draw nothing.
Path textContours(std::string_view text, double h);

} // namespace nkgeo::d2
