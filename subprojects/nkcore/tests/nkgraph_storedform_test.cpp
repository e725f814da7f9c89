/*
 * Fixes the exact bytes and XML element names that graphs, edges, arcs and vertices take when
 * cereal stores them, and checks that reading gives the same content back. portableBytes and
 * readPortable pass values through an in-memory archive that is new on each call, so the
 * endianness byte and the class versions start afresh each time. edgeList and vertexData turn a
 * graph into plain vectors for comparison. Literal byte lists catch a changed width, field order
 * or version that a round trip alone would let pass.
 */
#include <nkcore/nkexception.h>
#include <nkcore/nkgraph/graph.h>
#include <nkcore/nkgraph/stored/arc.h>
#include <nkcore/nkgraph/stored/edge.h>
#include <nkcore/nkgraph/stored/graph.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nkgraph::Vertex;
using Bytes = std::vector<std::uint8_t>;
using Tiny = nkgraph::Graph<std::uint16_t, std::uint8_t>;
using Named = nkgraph::Graph<std::string, std::int32_t>;

// The values share one archive, so a second graph in the same call is stored without repeating the
// class version.
template <class... T> Bytes portableBytes(const T&... values)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

// Reads the values in the order given. cereal throws when the bytes run out, but bytes left over
// at the end go unnoticed.
template <class... T> void readPortable(const Bytes& bytes, T&... values)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    cereal::PortableBinaryInputArchive archive(in);
    archive(values...);
}

// Keeps the order of g.edges() and the source and target as the handles give them, so comparing
// two lists also compares edge order and orientation.
template <class GraphT> std::vector<std::tuple<Vertex, Vertex, typename GraphT::EdgeData>> edgeList(const GraphT& g)
{
    std::vector<std::tuple<Vertex, Vertex, typename GraphT::EdgeData>> list;
    for (const auto e : g.edges()) {
        list.emplace_back(e.source(), e.target(), g[e]);
    }
    return list;
}

template <class GraphT> std::vector<typename GraphT::VertexData> vertexData(const GraphT& g)
{
    std::vector<typename GraphT::VertexData> list;
    for (const Vertex v : g.vertices()) {
        list.push_back(g[v]);
    }
    return list;
}

TEST(GraphStoredForm, PortableBinaryLayout)
{
    Tiny g;
    g.addVertex(0xA0);
    g.addVertex(0xA1);
    g.addEdge(1, 0, 0x7F);
    const Bytes expected {
        0x01, // archive: little endian
        0x00, 0x00, 0x00, 0x00, // class version 0
        0x02, 0x00, 0x00, 0x00, // V
        0x01, 0x00, 0x00, 0x00, // E
        0xA0, 0x00, 0xA1, 0x00, // vertex data in vertex order
        0x01, 0x00, 0x00, 0x00, // first end as the edge was added
        0x00, 0x00, 0x00, 0x00, // second end
        0x7F, // edge data; no graph data (empty)
    };
    EXPECT_EQ(portableBytes(g), expected);

    const Bytes twice = portableBytes(g, g);
    // One graph takes 26 bytes, so two take 52 - 1 - 4 = 47: the second repeats neither the
    // endianness byte nor the four version bytes.
    EXPECT_EQ(twice.size(), 2 * expected.size() - 1 - 4) << "the class version is written once per archive";
}

TEST(GraphStoredForm, RoundTripKeepsOrderDataAndParallelEdges)
{
    Named g;
    // The last vertex gets no edge, so it comes back only if vertices are stored for themselves
    // and not derived from the edges.
    for (const char* name : { "top", "side", "bottom", "lonely" }) {
        g.addVertex(name);
    }
    g.addEdge(2, 0, -1);
    g.addEdge(0, 1, 5);
    g.addEdge(1, 1, 9);
    g.addEdge(2, 1, 12);

    Named back;
    readPortable(portableBytes(g), back);
    EXPECT_EQ(vertexData(back), vertexData(g));
    EXPECT_EQ(edgeList(back), edgeList(g));
    // 0-1 and 2-1 give vertex 1 one entry each and 1-1 gives two, hence four.
    EXPECT_EQ(back.outEdges(1).size(), 4u) << "incidence lists are rebuilt, the self-loop twice";

    // A stored graph may hold two edges between the same vertices; reading
    // keeps both, as they were written.
    const Bytes parallel { 0x01, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0xA0, 0, 0xA1, 0, // header, vertices
        0, 0, 0, 0, 1, 0, 0, 0, 0x10, // 0-1
        1, 0, 0, 0, 0, 0, 0, 0, 0x11 }; // 1-0
    Tiny two;
    readPortable(parallel, two);
    EXPECT_EQ(two.numEdges(), 2u);
    // Storing the graph again shows that the second edge was not turned round: it still reads 1-0
    // beside 0-1.
    EXPECT_EQ(portableBytes(two), parallel);
}

TEST(GraphStoredForm, EndpointOutsideTheGraphIsRejected)
{
    struct Case {
        std::uint8_t u;
        std::uint8_t v;
    };
    // With two vertices the valid ends are 0 and 1, so 2 is the first number outside; it is tried
    // on either end.
    for (const Case c : { Case { 0, 2 }, Case { 2, 0 }, Case { 7, 1 } }) {
        const Bytes bytes { 0x01, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xA0, 0, 0xA1, 0, c.u, 0, 0, 0, c.v, 0, 0, 0,
            0x10 };
        Tiny g;
        // This vertex tells an untouched graph from one that was cleared or half filled with 0xA0
        // and 0xA1.
        g.addVertex(0xEE);
        try {
            readPortable(bytes, g);
            ADD_FAILURE() << "no exception for " << int(c.u) << "-" << int(c.v);
        } catch (const NKCerealException& e) {
            EXPECT_EQ(e.what(), "deserializing incorrect graph");
        }
        EXPECT_EQ(vertexData(g), std::vector<std::uint16_t> { 0xEE }) << "a failed read leaves the graph as it was";
    }
}

// A graph type of its own stores the graph as its base record and adds its
// members; the base's stored form must not claim the derived type.
struct FaceGraphLike : nkgraph::Graph<std::uint16_t, std::uint8_t> {
    std::map<std::uint32_t, Vertex> faceUseToVertex;

    // Taking the version, though its value is unused, makes cereal store a class version for this
    // type ahead of its members.
    template <class Archive> void serialize(Archive& archive, const std::uint32_t /*version*/)
    {
        // The cast selects the stored form of the base; without it the archive would call this
        // function again without end.
        archive(cereal::make_nvp("basegraph", static_cast<nkgraph::Graph<std::uint16_t, std::uint8_t>&>(*this)),
            cereal::make_nvp("faceUseToVertex", faceUseToVertex));
    }
};

TEST(GraphStoredForm, DerivedGraphStoresTheGraphAsItsBase)
{
    FaceGraphLike g;
    g.faceUseToVertex[40] = g.addVertex(0xA0);
    g.faceUseToVertex[41] = g.addVertex(0xA1);
    g.addEdge(0, 1, 3);
    const Bytes bytes = portableBytes(g);
    // The count takes eight bytes and an entry a four-byte key plus an eight-byte Vertex: 8 + 2 *
    // 12 = 32 bytes.
    const Bytes tail { 2, 0, 0, 0, 0, 0, 0, 0, // entry count
        40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // face use 40 -> vertex 0
        41, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 }; // face use 41 -> vertex 1
    // Stops here when there are too few bytes, because the subtraction below would then point
    // before the beginning.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9), (Bytes { 1, 0, 0, 0, 0, 0, 0, 0, 0 }))
        << "the derived class's version 0, then the graph's";

    FaceGraphLike back;
    readPortable(bytes, back);
    EXPECT_EQ(back.faceUseToVertex, g.faceUseToVertex);
    EXPECT_EQ(edgeList(back), edgeList(g));
}

TEST(GraphStoredForm, XmlNamesTheAdjacencyListParts)
{
    Tiny g;
    g.addVertex(1);
    g.addVertex(2);
    g.addEdge(0, 1, 3);
    std::ostringstream out;
    {
        // The XML text reaches the stream when the archive is destroyed, so this scope must end
        // before out is read.
        cereal::XMLOutputArchive archive(out);
        archive(g);
    }
    // The last name has no closing bracket, so it also matches an element written as empty.
    for (const char* name : { "<V>", "<E>", "<vertex_property>", "<u>", "<v>", "<edge_property>", "<graph_property" }) {
        EXPECT_NE(out.str().find(name), std::string::npos) << name;
    }
}

TEST(HandleStoredForm, EdgeAndArcAreTheirEndsAndVertexIsBare)
{
    // Eight different bytes in the target make its width and byte order visible: 08 is stored
    // first.
    const nkgraph::Edge edge(3, 0x0102030405060708, reinterpret_cast<void*>(0x1234));
    const Bytes edgeBytes { 0x01, 1, 0, 0, 0, // Edge class version 1
        0, 0, 0, 0, // inner record class version 0
        3, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1 };
    EXPECT_EQ(portableBytes(edge), edgeBytes);
    // Starts with other ends and a non-null position, so a field that the read leaves alone shows
    // up.
    nkgraph::Edge edgeBack(9, 9, reinterpret_cast<void*>(0x1));
    readPortable(edgeBytes, edgeBack);
    EXPECT_EQ(edgeBack.source(), 3u);
    EXPECT_EQ(edgeBack.target(), 0x0102030405060708u);
    EXPECT_EQ(edgeBack.dataPosition(), nullptr) << "the data position is not stored";

    const nkgraph::Arc arc(5, 6, reinterpret_cast<void*>(0x1234));
    nkgraph::Arc arcBack;
    readPortable(portableBytes(arc), arcBack);
    EXPECT_EQ(arcBack, arc);
    EXPECT_EQ(arcBack.dataPosition(), nullptr);
    // One endianness byte, two class versions of four bytes and two ends of eight bytes: 25.
    EXPECT_EQ(portableBytes(arc).size(), 1u + 4 + 4 + 16);

    // 258 is 1 * 256 + 2, so the bytes begin 2, 1; no class version stands before them.
    EXPECT_EQ(portableBytes(Vertex { 258 }), (Bytes { 0x01, 2, 1, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
