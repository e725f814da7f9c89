/*
 * Turns characters into single-line strokes of lines and arcs. toGlyph maps a character to a glyph
 * number, glyphStrokes builds the strokes of that number in a cell 2 wide and 5 high, and
 * glyphContours scales them to the wanted height. textContours sets the scaled glyphs side by side
 * at a fixed pitch. No state is kept between calls, but the glyph numbers tie toGlyph to the cases
 * of glyphStrokes, so the two must change together.
 */
#include <nkgeo/d2/pathtransform.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/strokefont.h>

#include <array>
#include <initializer_list>

namespace nkgeo::d2 {

namespace {

// One step of a stroke: a line, or an arc with the given centre.
struct Step {
    // The centre is read for arcs alone; a line leaves it at zero.
    enum Kind { line, cw, ccw } kind;
    double x;
    double y;
    double cx = 0.0;
    double cy = 0.0;
};

Step L(double x, double y)
{
    return { Step::line, x, y };
}
Step CW(double x, double y, double cx, double cy)
{
    return { Step::cw, x, y, cx, cy };
}
Step CCW(double x, double y, double cx, double cy)
{
    return { Step::ccw, x, y, cx, cy };
}

// Chains the steps from (x0, y0), each starting where the one before ended, so the path has no
// gaps. Both ends of an arc must lie equally far from the given centre: in the O, (0, 4) and (2,
// 4) are both 1 away from (1, 4).
Path stroke(double x0, double y0, std::initializer_list<Step> steps)
{
    Path path;
    Point2d at { x0, y0 };
    for (const Step& step : steps) {
        const Point2d to { step.x, step.y };
        if (step.kind == Step::line) {
            path.emplace_back(at, to);
        } else {
            path.emplace_back(at, to, Point2d { step.cx, step.cy },
                step.kind == Step::cw ? Segment::Type::arcCw : Segment::Type::arcCcw);
        }
        at = to;
    }
    return path;
}

// Starts and ends at (0, 1), so the outline is closed. Both O and Q use it.
Path strokeOfO()
{
    return stroke(0, 1, { L(0, 4), CW(2, 4, 1, 4), L(2, 1), CW(0, 1, 1, 1) });
}

// Mirror-symmetric about x = 1, with the corners rounded by arcs of radius 0.25: the outer tips
// reach y = 4.75 + 0.25 = 5 and the middle dips to 4 - 0.25 = 3.75. W reuses this shape.
Path strokeOfM()
{
    return stroke(0, 0,
        { L(0, 4.75), CW(0.489236, 4.82257, 0.25, 4.75), L(0.760764, 3.92743), CCW(1.239236, 3.92743, 1, 4),
            L(1.510764, 4.82257), CW(2, 4.75, 1.75, 4.75), L(2, 0) });
}

// Strokes of a glyph in glyph units (cell 2 x 5, baseline y = 0).
std::vector<Path> glyphStrokes(int g)
{
    // The case numbers are the values of Glyph, cast by glyphContours: digits are 0 to 9 and
    // letters start at 10, so 'C' is 12.
    switch (g) {
    case 0:
        // The O outline started at the top right, then a small arc that leads into the diagonal
        // through the cell.
        return { stroke(
            2, 4, { L(2, 1), CW(0, 1, 1, 1), L(0, 4), CW(2, 4, 1, 4), CW(1.96594, 3.87403, 1.75, 4), L(0, 1) }) };
    case 1:
        return { stroke(0, 3, { L(0.782939, 4.87403), CW(1.25, 4.75, 1, 4.75), L(1.25, 0) }),
            stroke(0.75, 0, { L(1.75, 0) }) };
    case 2:
        return { stroke(
            0, 4, { CW(1.86262, 3.49414, 1, 4), L(0.0343456, 0.376464), CCW(0.25, 0, 0.25, 0.25), L(2, 0) }) };
    case 3:
        // Two three-quarter circles of radius 1, joined by a half circle of radius 0.5 that bulges
        // to the left.
        return { stroke(0, 4, { CW(1, 3, 1, 4), CCW(1, 2, 1, 2.5), CW(0, 1, 1, 1) }) };
    case 4:
        return { stroke(1.75, 0,
            { L(1.75, 4.75), CCW(1.26666, 4.83974, 1.5, 4.75), L(0.0166636, 1.58974), CCW(0.25, 1.25, 0.25, 1.5),
                L(2, 1.25) }) };
    case 5:
        // The start lies 0.8284 left of and 0.8284 below the centre, which makes the radius about
        // 1.1716. The bowl therefore touches the baseline and reaches x = 0.8284 + 1.1716 = 2.
        return { stroke(0, 1.1716 - 0.8284,
            { CCW(0.350507, 2.2413, 0.8284, 1.1716), CW(0, 2.47021, 0.25, 2.47021), L(0, 4.75), CW(0.25, 5, 0.25, 4.75),
                L(2, 5) }) };
    case 6:
        // The first arc ends where it starts, which stands for a full circle. The second has its
        // centre at (5, 1) and radius 5, as (2, 5) is 3 across and 4 up from that centre.
        return { stroke(0, 1, { CW(0, 1, 1, 1), CW(2, 5, 5, 1) }) };
    case 7:
        return { stroke(0, 5, { L(1.75, 5), CW(1.98012, 4.65205, 1.75, 4.75), L(0, 0) }) };
    case 8:
        // One closed stroke: the two diagonals cross at (1, 2.5) and the arcs join them above and
        // below.
        return { stroke(0.254644, 1.66667,
            { L(1.74536, 3.33333), CCW(0.254644, 3.33333, 1, 4), L(1.74536, 1.66667), CW(0.254644, 1.66667, 1, 1) }) };
    case 9:
        // The 6 turned by half a turn, point by point: (x, y) becomes (2 - x, 5 - y), so the
        // centre (5, 1) turns into (-3, 4).
        return { stroke(2, 4, { CW(2, 4, 1, 4), CW(0, 0, -3, 4) }) };
    case 10: // A
        return { stroke(0, 0, { L(0, 4), CW(2, 4, 1, 4), L(2, 0) }), stroke(0, 2, { L(2, 2) }) };
    case 11: // B
        return { stroke(0, 0.25,
            { L(0, 4.75), CW(0.25, 5, 0.25, 4.75), L(0.875, 5), CW(0.875, 2.75, 0.875, 3.875), L(0.25, 2.75),
                CCW(0.25, 2.25, 0.25, 2.5), L(0.875, 2.25), CW(0.875, 0, 0.875, 1.125), L(0.25, 0),
                CW(0, 0.25, 0.25, 0.25) }) };
    case 12: // C
        return { stroke(2, 0, { CW(0, 2, 2, 2), L(0, 3), CW(2, 5, 2, 3) }) };
    case 13: // D
        return { stroke(0, 0.25,
            { L(0, 4.75), CW(0.25, 5, 0.25, 4.75), CW(2, 3.25, 0.25, 3.25), L(2, 1.75), CW(0.25, 0, 0.25, 1.75),
                CW(0, 0.25, 0.25, 0.25) }) };
    case 14: // E
        return { stroke(2, 0, { L(0.25, 0), CW(0, 0.25, 0.25, 0.25), L(0, 4.75), CW(0.25, 5, 0.25, 4.75), L(2, 5) }),
            stroke(1, 2.5, { L(0, 2.5) }) };
    case 15: // F
        return { stroke(0, 0, { L(0, 4.75), CW(0.25, 5, 0.25, 4.75), L(2, 5) }), stroke(1, 2.5, { L(0, 2.5) }) };
    case 16: // G
        return { stroke(1, 2, { CW(0, 1, 1, 1), L(0, 4), CW(2, 4, 1, 4) }) };
    case 17: // H
        return { stroke(0, 0, { L(0, 5) }), stroke(0, 2.5, { L(2, 2.5) }), stroke(2, 0, { L(2, 5) }) };
    case 18: // I
        return { stroke(0.5, 0, { L(1.5, 0) }), stroke(1, 0, { L(1, 5) }), stroke(0.5, 5, { L(1.5, 5) }) };
    case 19: // J
        return { stroke(0, 0, { CCW(1, 1, 0, 1), L(1, 5) }) };
    case 20: // K
        return { stroke(2, 5, { L(0.045192, 2.64337), CCW(0.045192, 2.35663, 0.25, 2.5), L(2, 0) }),
            stroke(0, 0, { L(0, 5) }) };
    case 21: // L
        return { stroke(0, 5, { L(0, 0.25), CCW(0.25, 0, 0.25, 0.25), L(2, 0) }) };
    case 22: // M
        return { strokeOfM() };
    case 23: // N
        return { stroke(0, 0,
            { L(0, 4.75), CW(0.494183, 4.80362, 0.25, 4.75), L(1.50582, 0.196383), CCW(2, 0.25, 1.75, 0.25),
                L(2, 5) }) };
    case 24: // O
        return { strokeOfO() };
    case 25: // P
        return { stroke(0, 0, { L(0, 4.75), CW(0.25, 5, 0.25, 4.75), CW(0.25, 2.75, 0.25, 3.875), L(0, 2.75) }) };
    case 26: // Q
        return { strokeOfO(), stroke(1, 1, { CCW(2, 0, 2, 1) }) };
    case 27: // R
        return { stroke(0, 0,
            { L(0, 4.75), CW(0.25, 5, 0.25, 4.75), CW(0.25, 2.75, 0.25, 3.875), CCW(0.0574105, 2.34016, 0.25, 2.5),
                L(2, 0) }) };
    case 28: // S
        return { stroke(2, 4, { CCW(0.254644, 3.33333, 1, 4), L(1.74536, 1.66667), CW(0, 1, 1, 1) }) };
    case 29: // T
        return { stroke(1, 0, { L(1, 5) }), stroke(0, 5, { L(2, 5) }) };
    case 30: // U
        return { stroke(0, 5, { L(0, 1), CCW(2, 1, 1, 1), L(2, 5) }) };
    case 31: // V
        return { stroke(0, 5, { L(0.755363, 0.198497), CCW(1.244637, 0.198497, 1, 0.25), L(2, 5) }) };
    case 32: { // W: M turned half a turn inside its cell
        CoordinateSystem2d halfTurn;
        // With both axes negated and this origin, (x, y) goes to (2 - x, 5 - y), which keeps the
        // glyph inside the 2 x 5 cell.
        halfTurn.origin = Vector2d { 2.0, 5.0 };
        halfTurn.rotationMatrix = Matrix<double, 2, 2>::identity();
        halfTurn.rotationMatrix(0, 0) = -1.0;
        halfTurn.rotationMatrix(1, 1) = -1.0;
        return { transform(strokeOfM(), halfTurn) };
    }
    case 33: // X
        return { stroke(0, 5, { L(2, 0) }), stroke(2, 5, { L(0, 0) }) };
    case 34: // Y
        // The stem starts at y = 4, the lowest point of the rounded fork: 4.25 - 0.25.
        return { stroke(0, 5, { L(0.85, 4.05), CCW(1.15, 4.05, 1, 4.25), L(2, 5) }), stroke(1, 4, { L(1, 0) }) };
    case 35: // Z
        return { stroke(0, 5,
            { L(1.75, 5), CW(1.97752, 4.64638, 1.75, 4.75), L(0.0224838, 0.353617), CCW(0.25, 0, 0.25, 0.25),
                L(2, 0) }) };
    case 36: // underscore
        return { stroke(0, 0, { L(2, 0) }) };
    case 37: // minus
        return { stroke(0, 2.5, { L(2, 2.5) }) };
    default: // space
        return {};
    }
}

} // namespace

// Lower-case letters are not folded to upper case; like any other character not handled here they
// give Glyph::none.
Glyph toGlyph(char c)
{
    const auto code = static_cast<unsigned char>(c);
    if (code == ' ') {
        return Glyph::space;
    }
    if (code == '-') {
        return Glyph::minus;
    }
    if (code == '_') {
        return Glyph::underscore;
    }
    // The digits and the letters must be consecutive in Glyph for these offsets to hold: '7' gives
    // 7 and 'B' gives 10 + 1 = 11.
    if (code >= '0' && code <= '9') {
        return static_cast<Glyph>(code - '0');
    }
    if (code >= 'A' && code <= 'Z') {
        return static_cast<Glyph>(10 + code - 'A');
    }
    return Glyph::none;
}

int glyphIndex(char c)
{
    return static_cast<int>(toGlyph(c));
}

// Returns nullopt for a character without a glyph, but an empty list for a space, which is a valid
// glyph with nothing to draw. The strokes stay separate paths, since a glyph such as H has parts
// that do not join.
std::optional<std::vector<Path>> glyphContours(char c, double h)
{
    const Glyph g = toGlyph(c);
    if (g == Glyph::none) {
        return std::nullopt;
    }
    std::vector<Path> strokes = glyphStrokes(static_cast<int>(g));
    // The cell is 5 units high, so a fifth of h makes a full-height glyph h tall: h = 10 gives s =
    // 2 and a cell of 4 x 10.
    const double s = h * 0.2;
    std::vector<Path> result;
    result.reserve(strokes.size());
    for (const Path& unit : strokes) {
        std::optional<Path> scaledStroke = scaled(s, s, unit);
        // One stroke that cannot be scaled rejects the whole glyph, so no partly drawn character
        // is returned.
        if (!scaledStroke || scaledStroke->empty()) {
            return std::nullopt;
        }
        result.push_back(std::move(*scaledStroke));
    }
    return result;
}

// Puts the segments of all characters into one path, so neighbouring segments need not join where
// a stroke or a character ends.
Path textContours(std::string_view text, double h)
{
    Path result;
    std::int32_t i = 0;
    for (const char c : text) {
        if (const auto strokes = glyphContours(c, h)) {
            // A cell is 0.4 h wide, which leaves a gap of 0.15 h. For h = 10 the third character
            // starts at 2 * 5.5 = 11.
            const Vector2d shift { static_cast<double>(i) * (0.55 * h), 0.0 };
            for (const Path& strokePath : *strokes) {
                for (const Segment& segment : strokePath) {
                    result.push_back(translate(shift, segment));
                }
            }
        }
        // Counts characters without a glyph as well, so they leave a blank cell and the later ones
        // keep their column.
        ++i;
    }
    return result;
}

} // namespace nkgeo::d2
