/*
 * Saves a body as text and reads it back. The writer puts a tag line, a tolerance line and an
 * optional colors line before the kit's own shape text, building everything in a buffer so that
 * the caller's stream gets either a whole body or nothing. The reader peels the same lines off in
 * the same order through a shrinking view, then lets passesPrescan judge the remainder before the
 * kit parses it. A refusal at any stage returns an empty optional, so the two functions must
 * change together whenever the layout does.
 */
#include "bodytextcheck.h"
#include "impl.h"
#include "shapetext.h"

#include <nkgeo/kit/bodytext.h>

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>

namespace nkgeo::kit {
namespace {

constexpr std::string_view formatTag = "OCCT-BREP 1";

// The same six characters that classic-locale stream extraction skips, and the same set the Tokens
// class splits on, so the checks and the kit's reader agree on where a token ends.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

// The views point into the caller's text, which must outlive them. Runs of whitespace yield no
// empty tokens.
std::vector<std::string_view> tokens(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(text.substr(start, i - start));
        }
    }
    return out;
}

std::optional<double> parseDouble(std::string_view s)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end test refuses partly numeric tokens such as "1.5x", and the finite test is needed
    // because from_chars accepts "inf" and "nan".
    if (ec != std::errc {} || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> parseCount(std::string_view s)
{
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc {} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// Cuts one line off the front of rest: "a\nb" returns "a" and leaves "b". Without a newline the
// whole remainder is the line and rest becomes empty; a '\r' stays on the line.
std::string_view nextLine(std::string_view& rest)
{
    const std::size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view {} : rest.substr(eol + 1);
    return line;
}

// The kit's reader extracts tokens into fixed buffers and prints to standard
// output on unexpected tables: check what it will see before it reads.
bool passesPrescan(std::string_view kitText)
{
    const auto all = tokens(kitText);
    for (const auto& token : all) {
        if (token.size() > maxBodyTextToken) {
            return false;
        }
    }
    bool header = false;
    // The header may stand below other lines, so each line is tried until one matches exactly.
    for (std::string_view rest = kitText; !rest.empty();) {
        std::string_view line = nextLine(rest);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line == "CASCADE Topology V1, (c) Matra-Datavision" || line == "CASCADE Topology V2, (c) Matra-Datavision"
            || line == "CASCADE Topology V3, (c) Open Cascade") {
            header = true;
            break;
        }
    }
    if (!header) {
        return false;
    }
    // Every table the reader expects, in its order, each with a count the text can hold.
    static constexpr std::string_view tables[] = { "Locations", "Curve2ds", "Curves", "Polygon3D",
        "PolygonOnTriangulations", "Surfaces", "Triangulations", "TShapes" };
    // Index of the table still awaited. It moves on only when that name turns up, so a name that
    // comes too early is passed over, and a missing one leaves next short of the end.
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < all.size() && next < std::size(tables); ++i) {
        if (all[i] == tables[next]) {
            const auto count = parseCount(all[i + 1]);
            // Coarse bound: in a text of 500 tokens, "Curves 501" is refused.
            if (!count || *count > all.size()) {
                return false;
            }
            ++next;
        }
    }
    return next == std::size(tables) && detail::isReadableBodyText(kitText);
}

// Lets through faces and what is built from them; loose wires, edges and vertices are refused,
// also inside nested compounds. An empty compound passes. The shape must not be null, because
// ShapeType throws on one.
bool acceptedShape(const TopoDS_Shape& shape)
{
    switch (shape.ShapeType()) {
    case TopAbs_SOLID:
    case TopAbs_COMPSOLID:
    case TopAbs_SHELL:
    case TopAbs_FACE:
        return true;
    case TopAbs_COMPOUND:
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            if (!acceptedShape(it.Value())) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

} // namespace

bool writeBodyText(std::ostream& os, const Body& body, const std::vector<Color>& faceColors)
{
    // Every number reads back to the same double: at least 17 digits, more when the caller asks.
    const int digits = static_cast<int>(std::max<std::streamsize>(os.precision(), detail::roundTripDigits));
    // A separate buffer with the classic locale keeps the decimal point a '.', whatever locale os
    // carries, and leaves the formatting state of os alone.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(digits);
    text << formatTag << '\n' << "tolerance " << body.tolerance() << '\n';
    // Without colors the line is left out altogether, and the reader recognises that by its first
    // word.
    if (!faceColors.empty()) {
        text << "colors " << faceColors.size();
        for (const auto& c : faceColors) {
            text << ' ' << c.x() << ' ' << c.y() << ' ' << c.z();
        }
        text << '\n';
    }
    const bool written = detail::guarded("body write", false, [&] {
        const std::string kitText = detail::shapeText(body.impl().shape, digits);
        text << kitText;
        // Empty kit text counts as failure, so no file with only the leading lines is produced.
        return !kitText.empty();
    });
    if (!written || !text) {
        return false;
    }
    os << text.str();
    return static_cast<bool>(os);
}

std::optional<BodyText> readBodyText(const std::string& text)
{
    std::string_view rest = text;
    auto first = nextLine(rest);
    if (!first.empty() && first.back() == '\r') {
        first.remove_suffix(1);
    }
    if (first != formatTag) {
        return std::nullopt;
    }
    const auto toleranceLine = tokens(nextLine(rest));
    if (toleranceLine.size() != 2 || toleranceLine[0] != "tolerance") {
        return std::nullopt;
    }
    const auto tolerance = parseDouble(toleranceLine[1]);
    if (!tolerance || *tolerance < 0.0) {
        return std::nullopt;
    }
    BodyText result;
    // Remembers where the kit text starts if the next line turns out not to hold colors.
    std::string_view afterTolerance = rest;
    const auto colorLine = tokens(nextLine(rest));
    if (!colorLine.empty() && colorLine[0] == "colors") {
        const auto n = colorLine.size() >= 2 ? parseCount(colorLine[1]) : std::nullopt;
        if (!n || colorLine.size() != 2 + 3 * *n) {
            return std::nullopt;
        }
        // Color i starts at token 2 + 3 * i, after the word and the count: color 1 takes tokens 5,
        // 6 and 7.
        for (std::size_t i = 0; i < *n; ++i) {
            const auto r = parseDouble(colorLine[2 + 3 * i]), g = parseDouble(colorLine[3 + 3 * i]),
                       b = parseDouble(colorLine[4 + 3 * i]);
            if (!r || !g || !b) {
                return std::nullopt;
            }
            result.faceColors.push_back(Color { *r, *g, *b });
        }
    } else {
        // The line just taken already belongs to the kit text, so it is given back.
        rest = afterTolerance;
    }
    if (!passesPrescan(rest)) {
        return std::nullopt;
    }
    std::istringstream is { std::string(rest) };
    is.imbue(std::locale::classic());
    // The kit's reader loops on a failed stream in places (truncated text): make
    // every failed extraction end the read instead.
    is.exceptions(std::ios::failbit | std::ios::badbit);
    TopoDS_Shape shape;
    try {
        shape = detail::guarded("body read", TopoDS_Shape {}, [&] {
            TopoDS_Shape read;
            BRepTools::Read(read, is, BRep_Builder());
            return read;
        });
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
    // Has to come before the loop below, where get() sets failbit at the end of the text and would
    // otherwise throw.
    is.exceptions(std::ios::goodbit);
    if (shape.IsNull() || is.bad() || !acceptedShape(shape)) {
        return std::nullopt;
    }
    // The kit may have stopped with eofbit set, and get() would then fail at once.
    is.clear();
    char c = 0;
    // Anything but whitespace after the shape is reported through trailingText, not refused; the
    // caller decides.
    while (is.get(c)) {
        if (!isSpace(c)) {
            result.trailingText = true;
            break;
        }
    }
    result.body.impl().shape = shape;
    result.body.setTolerance(*tolerance);
    return result;
}

} // namespace nkgeo::kit
