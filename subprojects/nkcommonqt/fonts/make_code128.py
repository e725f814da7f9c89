#!/usr/bin/env python3
"""Writes the Code 128 barcode font: one glyph per symbol, drawn as its bars.

Symbol values 0..94 sit at U+0020 + value, 95..102 at U+00C8.., the start
symbols A, B, C at U+00D0..U+00D2 and the stop symbol at U+00D3. Every module
is 100 font units wide; a symbol advances by its 11 modules (the stop by 13),
so that glyphs placed side by side form the symbol string without gaps.
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

# Widths of bar, space, bar, space, bar, space (the stop: one more bar), in
# modules, for the symbol values 0..105 and the stop.
PATTERNS = (
    "212222 222122 222221 121223 121322 131222 122213 122312 132212 221213 "
    "221312 231212 112232 122132 122231 113222 123122 123221 223211 221132 "
    "221231 213212 223112 312131 311222 321122 321221 312212 322112 322211 "
    "212123 212321 232121 111323 131123 131321 112313 132113 132311 211313 "
    "231113 231311 112133 112331 132131 113123 113321 133121 313121 211331 "
    "231131 213113 213311 213131 311123 311321 331121 312113 312311 332111 "
    "314111 221411 431111 111224 111422 121124 121421 141122 141221 112214 "
    "112412 122114 122411 142112 142211 241211 221114 413111 241112 134111 "
    "111242 121142 121241 114212 124112 124211 411212 421112 421211 212141 "
    "214121 412121 111143 111341 131141 114113 114311 411113 411311 113141 "
    "114131 311141 411131 211412 211214 211232 2331112"
).split()

MODULE = 100
ASCENT = 900
DESCENT = 100


def code_point(value):
    if value < 95:
        return 0x20 + value
    return 0xC8 + (value - 95)


def check_patterns():
    if len(PATTERNS) != 107 or len(set(PATTERNS)) != 107:
        raise SystemExit("Code 128 table: wrong count or duplicates")
    for value, pattern in enumerate(PATTERNS):
        widths = [int(c) for c in pattern]
        bars = sum(widths[0::2])
        spaces = sum(widths[1::2])
        expected = 13 if value == 106 else 11
        # Bars take an even, spaces an odd number of modules in every symbol.
        if sum(widths) != expected or bars % 2 or not spaces % 2:
            raise SystemExit("Code 128 table: bad pattern for value %d" % value)


def bar_glyph(pattern):
    pen = TTGlyphPen(None)
    x = 0
    for index, c in enumerate(pattern):
        w = int(c) * MODULE
        if index % 2 == 0:
            pen.moveTo((x, -DESCENT))
            pen.lineTo((x, ASCENT))
            pen.lineTo((x + w, ASCENT))
            pen.lineTo((x + w, -DESCENT))
            pen.closePath()
        x += w
    return pen.glyph(), x


def main(path):
    check_patterns()
    names = [".notdef"]
    glyphs = {}
    metrics = {}
    cmap = {}
    empty = TTGlyphPen(None)
    glyphs[".notdef"] = empty.glyph()
    metrics[".notdef"] = (11 * MODULE, 0)
    for value, pattern in enumerate(PATTERNS):
        name = "stop" if value == 106 else "sym%03d" % value
        glyph, advance = bar_glyph(pattern)
        names.append(name)
        glyphs[name] = glyph
        metrics[name] = (advance, 0)
        cmap[0xD3 if value == 106 else code_point(value)] = name

    fb = FontBuilder(11 * MODULE, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": "Code 128", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
    fb.setupPost()
    # Fixed time stamps: the same table gives the same bytes in every build.
    fb.updateHead(created=0, modified=0)
    fb.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
