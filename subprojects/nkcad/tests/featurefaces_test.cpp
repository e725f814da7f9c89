// The faces each kind of part element covers.
#include <nkcad/sheet/part.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;

// Builds one vertex for each inner list, with its face uses in the order given and no edges, so
// the sorting seen in the tests comes from faces() itself.
FaceGraph graphOf(std::initializer_list<std::initializer_list<std::uint32_t>> blocks)
{
    FaceGraph graph;
    for (const auto& block : blocks) {
        nkgeo::d3::graph::NodeBlock node;
        for (const auto face : block) {
            node.upwardFaces.push_back(FaceUseDescriptor(face));
        }
        // Not through addVertex: a face use named by two blocks must stay twice.
        graph.nkgeo::d3::graph::FaceGraphBase::addVertex(node);
    }
    return graph;
}

std::vector<std::uint32_t> values(const nkstd::vector<FaceUseDescriptor>& uses)
{
    std::vector<std::uint32_t> out;
    for (const auto use : uses) {
        out.push_back(use.value());
    }
    return out;
}

TEST(FeatureFaces, CountersinkingKeepsRepeatsBeadingDoesNot)
{
    // Use 2 stands in both blocks and comes out twice, in ascending order: 5, 2 and 2 become 2, 2,
    // 5.
    const nkcad::Countersinking countersinking { 0, graphOf({ { 5, 2 }, { 2 } }), 0 };
    EXPECT_EQ(values(countersinking.faces()), (std::vector<std::uint32_t> { 2, 2, 5 }));

    // Use 3 occurs twice in the first protrusion and once in the second. The beading merges both
    // and names it once, giving 3, 7, 9.
    const nkcad::Beading beading { nkcad::Protrusion { 0, graphOf({ { 7, 3 }, { 3 } }), 1 },
        nkcad::Protrusion { 0, graphOf({ { 9, 3 } }), 0 } };
    EXPECT_EQ(values(beading.faces()), (std::vector<std::uint32_t> { 3, 7, 9 }));

    // Unsigned order: a use above 2^31 comes last.
    const nkcad::Countersinking high { 0, graphOf({ { 0x80000001u, 4 } }), 0 };
    // As a signed 32-bit number 0x80000001 is negative and would sort before 4.
    EXPECT_EQ(values(high.faces()), (std::vector<std::uint32_t> { 4, 0x80000001u }));

    EXPECT_TRUE(nkcad::Countersinking {}.faces().empty());
    // Asking through the general PartElement must give the same list as asking the beading
    // directly.
    EXPECT_EQ(values(nkcad::elementFaceUses(nkcad::PartElement(beading))), values(beading.faces()));
}

} // namespace
