// The pieces of an edge's mesh put in one line: open and closed edges whatever
// the order and direction of their pieces, and no chain where they branch.
#include "d3/edgechain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using nkgeo::d3::detail::chainOf;
using nkgeo::d3::detail::EdgeSegment;
using Point = std::array<double, 3>;

namespace {

Point at(double x, double y = 0)
{
    return { x, y, 0 };
}

// The chain runs piece by piece: each step of it is one of the pieces, each
// piece is taken once.
bool walksEveryPieceOnce(const std::vector<Point>& chain, const std::vector<EdgeSegment>& pieces)
{
    if (chain.size() != pieces.size() + 1) {
        return false;
    }
    std::vector<bool> used(pieces.size(), false);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        bool found = false;
        for (std::size_t p = 0; p < pieces.size() && !found; ++p) {
            const bool same = pieces[p].first == chain[k] && pieces[p].second == chain[k + 1];
            const bool turned = pieces[p].second == chain[k] && pieces[p].first == chain[k + 1];
            if (!used[p] && (same || turned)) {
                used[p] = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(EdgeChain, OpenAndClosedEdgesChainInAnyOrderAndDirectionOfTheirPieces)
{
    struct Case {
        const char* what;
        std::vector<EdgeSegment> pieces;
        bool closed;
    };
    const Case cases[] = {
        { "three pieces in order", { { at(0), at(1) }, { at(1), at(2) }, { at(2), at(3) } }, false },
        { "three pieces shuffled and turned", { { at(2), at(1) }, { at(3), at(2) }, { at(0), at(1) } }, false },
        { "one piece", { { at(5), at(4) } }, false },
        { "a closed edge of four pieces",
            { { at(1, 1), at(0, 1) }, { at(0), at(1) }, { at(0, 1), at(0) }, { at(1), at(1, 1) } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EdgeSegment> pieces = c.pieces;
        const auto chain = chainOf(pieces);
        EXPECT_TRUE(walksEveryPieceOnce(chain, c.pieces));
        if (c.closed) {
            ASSERT_FALSE(chain.empty());
            EXPECT_EQ(chain.front(), chain.back());
        } else {
            // From one open end to the other.
            ASSERT_FALSE(chain.empty());
            EXPECT_NE(chain.front(), chain.back());
        }
    }
}

// Pieces that branch give no chain: where three or more pieces meet at a
// point, even with the two open ends of a line, or where there are more ends.
TEST(EdgeChain, PiecesThatBranchGiveNoChain)
{
    const Point o = at(0), a = at(1), b = at(-1), c = at(0, 1), d = at(1, 1);
    struct Case {
        const char* what;
        std::vector<EdgeSegment> pieces;
    };
    const Case cases[] = {
        { "none", {} },
        { "three pieces from one point", { { o, a }, { o, b }, { o, c } } },
        // Two open ends, as a line has, but a loop hangs at its middle point.
        { "a loop at a point of the line", { { b, o }, { o, a }, { o, c }, { c, d }, { d, o } } },
        { "two lines apart", { { o, a }, { c, d } } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<EdgeSegment> pieces = k.pieces;
        EXPECT_EQ(chainOf(pieces), std::vector<Point> {});
    }
}
