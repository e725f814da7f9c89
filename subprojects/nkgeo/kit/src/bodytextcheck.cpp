/*
 * Walks the tables of the kit's body text token by token, from Locations to the word TShapes,
 * without building any geometry. A single Tokens cursor is passed by reference through all the
 * grammar functions, and each successful read moves it forward. The && chains therefore spell out
 * the grammar: their left-to-right order is the order of the fields in the text, and reordering
 * them changes what is accepted. The first failure ends the whole walk, so nothing ever needs to
 * step back.
 */
#include "bodytextcheck.h"

#include <nkgeo/kit/bodytext.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nkgeo::kit::detail {
namespace {

// Bounds the recursion of curve and surface. The outermost entry has depth 0 and depth 8 still
// passes, so nine levels in a row are allowed.
constexpr int maxNesting = 8;
// Equal to Geom_BSplineCurve::MaxDegree(). It also keeps the pole products small: a type 8 surface
// has at most 26 * 26 = 676 poles.
constexpr long maxDegree = 25;

// A cursor over whitespace-separated tokens. The tokens are views, so the text given to the
// constructor must outlive the object. The single-token readers move on only when they succeed;
// those that read several may stop partway.
class Tokens {
public:
    explicit Tokens(std::string_view text)
    {
        std::size_t i = 0;
        const auto space
            = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; };
        while (i < text.size()) {
            while (i < text.size() && space(text[i])) {
                ++i;
            }
            const std::size_t start = i;
            while (i < text.size() && !space(text[i])) {
                ++i;
            }
            if (i > start) {
                m_tokens.push_back(text.substr(start, i - start));
            }
        }
    }

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    std::size_t remaining() const { return m_tokens.size() - m_pos; }
    std::string_view peek() const { return atEnd() ? std::string_view {} : m_tokens[m_pos]; }

    bool word(std::string_view expected)
    {
        if (atEnd() || m_tokens[m_pos] != expected) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // Accepts a whole token within lo and hi, both included. On failure value may already hold the
    // number that was out of range, so callers use it only after true.
    bool integer(long& value, long lo, long hi)
    {
        if (atEnd()) {
            return false;
        }
        const auto t = m_tokens[m_pos];
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec != std::errc {} || end != t.data() + t.size() || value < lo || value > hi) {
            return false;
        }
        ++m_pos;
        return true;
    }

    bool real()
    {
        if (atEnd()) {
            return false;
        }
        const auto t = m_tokens[m_pos];
        double value = 0.0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // Overflowing numbers such as 1e999 fail through ec, and "nan" or "inf" through the finite
        // test.
        if (ec != std::errc {} || end != t.data() + t.size() || !std::isfinite(value)) {
            return false;
        }
        ++m_pos;
        return true;
    }

    bool real(double& value)
    {
        if (atEnd()) {
            return false;
        }
        const auto t = m_tokens[m_pos];
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec != std::errc {} || end != t.data() + t.size() || !std::isfinite(value)) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // A direction: the kit refuses (and reports on standard output) a null one.
    bool direction(long dim)
    {
        double sum = 0.0;
        for (long i = 0; i < dim; ++i) {
            double v = 0.0;
            if (!real(v)) {
                return false;
            }
            sum += v * v;
        }
        // Compares the squared length, so a vector must be longer than 1e-10: (0, 0, 1e-11) sums
        // to 1e-22 and is refused.
        return sum > 1e-20;
    }

    bool nonNegative(long n)
    {
        for (long i = 0; i < n; ++i) {
            double v = 0.0;
            if (!real(v) || v < 0.0) {
                return false;
            }
        }
        return true;
    }

    bool reals(long n)
    {
        for (long i = 0; i < n; ++i) {
            if (!real()) {
                return false;
            }
        }
        return true;
    }

    // A count that the rest of the text can hold at `perItem` tokens each.
    bool count(long& value, long perItem)
    {
        // The count itself is still among the remaining tokens here. With 7 left and 2 per item
        // the limit is 3. The max keeps the divisor from being zero.
        return integer(value, 0, static_cast<long>(remaining() / static_cast<std::size_t>(std::max(perItem, 1L))));
    }

private:
    std::vector<std::string_view> m_tokens;
    std::size_t m_pos = 0;
};

// Reads n poles of dim coordinates, each followed by one more number when rational: 4 rational
// poles in 3D take 16 tokens.
bool poles(Tokens& t, long n, long dim, bool rational)
{
    if (n > static_cast<long>(t.remaining())) {
        return false;
    }
    for (long i = 0; i < n; ++i) {
        if (!t.reals(dim + (rational ? 1 : 0))) {
            return false;
        }
    }
    return true;
}

// Reads n pairs of knot value and multiplicity. A cubic allows multiplicities from 1 to 4; the
// order of the knot values is not examined.
bool knots(Tokens& t, long n, long degree)
{
    if (n > static_cast<long>(t.remaining())) {
        return false;
    }
    long m = 0;
    for (long i = 0; i < n; ++i) {
        if (!t.real() || !t.integer(m, 1, degree + 1)) {
            return false;
        }
    }
    return true;
}

// The flags, the degree and both counts come before the data they size, so everything is
// range-checked before poles and knots loop over it.
bool bspline(Tokens& t, long dim)
{
    long rational = 0, periodic = 0, degree = 0, nPoles = 0, nKnots = 0;
    return t.integer(rational, 0, 1) && t.integer(periodic, 0, 1) && t.integer(degree, 1, maxDegree)
        && t.count(nPoles, dim) && nPoles >= 2 && t.count(nKnots, 2) && nKnots >= 2
        && poles(t, nPoles, dim, rational == 1) && knots(t, nKnots, degree);
}

// Carries no pole count, because the degree fixes it: degree 3 means 4 poles.
bool bezier(Tokens& t, long dim)
{
    long rational = 0, degree = 0;
    return t.integer(rational, 0, 1) && t.integer(degree, 1, maxDegree) && poles(t, degree + 1, dim, rational == 1);
}

// Checks one curve record in 2D or 3D. Types 8 and 9 wrap another curve of the same dimension,
// which is checked one level deeper.
bool curve(Tokens& t, long dim, int depth)
{
    long type = 0;
    if (depth > maxNesting || !t.integer(type, 1, 9)) {
        return false;
    }
    const bool d3 = dim == 3;
    // Point, then the frame's directions (the normal first in 3D).
    const auto frame = [&] { return t.reals(dim) && (!d3 || t.direction(3)) && t.direction(dim) && t.direction(dim); };
    // A frame is 6 numbers in 2D and 12 in 3D, so type 2 reads 7 or 13 after its code.
    switch (type) {
    case 1:
        return t.reals(dim) && t.direction(dim);
    case 2:
    case 4:
        return frame() && t.nonNegative(1);
    case 3:
    case 5:
        return frame() && t.nonNegative(2);
    case 6:
        return bezier(t, dim);
    case 7:
        return bspline(t, dim);
    case 8:
        return t.reals(2) && curve(t, dim, depth + 1);
    default:
        return t.reals(1) && (!d3 || t.direction(3)) && curve(t, dim, depth + 1);
    }
}

// Checks one surface record. Types 6 and 7 contain a 3D curve, and types 10 and 11 another
// surface; all pass depth + 1, so curves and surfaces share one nesting limit.
bool surface(Tokens& t, int depth)
{
    long type = 0;
    if (depth > maxNesting || !t.integer(type, 1, 11)) {
        return false;
    }
    const auto frame = [&] { return t.reals(3) && t.direction(3) && t.direction(3) && t.direction(3); };
    switch (type) {
    case 1:
        return frame();
    case 2:
    case 4:
        return frame() && t.nonNegative(1);
    case 3:
        // Only the first of the two numbers is barred from being negative.
        return frame() && t.nonNegative(1) && t.reals(1);
    case 5:
        return frame() && t.nonNegative(2);
    case 6:
        return t.direction(3) && curve(t, 3, depth + 1);
    case 7:
        return t.reals(3) && t.direction(3) && curve(t, 3, depth + 1);
    case 8: {
        long ur = 0, vr = 0, ud = 0, vd = 0;
        // Degrees 2 and 3 give 3 * 4 = 12 poles. A rational flag in either direction adds a weight
        // to each pole.
        return t.integer(ur, 0, 1) && t.integer(vr, 0, 1) && t.integer(ud, 1, maxDegree) && t.integer(vd, 1, maxDegree)
            && poles(t, (ud + 1) * (vd + 1), 3, ur == 1 || vr == 1);
    }
    case 9: {
        long ur = 0, vr = 0, up = 0, vp = 0, ud = 0, vd = 0, nu = 0, nv = 0, nuk = 0, nvk = 0;
        if (!(t.integer(ur, 0, 1) && t.integer(vr, 0, 1) && t.integer(up, 0, 1) && t.integer(vp, 0, 1)
                && t.integer(ud, 1, maxDegree) && t.integer(vd, 1, maxDegree) && t.count(nu, 3) && nu >= 2
                && t.count(nv, 3) && nv >= 2 && t.count(nuk, 2) && nuk >= 2 && t.count(nvk, 2) && nvk >= 2)) {
            return false;
        }
        // Each count was bounded on its own, so their product needs its own test: 4 by 5 poles
        // means 20 entries. The u knots come before the v knots.
        return nu * nv <= static_cast<long>(t.remaining()) && poles(t, nu * nv, 3, ur == 1 || vr == 1)
            && knots(t, nuk, ud) && knots(t, nvk, vd);
    }
    case 10:
        return t.reals(4) && surface(t, depth + 1);
    default:
        return t.reals(1) && surface(t, depth + 1);
    }
}

// Each entry is either 12 plain numbers or a product of entries before it.
bool locations(Tokens& t)
{
    long n = 0;
    if (!t.word("Locations") || !t.count(n, 2)) {
        return false;
    }
    for (long i = 1; i <= n; ++i) {
        long type = 0;
        if (!t.integer(type, 1, 2)) {
            return false;
        }
        if (type == 1) {
            if (!t.reals(12)) {
                return false;
            }
            continue;
        }
        // A product of earlier locations with powers, ended by 0.
        for (;;) {
            long index = 0, power = 0;
            // The upper bound i - 1 rules out references to itself or to later entries. In entry
            // 3, "2 1 1 2 -1 0" is location 1 times the inverse of location 2, and the final 0
            // ends the list. Entry 1 can hold only that 0.
            if (!t.integer(index, 0, i - 1)) {
                return false;
            }
            if (index == 0) {
                break;
            }
            if (!t.integer(power, -1000, 1000)) {
                return false;
            }
        }
    }
    return true;
}

// Checks a named table: the word, a count, then that many records. The bound of 2 tokens per
// record holds for all record kinds used here, as none is shorter. The entry parameter is a plain
// function pointer, so the lambdas passed to it cannot capture.
bool table(Tokens& t, std::string_view name, bool (*entry)(Tokens&))
{
    long n = 0;
    if (!t.word(name) || !t.count(n, 2)) {
        return false;
    }
    for (long i = 0; i < n; ++i) {
        if (!entry(t)) {
            return false;
        }
    }
    return true;
}

// The name must still be there, followed by a count of exactly 0.
bool emptyTable(Tokens& t, std::string_view name)
{
    long n = 0;
    return t.word(name) && t.integer(n, 0, 0);
}

} // namespace

bool isReadableBodyText(std::string_view kitText)
{
    // The header line, then the tables in the reader's order; triangulations and
    // polygons are never written, so none are accepted.
    const std::size_t at = kitText.find("CASCADE Topology V");
    if (at == std::string_view::npos) {
        return false;
    }
    // The rest of the header line is skipped, since its words are not part of the tables. A header
    // without a newline has no tables after it and is refused.
    const std::size_t eol = kitText.find('\n', at);
    if (eol == std::string_view::npos) {
        return false;
    }
    Tokens t(kitText.substr(eol + 1));
    return locations(t) && table(t, "Curve2ds", [](Tokens& k) { return curve(k, 2, 0); })
        && table(t, "Curves", [](Tokens& k) { return curve(k, 3, 0); }) && emptyTable(t, "Polygon3D")
        && emptyTable(t, "PolygonOnTriangulations") && table(t, "Surfaces", [](Tokens& k) { return surface(k, 0); })
        && emptyTable(t, "Triangulations") && t.word("TShapes");
}

} // namespace nkgeo::kit::detail
