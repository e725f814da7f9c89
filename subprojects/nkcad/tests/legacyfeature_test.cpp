// The legacy feature records in the three archive kinds that carry them: the
// names under which a base pointer stores them, and their members.
#include <kelo/testing/archivebytes.h>
#include <nkcad/sheet/legacyfeature.h>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/portable_binary.hpp>
#include <cereal/archives/xml.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::testing::ArchiveBytes;
using nkcad::LegacyBeading;
using nkcad::LegacyFeature;
using nkcad::LegacyProtrusion;
using nkcad::LegacySheet;
using nkgeo::d3::FaceUseDescriptor;

// Writes legacy feature records through a pointer to their base class and checks the stored type
// names, exact bytes, XML element order and what comes back on reading. save and load choose the
// cereal archive for a Kind and pass on to saveIn and loadIn, while sheet and beading build sample
// records that share objects on purpose. The round trip runs over the three kinds; the byte
// comparison covers the two binary ones, and the remaining tests work on the XML text.
constexpr std::uint32_t first = 0x80000000u; // an object's (or type name's) first occurrence

enum class Kind { portableBinary, binary, xml };

const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::portableBinary:
        return "portable binary";
    case Kind::binary:
        return "binary";
    case Kind::xml:
        return "xml";
    }
    return "";
}

// The round-trip test loops over this list, so a new Kind has to be added here as well as in the
// switches to be covered.
constexpr Kind allKinds[] = { Kind::portableBinary, Kind::binary, Kind::xml };

template <class Archive, class T> std::string saveIn(const T& value)
{
    std::ostringstream out;
    {
        // The archive must be destroyed before the stream is read: cereal's XML archive writes its
        // document to the stream only in its destructor.
        Archive archive(out);
        archive(value);
    }
    return out.str();
}

template <class T> std::string save(Kind kind, const T& value)
{
    switch (kind) {
    case Kind::portableBinary:
        return saveIn<cereal::PortableBinaryOutputArchive>(value);
    case Kind::binary:
        return saveIn<cereal::BinaryOutputArchive>(value);
    case Kind::xml:
        return saveIn<cereal::XMLOutputArchive>(value);
    }
    return {};
}

// T cannot be deduced from the arguments, so callers name it, and it must be default constructible
// because the archive fills an existing value.
template <class Archive, class T> T loadIn(const std::string& stored)
{
    std::istringstream in(stored);
    Archive archive(in);
    T value;
    archive(value);
    return value;
}

template <class T> T load(Kind kind, const std::string& stored)
{
    switch (kind) {
    case Kind::portableBinary:
        return loadIn<cereal::PortableBinaryInputArchive, T>(stored);
    case Kind::binary:
        return loadIn<cereal::BinaryInputArchive, T>(stored);
    case Kind::xml:
        return loadIn<cereal::XMLInputArchive, T>(stored);
    }
    return {};
}

// One vertex is enough to tell a stored graph from a default, empty one by its vertex count.
nkgeo::d3::graph::FaceGraph oneVertexGraph(std::uint32_t face)
{
    nkgeo::d3::graph::FaceGraph graph;
    graph.addVertex({ FaceUseDescriptor(face) });
    return graph;
}

// Face uses 1 and 3 map to the same surface object, so a test can see whether sharing survives
// storage or each entry gets its own copy. The lower surface graph stays empty.
std::shared_ptr<LegacySheet> sheet(double thickness)
{
    auto sheet = std::make_shared<LegacySheet>();
    sheet->type = 17;
    sheet->thickness = thickness;
    auto surface = std::make_shared<nkcad::SheetSurfaceProperty>();
    surface->faceUses = { FaceUseDescriptor(1), FaceUseDescriptor(3) };
    sheet->surfaceRelations = std::make_shared<nkcad::SurfaceRelations>();
    sheet->surfaceRelations->emplace(FaceUseDescriptor(1), surface);
    sheet->surfaceRelations->emplace(FaceUseDescriptor(3), surface);
    sheet->surfaceGraph = oneVertexGraph(1);
    return sheet;
}

// A beading whose protrusions and itself lie on one sheet; the flags differ so
// that each is seen to be written.
std::shared_ptr<LegacyBeading> beading()
{
    auto beading = std::make_shared<LegacyBeading>();
    // A single call to sheet, whose result is used three times below; calling it for each member
    // would give separate objects and the identity checks after loading would fail.
    const auto onSheet = sheet(2.5);
    beading->type = 6;
    beading->sheet = onSheet;
    beading->upperProtrusion.sheet = onSheet;
    beading->upperProtrusion.vertex = 3;
    beading->upperProtrusion.upperSurfaceGraphFlag = false;
    beading->lowerProtrusion.sheet = onSheet;
    beading->lowerProtrusion.vertex = 4;
    beading->lowerProtrusion.upperSurfaceGraphFlag = true;
    // The upper protrusion keeps its empty graph and the vertices are 3 and 4, so mixing up the
    // two protrusions would show.
    beading->lowerProtrusion.protrusionGraph_ = oneVertexGraph(7);
    return beading;
}

TEST(LegacyFeature, ABeadingBehindTheBasePointerLoadsAsABeadingInEachArchiveKind)
{
    for (const Kind kind : allKinds) {
        SCOPED_TRACE(nameOf(kind));
        // The cast to the base pointer matters: cereal stores a type name only when the object's
        // type differs from the declared one. A pointer declared as LegacyBeading would be written
        // without it.
        const std::string stored = save(kind, std::shared_ptr<LegacyFeature>(beading()));
        // The stored name differs from the C++ class name, LegacyBeading. In the binary kinds it
        // stands as plain characters among the bytes, so one search serves all three.
        EXPECT_NE(stored.find("nkcad::Beading"), std::string::npos);
        const auto loaded = load<std::shared_ptr<LegacyFeature>>(kind, stored);
        const auto* read = dynamic_cast<const LegacyBeading*>(loaded.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->type, 6u);
        ASSERT_TRUE(read->sheet);
        EXPECT_DOUBLE_EQ(read->sheet->thickness, 2.5);
        EXPECT_EQ(read->sheet->type, 17u);
        ASSERT_TRUE(read->sheet->surfaceRelations);
        ASSERT_EQ(read->sheet->surfaceRelations->size(), 2u);
        // Compares shared pointers, hence identity: two surfaces with equal contents would not
        // pass.
        EXPECT_EQ(read->sheet->surfaceRelations->at(FaceUseDescriptor(1)),
            read->sheet->surfaceRelations->at(FaceUseDescriptor(3)))
            << "one surface object";
        EXPECT_EQ(read->sheet->surfaceGraph.numVertices(), 1u);
        EXPECT_EQ(read->upperProtrusion.sheet, read->sheet) << "one sheet object";
        EXPECT_EQ(read->lowerProtrusion.sheet, read->sheet) << "one sheet object";
        EXPECT_EQ(read->upperProtrusion.vertex, 3u);
        EXPECT_FALSE(read->upperProtrusion.upperSurfaceGraphFlag);
        EXPECT_EQ(read->lowerProtrusion.vertex, 4u);
        EXPECT_TRUE(read->lowerProtrusion.upperSurfaceGraphFlag);
        EXPECT_EQ(read->lowerProtrusion.protrusionGraph_.numVertices(), 1u);
    }
}

TEST(LegacyFeature, AProtrusionSavedThroughTheBasePointerIsWrittenUnderItsStoredName)
{
    // Sheet, body and graph stay at their defaults, so the record holds a single object and the
    // expected bytes can be listed in full.
    auto protrusion = std::make_shared<LegacyProtrusion>();
    protrusion->type = 5;
    protrusion->upperSurfaceGraphFlag = true;
    protrusion->vertex = 9;
    // Name, object, the protrusion's and its feature part's class versions,
    // type, the empty face-use list, no body, no sheet, flag, vertex, then the
    // empty graph with its own and its base's class versions.
    ArchiveBytes expected;
    // Type names and objects are numbered separately, which is why both the name and the object
    // carry id 1 here. The high bit marks a first occurrence, giving 0x80000001, and the name's
    // text follows only then.
    expected.u32(first | 1).text("nkcad::Protrusion").u32(first | 1).u32(0).u32(0);
    // Widths are part of the format: the list count and the vertex take eight bytes, the flag one,
    // and a null pointer is just a four-byte id of 0.
    expected.u32(5).u64(0).u32(0).u32(0).u8(1).u64(9);
    expected.u32(0).u32(0).u32(0).u32(0).u64(0);
    const std::shared_ptr<LegacyFeature> feature = protrusion;
    EXPECT_EQ(save(Kind::portableBinary, feature), expected.str());
    // Without the byte-order byte, the binary archive of this machine.
    EXPECT_EQ(save(Kind::binary, feature), expected.str().substr(1));
    const std::string xml = save(Kind::xml, feature);
    EXPECT_NE(xml.find("<polymorphic_name>nkcad::Protrusion</polymorphic_name>"), std::string::npos) << xml;
}

// The XML archive names every member; its elements stand in member order.
TEST(LegacyFeature, TheXmlFormNamesEachMemberInOrder)
{
    struct Case {
        const char* record;
        std::shared_ptr<LegacyFeature> feature;
        std::vector<std::string> elements;
    };
    const std::vector<std::string> feature { "feature", "type", "faceUseDescriptors_", "brep" };
    // Puts the elements of the common feature part ahead of the record's own, working on a copy so
    // that each case starts from the same four names.
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> names = feature;
        names.insert(names.end(), tail.begin(), tail.end());
        return names;
    };
    const Case cases[] = {
        { "sheet", sheet(1.0), with({ "surfaceRelations", "thickness", "surfaceGraph", "lowerSurfaceGraph" }) },
        { "protrusion", std::make_shared<LegacyProtrusion>(),
            with({ "sheet", "upperSurfaceGraphFlag", "vertex", "protrusionGraph_" }) },
        { "beading", std::make_shared<LegacyBeading>(), with({ "upperProtrusion", "lowerProtrusion", "sheet" }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string xml = save(Kind::xml, c.feature);
        // Position from which the next element is searched; it only moves forward, so an element
        // that occurs solely before its predecessor is reported as missing.
        std::size_t at = 0;
        for (const std::string& element : c.elements) {
            // An element opens as <name>, or <name size=...> and the like.
            const std::size_t found = std::min(xml.find("<" + element + ">", at), xml.find("<" + element + " ", at));
            // npos is the largest size_t, so the minimum above is npos only when neither spelling
            // of the opening tag is found.
            ASSERT_NE(found, std::string::npos) << element << " after " << at << " in\n" << xml;
            // One past the match, so that the same tag cannot satisfy two entries of the list.
            at = found + 1;
        }
    }
    // A surface property's two members have no names of their own.
    const std::string sheetXml = save(Kind::xml, std::shared_ptr<LegacyFeature>(sheet(1.0)));
    // The feature part's faceUseDescriptors_ element does not trip this search, since the two
    // names differ right after "faceUse".
    EXPECT_EQ(sheetXml.find("<faceUses"), std::string::npos) << sheetXml;
    EXPECT_EQ(sheetXml.find("<opposite"), std::string::npos) << sheetXml;
    // The flag is a boolean in the text, not a number.
    auto protrusion = std::make_shared<LegacyProtrusion>();
    protrusion->upperSurfaceGraphFlag = true;
    EXPECT_NE(save(Kind::xml, std::shared_ptr<LegacyFeature>(protrusion))
                  .find("<upperSurfaceGraphFlag>true</upperSurfaceGraphFlag>"),
        std::string::npos);
}

// Older writers listed face uses in the feature part; they are read past.
TEST(LegacyFeature, StoredFaceUsesOfTheXmlFormAreReadAndDropped)
{
    auto protrusion = std::make_shared<LegacyProtrusion>();
    protrusion->vertex = 11;
    std::string xml = save(Kind::xml, std::shared_ptr<LegacyFeature>(protrusion));
    // An empty list as the XML archive writes it. The text must match exactly, because the
    // replacement below swaps this whole element for a filled one.
    const std::string empty = "<faceUseDescriptors_ size=\"dynamic\"/>";
    const std::size_t at = xml.find(empty);
    // Without this stop, a changed spelling would pass npos to replace, which throws
    // std::out_of_range and hides the cause.
    ASSERT_NE(at, std::string::npos) << xml;
    xml.replace(at, empty.size(),
        "<faceUseDescriptors_ size=\"dynamic\"><value0>4</value0><value1>5</value1></faceUseDescriptors_>");
    const auto loaded = load<std::shared_ptr<LegacyFeature>>(Kind::xml, xml);
    const auto* read = dynamic_cast<const LegacyProtrusion*>(loaded.get());
    ASSERT_NE(read, nullptr);
    // The vertex is stored after the list, so reading 11 shows that the two extra values did not
    // disturb the members behind them.
    EXPECT_EQ(read->vertex, 11u);
    EXPECT_FALSE(read->brep);
}

} // namespace
