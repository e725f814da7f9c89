// Copies that share: a change to one version must never show in another,
// whichever side of the copy changes and through whichever handle.

#include <nkcore/nkgraph/digraph.h>
#include <nkcore/nkgraph/sharedstructure.h>
#include <nkcore/nkstd/sharedchunkvector.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using nkgraph::Arc;
using nkgraph::Vertex;
using Shared = nkgraph::DiGraph<nkgraph::SharedStructure, std::string, int>;
using Ends = std::vector<std::pair<Vertex, Vertex>>;

std::vector<int> values(const nkstd::SharedChunkVector<int, 4>& v)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out.push_back(v[i]);
    }
    return out;
}

nkstd::SharedChunkVector<int, 4> numbered(int n)
{
    nkstd::SharedChunkVector<int, 4> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(i);
    }
    return v;
}

TEST(SharedChunkVector, WritesOnEitherSideOfACopyStayOnThatSide)
{
    auto a = numbered(10);
    const auto b = a;
    a[1] = 100;
    a[9] = 900;
    EXPECT_EQ(values(b), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(values(a), (std::vector<int> { 0, 100, 2, 3, 4, 5, 6, 7, 8, 900 }));

    // The copy's own writes, and a second write to a chunk already made its own.
    auto c = b;
    c[5] = 50;
    c[6] = 60;
    c.push_back(10);
    EXPECT_EQ(values(b), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(values(c), (std::vector<int> { 0, 1, 2, 3, 4, 50, 60, 7, 8, 9, 10 }));

    // A vector copied from after its own writes lends those chunks too.
    auto d = c;
    c[5] = -5;
    d[6] = -6;
    EXPECT_EQ(values(c), (std::vector<int> { 0, 1, 2, 3, 4, -5, 60, 7, 8, 9, 10 }));
    EXPECT_EQ(values(d), (std::vector<int> { 0, 1, 2, 3, 4, 50, -6, 7, 8, 9, 10 }));
}

TEST(SharedChunkVector, EraseKeepsTheOrderAndLeavesCopiesAlone)
{
    auto a = numbered(9);
    const auto b = a;
    a.erase({ 8, 0, 4 });
    EXPECT_EQ(values(a), (std::vector<int> { 1, 2, 3, 5, 6, 7 }));
    EXPECT_EQ(values(b).size(), 9u);
    a.push_back(42);
    a[0] = -1;
    EXPECT_EQ(values(a), (std::vector<int> { -1, 2, 3, 5, 6, 7, 42 }));
    EXPECT_EQ(values(b), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    auto moved = std::move(a);
    EXPECT_EQ(moved.size(), 7u);
    EXPECT_TRUE(a.empty());
}

TEST(SharedChunkVector, AReferenceTakenBeforeAWriteStaysValid)
{
    auto a = numbered(4);
    const auto& first = std::as_const(a)[0];
    {
        const auto b = a;
    }
    // The chunk is copied for the write; the one read above must live on.
    a[1] = 7;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(values(a), (std::vector<int> { 0, 7, 2, 3 }));
}

Shared chain()
{
    Shared g;
    for (int i = 0; i < 4; ++i) {
        g.addVertex();
    }
    g.addArc(0, 1, "0>1");
    g.addArc(1, 2, "1>2");
    g.addArc(2, 3, "2>3");
    g.graphData() = 1;
    return g;
}

Ends arcsOf(const Shared& g)
{
    Ends ends;
    for (const auto a : g.edges()) {
        ends.emplace_back(a.source(), a.target());
    }
    return ends;
}

TEST(SharedStructureGraph, ChangesToACopyLeaveTheOriginalAsItWas)
{
    const Shared original = chain();
    auto copy = original;
    copy.addArc(3, 0, "3>0");
    copy.removeArc(0, 1);
    copy.graphData() = 2;
    copy[*copy.arc(1, 2)] = "changed";
    EXPECT_EQ(arcsOf(original), (Ends { { 0, 1 }, { 1, 2 }, { 2, 3 } }));
    EXPECT_EQ(original[*original.arc(1, 2)], "1>2");
    EXPECT_EQ(original.graphData(), 1);
    EXPECT_EQ(arcsOf(copy), (Ends { { 1, 2 }, { 2, 3 }, { 3, 0 } }));
    EXPECT_EQ(copy[*copy.arc(1, 2)], "changed");
    EXPECT_EQ(copy.graphData(), 2);

    // The original, written after the copy, does not change the copy either.
    auto writer = chain();
    const auto reader = writer;
    writer.removeVertices({ 0 });
    EXPECT_EQ(arcsOf(writer), (Ends { { 0, 1 }, { 1, 2 } }));
    EXPECT_EQ(arcsOf(reader), (Ends { { 0, 1 }, { 1, 2 }, { 2, 3 } }));
}

TEST(SharedStructureGraph, AHandleFromTheSharedStructureWritesIntoTheWritersOwn)
{
    const Shared original = chain();
    auto copy = original;
    // Taken while both share the structure; the writes copy it under them.
    std::vector<Arc> handles;
    for (const auto a : copy.edges()) {
        handles.push_back(a);
    }
    for (const auto& a : handles) {
        copy[a] += "!";
    }
    for (const auto& a : handles) {
        EXPECT_EQ(std::as_const(copy)[a].back(), '!');
        EXPECT_NE(original[a].back(), '!');
    }
    EXPECT_EQ(copy[*copy.arc(0, 1)], "0>1!");
    EXPECT_EQ(original[*original.arc(0, 1)], "0>1");
}

} // namespace
