// Parts read from project files: the current form and the oldest one, whose
// legacy feature records are converted while reading, and damaged input.
#include <kelo/testing/archivebytes.h>
#include <kelo/testing/damagedbytes.h>
#include <nkcad/sheet/legacyconversion.h>
#include <nkcad/sheet/part.h>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/vector.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelo::testing::ArchiveBytes;
using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;

constexpr std::uint32_t first = 0x80000000u; // an object's (or type name's) first occurrence
constexpr std::uint32_t exactType = 0x40000000u; // polymorphic pointer to exactly the declared type
const std::string legacyText = "Loading LegacyFeature failed.\nThis might be reached";

template <class... T> std::string write(const T&... values)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(values...);
    }
    return out.str();
}

template <class T> T read(const std::string& bytes)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    T value;
    archive(value);
    return value;
}

std::shared_ptr<const nkcad::Part> readPart(const std::string& bytes)
{
    return read<std::shared_ptr<const nkcad::Part>>(bytes);
}

// An empty body as the second shared object of an archive: it takes the
// object ids 2 and 3 (the body and its shared data).
std::string bodyAsSecondObject()
{
    return write(std::make_shared<const std::int32_t>(0), std::make_shared<const Brep>()).substr(1 + 8);
}

// The start of a stored part: its id and class version, then the body.
ArchiveBytes partHead(std::uint32_t version)
{
    ArchiveBytes bytes;
    bytes.u32(first | 1).u32(version).bytes(bodyAsSecondObject());
    return bytes;
}

ArchiveBytes& emptyGraph(ArchiveBytes& bytes, bool typesSeen)
{
    if (!typesSeen) {
        bytes.u32(0).u32(0); // class versions of the face graph and of its base
    }
    return bytes.u32(0).u32(0).u64(0);
}

// A graph of one vertex holding face use `face`; the node block type is new.
ArchiveBytes& oneVertexGraph(ArchiveBytes& bytes, std::uint32_t face)
{
    return bytes.u32(1).u32(0).u32(0).u64(1).u32(face).u64(1).u32(face).u64(0);
}

// A legacy sheet of class version 1 named "nkcad::Sheet" as object 4 with two
// face uses (1, 3) sharing one surface; the first feature part of the archive.
ArchiveBytes& legacySheet(ArchiveBytes& bytes, double thickness)
{
    bytes.u32(first | 1).text("nkcad::Sheet").u32(first | 4);
    bytes.u32(1).u32(0); // sheet and feature class versions
    bytes.u32(17).u64(2).u32(8).u32(9).u32(2); // type, dropped face uses, the part's body
    bytes.u32(first | 5).u64(2); // relations map
    bytes.u32(1).u32(first | 6).u64(1).u32(1).u32(0); // its surface, no opposite
    bytes.u32(3).u32(6); // the same surface again
    bytes.f64(thickness);
    emptyGraph(bytes, false);
    return emptyGraph(bytes, true);
}

// A part of version 0 with a sheet, a protrusion and a beading on it.
std::string legacyThreeFeatures()
{
    auto bytes = partHead(0);
    bytes.u64(3);
    legacySheet(bytes, 2.5);
    // protrusion, object 7: its sheet is the list's sheet, by reference
    bytes.u32(first | 2).text("nkcad::Protrusion").u32(first | 7).u32(0);
    bytes.u32(5).u64(0).u32(2); // feature part
    bytes.u32(exactType).u32(4); // sheet: exactly the declared type, object 4
    bytes.u8(1).u64(9);
    oneVertexGraph(bytes, 7);
    // beading, object 8, with two protrusions in place
    bytes.u32(first | 3).text("nkcad::Beading").u32(first | 8).u32(0);
    bytes.u32(6).u64(0).u32(0);
    bytes.u32(7).u64(1).u32(4).u32(0).u32(0).u8(0).u64(3); // upper: null sheet, flag clear
    emptyGraph(bytes, true);
    bytes.u32(8).u64(0).u32(2).u32(exactType).u32(4).u8(1).u64(4);
    emptyGraph(bytes, true);
    bytes.u32(exactType).u32(4);
    return bytes.str();
}

TEST(LegacyPart, SheetProtrusionAndBeadingBecomeCurrentElements)
{
    const auto part = readPart(legacyThreeFeatures());
    ASSERT_TRUE(part && part->brep());
    ASSERT_EQ(part->elementCount(), 3);
    EXPECT_EQ(part->element(0).index(), 0u);
    EXPECT_EQ(part->element(1).index(), 1u);
    EXPECT_EQ(part->element(2).index(), 2u);

    const auto& sheet = part->sheet();
    EXPECT_EQ(sheet.brep, part->brep()) << "one body object";
    EXPECT_EQ(sheet.surfaceGraph.brep(), part->brep());
    EXPECT_EQ(sheet.lowerSurfaceGraph.brep(), part->brep());
    EXPECT_DOUBLE_EQ(sheet.thickness, 2.5);
    ASSERT_TRUE(sheet.surfaceRelations);
    ASSERT_EQ(sheet.surfaceRelations->size(), 2u);
    const auto& surface = sheet.surfaceRelations->at(FaceUseDescriptor(1));
    EXPECT_EQ(surface, sheet.surfaceRelations->at(FaceUseDescriptor(3))) << "one surface object";
    EXPECT_TRUE(surface->opposite.expired());

    const auto& protrusion = std::get<nkcad::Protrusion>(part->element(1));
    EXPECT_EQ(protrusion.vertex, 9u);
    EXPECT_EQ(protrusion.upperSurfaceGraphFlag, 1);
    EXPECT_EQ(protrusion.protrusionGraph_.numVertices(), 1u);

    const auto& beading = std::get<nkcad::Beading>(part->element(2));
    EXPECT_EQ(beading.upper.vertex, 3u);
    EXPECT_EQ(beading.upper.upperSurfaceGraphFlag, 0);
    EXPECT_EQ(beading.lower.vertex, 4u);
    EXPECT_EQ(beading.lower.upperSurfaceGraphFlag, 1);
}

TEST(LegacyPart, SheetOfVersionZeroDropsItsSurfaceLists)
{
    auto bytes = partHead(0);
    bytes.u64(1);
    bytes.u32(first | 1).text("nkcad::Sheet").u32(first | 4).u32(0).u32(0);
    bytes.u32(0).u64(0).u32(2);
    bytes.u64(2).u64(2).u32(1).u32(2).u64(1).u32(3); // two lists of face uses
    bytes.f64(1.25);
    emptyGraph(bytes, false);
    emptyGraph(bytes, true);

    const auto part = readPart(bytes.str());
    ASSERT_TRUE(part->isSheet());
    EXPECT_FALSE(part->sheet().surfaceRelations);
    EXPECT_DOUBLE_EQ(part->sheet().thickness, 1.25);
}

TEST(LegacyPart, ProtrusionMayNameItsSheetBeforeTheList)
{
    // The sheet's first occurrence is inside the protrusion; the list's sheet
    // element refers to it afterwards. Both are one object, converted once.
    auto bytes = partHead(0);
    bytes.u64(2);
    bytes.u32(first | 1).text("nkcad::Protrusion").u32(first | 4).u32(0).u32(0);
    bytes.u32(0).u64(0).u32(2);
    bytes.u32(exactType).u32(first | 5).u32(1);
    bytes.u32(0).u64(0).u32(2).u32(0).f64(3.0);
    emptyGraph(bytes, false);
    emptyGraph(bytes, true);
    bytes.u8(0).u64(1);
    emptyGraph(bytes, true);
    bytes.u32(first | 2).text("nkcad::Sheet").u32(5); // the list's second element: the same sheet

    const auto part = readPart(bytes.str());
    ASSERT_EQ(part->elementCount(), 2);
    EXPECT_EQ(part->element(0).index(), 1u);
    EXPECT_DOUBLE_EQ(std::get<nkcad::Sheet>(part->element(1)).thickness, 3.0);
}

TEST(LegacyPart, DamagedListsFail)
{
    struct Case {
        const char* name;
        std::function<void(ArchiveBytes&)> list;
        std::string message; // a prefix of the failure text
    };
    const auto plainFeature
        = [](ArchiveBytes& b) { b.u64(1).u32(exactType).u32(first | 4).u32(0).u32(0).u64(0).u32(0); };
    const Case cases[] = {
        { "null element", [](ArchiveBytes& b) { b.u64(1).u32(0); }, legacyText },
        { "plain feature", plainFeature, legacyText },
        { "one record twice",
            [](ArchiveBytes& b) {
                b.u64(2);
                legacySheet(b, 1.0);
                b.u32(1).u32(4);
            },
            legacyText },
        { "class name instead of the stored name",
            [](ArchiveBytes& b) { b.u64(1).u32(first | 1).text("nkcad::LegacySheet"); },
            "Trying to load an unregistered polymorphic type (nkcad::LegacySheet)" },
        { "beading where a sheet is declared",
            [](ArchiveBytes& b) {
                b.u64(1).u32(first | 1).text("nkcad::Protrusion").u32(first | 4).u32(0).u32(0).u32(0).u64(0).u32(0);
                b.u32(first | 2).text("nkcad::Beading").u32(first | 5).u32(0).u32(0).u64(0).u32(0);
                b.u32(0).u64(0).u32(0).u32(0).u8(0).u64(0).u32(0).u32(0).u32(0).u32(0).u64(0);
                b.u32(0).u64(0).u32(0).u32(0).u8(0).u64(0).u32(0).u32(0).u64(0);
                b.u32(0);
            },
            "Trying to load a registered polymorphic type with an unregistered polymorphic cast" },
        { "reference to the part's body", [](ArchiveBytes& b) { b.u64(1).u32(exactType).u32(2); }, legacyText },
        { "reference to no object", [](ArchiveBytes& b) { b.u64(1).u32(exactType).u32(9); },
            "Error while trying to deserialize a smart pointer. Could not find id 9" },
        { "type name longer than the input",
            [](ArchiveBytes& b) { b.u64(1).u32(first | 1).u64(std::uint64_t(1) << 60).text("nkcad::Sheet"); },
            "Failed to read" },
        { "count far beyond the input", [](ArchiveBytes& b) { b.u64(std::uint64_t(1) << 62).u32(0); },
            "Failed to read" },
        { "dropped face uses beyond the input",
            [](ArchiveBytes& b) {
                b.u64(1).u32(exactType).u32(first | 4).u32(0).u32(0).u64(std::uint64_t(1) << 61).u32(1);
            },
            "Failed to read" },
        { "surface lists of version 0 beyond the input",
            [](ArchiveBytes& b) {
                b.u64(1).u32(first | 1).text("nkcad::Sheet").u32(first | 4).u32(0).u32(0);
                b.u32(0).u64(0).u32(2).u64(std::uint64_t(1) << 60).u64(std::uint64_t(1) << 60);
            },
            "Failed to read" },
    };
    for (const auto& c : cases) {
        auto bytes = partHead(0);
        c.list(bytes);
        try {
            readPart(bytes.str());
            ADD_FAILURE() << c.name << ": read without failure";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        } catch (const cereal::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

TEST(LegacyPart, ConversionTakesEachRecordOnce)
{
    auto sheet = std::make_shared<nkcad::LegacySheet>();
    sheet->thickness = 4.0;
    auto protrusion = std::make_shared<nkcad::LegacyProtrusion>();
    protrusion->sheet = sheet;
    protrusion->vertex = 2;
    const auto elements = nkcad::convertLegacyFeatures({ sheet, protrusion });
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<nkcad::Sheet>(elements[0]).thickness, 4.0);
    EXPECT_EQ(std::get<nkcad::Protrusion>(elements[1]).upperSurfaceGraphFlag, 0);
    // A moved-from legacy sheet is released without fault through its base.
    std::shared_ptr<nkcad::LegacyFeature> base = sheet;
    sheet.reset();
    protrusion.reset();
    base.reset();

    auto twice = std::make_shared<nkcad::LegacySheet>();
    EXPECT_THROW(nkcad::convertLegacyFeatures({ twice, twice }), NKCerealException);
}

// A part of the current form holding one element of each kind.
std::shared_ptr<const nkcad::Part> partOfEveryElement()
{
    auto body = std::make_shared<const Brep>();
    nkcad::Sheet sheet(body);
    sheet.thickness = 1.5;
    sheet.surfaceRelations = std::make_shared<nkcad::SurfaceRelations>();
    auto surface = std::make_shared<nkcad::SheetSurfaceProperty>();
    surface->faceUses = { FaceUseDescriptor(4) };
    (*sheet.surfaceRelations)[FaceUseDescriptor(4)] = surface;
    nkcad::Protrusion protrusion { 3, {}, 1 };
    nkcad::Pocket pocket;
    pocket.rim = { nkgeo::d3::LoopUseDescriptor(5) };
    pocket.depth = 0.5;
    nkstd::vector<nkcad::PartElement> elements;
    elements.emplace_back(std::move(sheet));
    elements.emplace_back(protrusion);
    elements.emplace_back(nkcad::Beading { protrusion, nkcad::Protrusion { 4, {}, 0 } });
    elements.emplace_back(pocket);
    elements.emplace_back(nkcad::Countersinking { 6, {}, 1 });
    elements.emplace_back(nkcad::CircularTube(*body, { FaceUseDescriptor(1) }, {}, { FaceUseDescriptor(2) }));
    return std::make_shared<const nkcad::Part>(*body, std::move(elements));
}

TEST(StoredPart, CurrentFormRoundTripsAndSharesTheBody)
{
    const auto part = partOfEveryElement();
    const auto back = readPart(write(part));
    ASSERT_EQ(back->elementCount(), 6);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back->element(i).index(), i);
    }
    EXPECT_EQ(back->sheet().brep, back->brep());
    EXPECT_EQ(back->sheet().surfaceGraph.brep(), back->brep());
    EXPECT_DOUBLE_EQ(back->sheet().thickness, 1.5);
    EXPECT_EQ(back->sheet().surfaceRelations->at(FaceUseDescriptor(4))->faceUses.size(), 1u);
    EXPECT_EQ(std::get<nkcad::Beading>(back->element(2)).lower.vertex, 4u);
    EXPECT_EQ(std::get<nkcad::Pocket>(back->element(3)).rim.size(), 1u);
    EXPECT_EQ(std::get<nkcad::Countersinking>(back->element(4)).vertex, 6u);
    EXPECT_EQ(std::get<nkcad::CircularTube>(back->element(5)).brep(), back->brep());
    EXPECT_EQ(back->faceUses(), part->faceUses());
}

TEST(StoredPart, DamagedCurrentFormFailsAndKeepsThePart)
{
    struct Case {
        const char* name;
        std::function<void(ArchiveBytes&)> rest;
        std::string message;
    };
    const Case cases[] = {
        { "index past the last alternative", [](ArchiveBytes& b) { b.u64(1).i32(6); },
            "Invalid 'index' selector when deserializing std::variant" },
        { "negative index", [](ArchiveBytes& b) { b.u64(1).i32(-1); }, "Error traversing variant during load" },
        { "count far beyond the input", [](ArchiveBytes& b) { b.u64(std::uint64_t(1) << 62).i32(1); },
            "Failed to read" },
        { "tube list far beyond the input",
            [](ArchiveBytes& b) { b.u64(1).i32(5).u32(0).u32(2).u64(std::uint64_t(1) << 61).u32(1); },
            "Failed to read" },
        { "face graph block far beyond the input",
            [](ArchiveBytes& b) {
                b.u64(1).i32(1).u32(0).u64(0).u32(0).u32(0).u32(1).u32(0).u32(0).u64(std::uint64_t(1) << 61);
            },
            "Failed to read" },
    };
    for (const auto& c : cases) {
        ArchiveBytes bytes;
        bytes.u32(1).bytes(write(std::make_shared<const Brep>()).substr(1));
        c.rest(bytes);
        auto body = std::make_shared<const Brep>();
        nkstd::vector<nkcad::PartElement> elements;
        elements.emplace_back(nkcad::Protrusion { 8, {}, 1 });
        nkcad::Part part(*body, std::move(elements));
        std::istringstream in(bytes.str());
        cereal::PortableBinaryInputArchive archive(in);
        try {
            archive(part);
            ADD_FAILURE() << c.name << ": read without failure";
        } catch (const cereal::Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        }
        EXPECT_EQ(part.brep(), body) << c.name;
        ASSERT_EQ(part.elementCount(), 1) << c.name;
        EXPECT_EQ(std::get<nkcad::Protrusion>(part.element(0)).vertex, 8u) << c.name;
    }
}

TEST(StoredPart, NullBodyFailsAfterTheElements)
{
    for (const std::uint32_t version : { 0u, 1u }) {
        ArchiveBytes bytes;
        bytes.u32(first | 1).u32(version).u32(0); // no body
        if (version == 0) {
            bytes.u64(1).u32(0); // a null feature: would fail first if read first
        } else {
            bytes.u64(1).i32(7);
        }
        EXPECT_ANY_THROW(readPart(bytes.str())) << version;

        ArchiveBytes empty;
        empty.u32(first | 1).u32(version).u32(0).u64(0);
        try {
            readPart(empty.str());
            ADD_FAILURE() << "read without body";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(e.what(), "Brep invalid");
        }
        // The same without elements but with a body reads as an empty part.
        const auto part = readPart(partHead(version).u64(0).str());
        EXPECT_EQ(part->elementCount(), 0);
        EXPECT_TRUE(part->brep());
    }
}

TEST(StoredPart, LongChainOfOppositeSurfacesIsRefused)
{
    // Every surface's opposite is a new surface: reading would recurse once per link.
    ArchiveBytes bytes;
    for (std::uint32_t id = 1; id <= 10000; ++id) {
        bytes.u32(first | id).u64(0);
    }
    bytes.u32(0);
    try {
        read<std::shared_ptr<const nkcad::SheetSurfaceProperty>>(bytes.str());
        ADD_FAILURE() << "read without failure";
    } catch (const NKCerealException& e) {
        EXPECT_EQ(e.what(), "SheetSurfaceProperty chain too deep");
    }
    // Partners that point at each other read as before.
    ArchiveBytes pair;
    pair.u64(2).u32(first | 1).u64(1).u32(2).u32(first | 2).u64(0).u32(1).u32(2);
    const auto surfaces = read<std::vector<std::shared_ptr<const nkcad::SheetSurfaceProperty>>>(pair.str());
    ASSERT_EQ(surfaces.size(), 2u);
    const auto& surface = surfaces[0];
    EXPECT_EQ(surface->opposite.lock(), surfaces[1]);
    EXPECT_EQ(surface->opposite.lock()->opposite.lock(), surface);
}

// Seeded random damage of both forms: each copy is refused with a
// serialisation error or reads into a part that can be used and written again.
TEST(StoredPart, SeededDamageOfBothFormsIsRefusedOrReadsAUsablePart)
{
    const auto read = [](const std::string& bytes) {
        const auto part = readPart(bytes);
        if (part) {
            (void)part->faceUses();
            (void)write(part);
        }
    };
    const std::pair<const char*, std::string> forms[] = {
        { "version 0", legacyThreeFeatures() },
        { "current", write(partOfEveryElement()) },
    };
    unsigned seed = 11;
    for (const auto& [name, valid] : forms) {
        ASSERT_NO_THROW(read(valid)) << name;
        const std::string faults
            = kelo::testing::faultsOfDamagedReads<NKexception, cereal::Exception>(valid, seed++, read);
        EXPECT_TRUE(faults.empty()) << name << ":\n" << faults;
    }
}

} // namespace
