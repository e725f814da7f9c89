// Per-type work-step data in project-file archives: current bytes, older
// versions from hand-built archives, damaged input.
#include "storedtesting.h"

#include <kelo/base/cam/stored/workstepdatastored.h>
#include <kelo/testing/archivebytes.h>
#include <nkcore/nkexception.h>
#include <nkgeo/d2/stored/segment.h>

#include <gtest/gtest.h>

#include <string>

namespace kelo::cam {
namespace {

using testing::ArchiveBytes;
using testing::readArchive;
using testing::writeArchive;

// All records go into one archive, which matters because a type's version is written only before
// its first object there. Two sheets written by separate calls would each carry the version;
// written together, the second has none.
std::string writeAll(const std::vector<WorkStepData>& records)
{
    return writeArchive([&](auto& ar) {
        for (const auto& r : records) {
            saveWorkStepData(ar, r);
        }
    });
}

// The archive does not store how many records it holds, so the caller has to pass the number that
// was written. All of them are loaded through one archive, because a later record relies on the
// versions met with an earlier one.
std::vector<WorkStepData> readAll(const std::string& bytes, std::size_t count)
{
    std::vector<WorkStepData> result(count);
    readArchive(bytes, [&](auto& ar) {
        for (auto& r : result) {
            loadWorkStepData(ar, r);
        }
    });
    return result;
}

// Alternative 0 of the variant is the record without content, so a type's alternative is its
// enumerator value plus one. For example, sheet has the value 1 and is stored under index 2, and
// tube has the value 10 and is stored under index 11. The plain numbers in std::get and in the
// expected bytes below depend on this shift.
template <WorkStepType T> WorkStepData content(WorkStepDataContent<T> c)
{
    return WorkStepData(std::in_place_index<static_cast<std::size_t>(T) + 1>, std::move(c));
}

// An entity is written as the path's length and its numbers, then the index of the descriptor's
// alternative (1 for a face), then the face number. An empty path is valid and leaves just a zero
// length in front of the descriptor.
GeometryEntity face(std::vector<std::uint32_t> path, std::uint32_t f)
{
    return GeometryEntity { nkgeo::d3::AssemblyPath { std::move(path) }, nkgeo::d3::FaceDescriptor(f) };
}

TEST(WorkStepDataStored, CurrentBytesOfEveryKind)
{
    WorkStepDataContent<WorkStepType::tubeCutting> tubeCutting;
    tubeCutting.extrusionLength = 120;
    // The copy is taken before the profile is set, so the same length of 120 is tested both with
    // and without a profile.
    WorkStepDataContent<WorkStepType::tubeCutting> circular = tubeCutting;
    circular.profile = CircularShape { 20 };
    WorkStepDataContent<WorkStepType::packaging> packaging;
    packaging.containerCount = 3;
    packaging.containerWeights = { 1.5, 2.5 };
    WorkStepDataContent<WorkStepType::transform> transform;
    transform.commands.push_back(
        CommandContent<CommandType::setColor> { { face({ 1, 2 }, 7), face({}, 9) }, { 1, 0, 0.5 } });
    WorkStepDataContent<WorkStepType::tube> tube;
    nkgeo::CoordinateSystem3d moved;
    moved.origin = nkgeo::Vector3d(505, 0, 0);
    // The first nesting has two placements, to show that the second placement repeats no versions.
    // The second nesting has no placements and a multiplicity of 1.
    tube.tubeNestingResult = TubeNestingResult { 6000, { { { nkgeo::CoordinateSystem3d {}, moved }, 3 }, { {}, 1 } } };
    // The frame of a 3D coordinate system: identity matrix.
    const auto identity = [](ArchiveBytes& b) -> ArchiveBytes& {
        // The matrix takes nine doubles. The identity is symmetric, so these bytes would be the
        // same if rows and columns were swapped.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 3; ++row) {
                b.f64(row == column ? 1 : 0);
            }
        }
        return b;
    };
    // The result present, its version, the stock length, two nestings: the
    // nesting's version, the placements (the coordinate system's, vector's and
    // matrix's versions before the first), the multiplicity.
    ArchiveBytes tubeBytes;
    // The byte in front of an optional value marks its absence: 0 means that a value follows, 1
    // that none does. A tube without a result therefore ends after a single byte of 1.
    tubeBytes.i32(11).u32(0).u8(0).u32(0).f64(6000).u64(2);
    tubeBytes.u32(0).u64(2).u32(1).u32(0).f64(0).f64(0).f64(0).u32(0);
    // The identity completes the first placement. The second one starts directly with its origin
    // of 505, because all three types have already given their versions.
    identity(tubeBytes).f64(505).f64(0).f64(0);
    identity(tubeBytes).i32(3);
    // The second nesting has neither a version of its own nor placements: a zero count is followed
    // at once by the multiplicity.
    tubeBytes.u64(0).i32(1);

    struct Case {
        const char* name;
        std::vector<WorkStepData> records;
        ArchiveBytes expected;
    };
    // Each case gets its own archive, so versions start afresh in every one. In "sheet, twice" the
    // bytes are index 2, version 5 and 2.5, then index 2 and 3 with no version between them.
    // Contents without members write their index alone. In the colour command the colour's version
    // comes after both faces, right before the first colour value.
    const std::vector<Case> cases {
        { "nothing and the empty contents",
            { WorkStepData {}, content<WorkStepType::sheetCutting>({}), content<WorkStepType::userDefinedBase>({}) },
            ArchiveBytes().i32(0).i32(3).i32(8) },
        { "sheet, twice", { content<WorkStepType::sheet>({ 2.5 }), content<WorkStepType::sheet>({ 3 }) },
            ArchiveBytes().i32(2).u32(5).f64(2.5).i32(2).f64(3) },
        { "tube cutting without and with a profile", { content(tubeCutting), content(circular) },
            ArchiveBytes()
                .i32(5)
                .u32(0)
                .f64(120)
                .u8(1)
                .u32(0)
                .u64(0)
                .u64(0)
                .u64(0)
                .i32(5)
                .f64(120)
                .u8(0)
                .i32(1)
                .u32(0)
                .f64(20)
                .u64(0)
                .u64(0)
                .u64(0) },
        { "bend deductions", { content<WorkStepType::sheetBending>({ { { 1, 2 }, { 3, 4 } } }) },
            ArchiveBytes().i32(6).u32(2).u64(2).u32(1).f64(1).f64(2).f64(3).f64(4) },
        { "packaging", { content(packaging) }, ArchiveBytes().i32(9).u32(1).i32(3).u64(2).f64(1.5).f64(2.5) },
        { "transform without commands", { content<WorkStepType::transform>({}) },
            ArchiveBytes().i32(10).u32(0).u64(0) },
        { "one colour command on two faces", { content(transform) },
            ArchiveBytes()
                .i32(10)
                .u32(0)
                .u64(1)
                .i32(0)
                .u32(0)
                .u64(2)
                .u64(2)
                .u32(1)
                .u32(2)
                .i32(1)
                .u32(7)
                .u64(0)
                .i32(1)
                .u32(9)
                .u32(0)
                .f64(1)
                .f64(0)
                .f64(0.5) },
        { "tube without nesting", { content<WorkStepType::tube>({}) }, ArchiveBytes().i32(11).u32(0).u8(1) },
        { "tube with a nesting result", { content(tube) }, tubeBytes },
    };
    for (const auto& c : cases) {
        const auto bytes = writeAll(c.records);
        // The bytes are compared with hand-written ones before they are read back. A round trip
        // alone would still pass if writer and reader changed their layout together, although
        // existing archives could then no longer be read.
        EXPECT_EQ(bytes, c.expected.str()) << c.name;
        EXPECT_EQ(readAll(bytes, c.records.size()), c.records) << c.name;
    }
}

TEST(WorkStepDataStored, TubeNestingAndLayeredDrawingRoundTrip)
{
    WorkStepDataContent<WorkStepType::tube> tube;
    TubeNestingResult result;
    result.inputLength = 6000;
    nkgeo::CoordinateSystem3d moved;
    moved.origin = nkgeo::Vector3d(505, 0, 0);
    result.nestings.push_back({ { nkgeo::CoordinateSystem3d {}, moved }, 3 });
    tube.tubeNestingResult = result;

    WorkStepDataContent<WorkStepType::tubeCutting> cutting;
    cutting.profile = RectangularShape { 40, 20 };
    cutting.layered.layers = { { "black", 0 }, { "red", 8 } };
    const nkgeo::d2::Path edge { nkgeo::d2::Segment(nkgeo::Point2d(0, 0), nkgeo::Point2d(1, 0)) };
    // The paths name their layers in reverse order, 1 and then 0, so the per-layer lists differ
    // from the plain order of the paths.
    cutting.layered.layeredPaths = { { 1, edge }, { 0, edge } };
    cutting.layered.rebuildDescriptors();

    // Layered drawing: its version, the layers (each version, name, number), the
    // paths (layer, segments), the per-layer path lists.
    WorkStepDataContent<WorkStepType::tubeCutting> small;
    small.extrusionLength = 7;
    small.layered.layers = { { "red", 8 } };
    small.layered.layeredPaths = { { 0, edge } };
    // The descriptors are rebuilt once layers and paths are filled, since they are derived from
    // both. With one layer and one path the stored bytes end in one list with one entry, path 0.
    small.layered.rebuildDescriptors();
    // The segment's own bytes come from a separate archive, so its layout is not repeated here.
    // This fits because the segment is the first of its type in both archives and so carries the
    // same versions in each.
    const auto segment = writeArchive([&](auto& ar) { ar(edge.front()); });
    EXPECT_EQ(writeAll({ content(small) }),
        ArchiveBytes()
            .i32(5)
            .u32(0)
            .f64(7)
            .u8(1)
            .u32(0)
            .u64(1)
            .u32(0)
            .text("red")
            .i32(8)
            .u64(1)
            .u32(0)
            .u64(1)
            .body(segment)
            .u64(1)
            .u64(1)
            .u32(0)
            .str());

    // The cutting content is stored twice, so the second copy has to be read without any versions
    // in front of its layers, paths and segments.
    const std::vector<WorkStepData> records { content(tube), content(cutting), content(cutting) };
    const auto bytes = writeAll(records);
    const auto back = readAll(bytes, records.size());
    EXPECT_EQ(back, records);
    const auto& nestings = std::get<11>(back[0]).tubeNestingResult->nestings;
    ASSERT_EQ(nestings.size(), 1u);
    EXPECT_EQ(nestings[0].transformations[1].origin.x(), 505);
    EXPECT_EQ(nestings[0].multiplicity, 3);
}

TEST(WorkStepDataStored, OlderContentsKeepTheirCurrentMembers)
{
    // Legacy nesting information: version, one box (box and point versions), nestor configuration.
    const auto legacyNesting = [](ArchiveBytes& b, bool first) -> ArchiveBytes& {
        if (first) {
            b.u32(0);
        }
        // The count stands before the versions of box and point, because these belong to the first
        // element of the list and not to the list itself.
        b.u64(1);
        if (first) {
            b.u32(0).u32(0);
        }
        b.f64(0).f64(0).f64(10).f64(10);
        if (first) {
            b.u32(0);
        }
        return b.u64(4);
    };
    struct Case {
        std::uint32_t version;
        ArchiveBytes bytes;
    };
    std::vector<Case> cases;
    // Version 0 has a list of two 32-bit numbers before the thickness and no nesting information
    // after it.
    cases.push_back({ 0, ArchiveBytes().i32(2).u32(0).u64(2).i32(1).i32(2).f64(1.5) });
    // Versions 1 and 3 share one layout: a list, the thickness, then the nesting information.
    for (std::uint32_t v : { 1u, 3u }) {
        ArchiveBytes b;
        b.i32(2).u32(v).u64(1).i32(1).f64(1.5);
        cases.push_back({ v, legacyNesting(b, true) });
    }
    {
        ArchiveBytes b;
        // Version 2 has a further list of three 64-bit numbers between the thickness and the
        // nesting information.
        b.i32(2).u32(2).u64(0).f64(1.5).u64(3).u64(1).u64(2).u64(3);
        cases.push_back({ 2, legacyNesting(b, true) });
    }
    {
        ArchiveBytes b;
        // In version 4 the thickness comes after all the lists, so it reads as 1.5 only if each of
        // them was consumed at its exact length.
        b.i32(2).u32(4).u64(1).i32(7).u64(2).u64(1).u64(5).u64(0).f64(1.5);
        cases.push_back({ 4, legacyNesting(b, true) });
    }
    for (const auto& c : cases) {
        const auto back = readAll(c.bytes.str(), 1);
        // The index is asserted first because std::get throws when the variant holds another
        // alternative.
        ASSERT_EQ(back[0].index(), 2u) << c.version;
        EXPECT_EQ(std::get<2>(back[0]).sheetThickness, 1.5) << c.version;
    }

    // Two sheets of version 1: the second carries no versions at all.
    ArchiveBytes twice;
    twice.i32(2).u32(1).u64(0).f64(1);
    legacyNesting(twice, true).i32(2).u64(0).f64(2);
    legacyNesting(twice, false);
    const auto both = readAll(twice.str(), 2);
    // The reader has to keep version 1 from the first sheet. If it looked for a version again, it
    // would take four bytes of the second sheet's list count for it, and everything after would be
    // shifted.
    EXPECT_EQ(std::get<2>(both[1]).sheetThickness, 2);

    // Bend deductions of version 0: keyed by edge, taken in edge order, keys dropped.
    const auto bending = readAll(ArchiveBytes()
                                     .i32(6)
                                     .u32(0)
                                     .u64(2)
                                     .u32(1)
                                     .u32(0)
                                     .u64(5)
                                     .u64(3)
                                     .u32(1)
                                     .f64(2)
                                     .f64(20)
                                     .u64(0)
                                     .u64(1)
                                     .f64(1)
                                     .f64(10)
                                     .str(),
        1);
    // The archive holds edge (5, 3) first and edge (0, 1) second. Edge order puts (0, 1) in front,
    // so its deduction { 1, 10 } comes before { 2, 20 }.
    EXPECT_EQ(std::get<6>(bending[0]).bendDeductions, (std::vector<BendDeduction> { { 1, 10 }, { 2, 20 } }));

    // Version 0 of packaging ends after the container count, so the weights stay empty.
    const auto packaging = readAll(ArchiveBytes().i32(9).u32(0).i32(4).str(), 1);
    EXPECT_EQ(std::get<9>(packaging[0]).containerCount, 4);
    EXPECT_TRUE(std::get<9>(packaging[0]).containerWeights.empty());
}

// A content of a version newer than the program's is refused before any of
// its members is read: read as the newest, the rest of the file would be out
// of step.
TEST(WorkStepDataStored, NewerContentsAreRefused)
{
    // The newest version of each content is repeated here by hand. Raising a content's version
    // means changing its row as well as the expected bytes in the tests above.
    const struct {
        std::int32_t index;
        const char* type;
        std::uint32_t newest;
    } cases[] = {
        { 2, "sheet", 5 },
        { 5, "tubeCutting", 0 },
        { 6, "sheetBending", 2 },
        { 9, "packaging", 1 },
        { 10, "transform", 0 },
        { 11, "tube", 0 },
    };
    for (const auto& c : cases) {
        // The version is one above the newest, for example 6 for a sheet. The zeros behind it
        // leave bytes to read, so the error comes from the version and not from the end of the
        // input.
        const auto bytes = ArchiveBytes().i32(c.index).u32(c.newest + 1).u64(0).u64(0).u64(0).str();
        const std::string expected = "unsupported version " + std::to_string(c.newest + 1)
            + " of kelo::cam::storedcontent::StoredContent<kelo::cam::WorkStepType::" + c.type
            + "> (this program reads up to version " + std::to_string(c.newest) + ")";
        try {
            readAll(bytes, 1);
            // Reaching this line means that the newer version was accepted. The failure is not
            // fatal, so the remaining types are still checked.
            ADD_FAILURE() << c.type << " read";
        } catch (const NKCerealException& e) {
            EXPECT_EQ(std::string(e.what()), expected) << c.type;
        }
    }
}

TEST(WorkStepDataStored, BadIndicesAndDamagedInputFailCleanly)
{
    const auto message = [](const std::string& bytes) -> std::string {
        try {
            readAll(bytes, 1);
        } catch (const cereal::Exception& e) {
            return e.what();
        }
        return "";
    };
    // cereal tests an index against the upper bound only, so one that is too large and one that is
    // negative fail at different places with different texts. The record's indices run from 0 to
    // 11, which makes 12 the first one that is too large.
    const std::string invalid = "Invalid 'index' selector when deserializing std::variant";
    const std::string negative = "Error traversing variant during load";
    EXPECT_EQ(message(ArchiveBytes().i32(12).str()), invalid);
    EXPECT_EQ(message(ArchiveBytes().i32(-1).str()), negative);
    // The index is also checked inside a record. Here it is the profile's, and in the next two
    // lines a command's and a face descriptor's, the last one after an empty path.
    EXPECT_EQ(message(ArchiveBytes().i32(5).u32(0).f64(1).u8(0).i32(2).str()), invalid);
    EXPECT_EQ(message(ArchiveBytes().i32(10).u32(0).u64(1).i32(1).str()), invalid);
    EXPECT_EQ(message(ArchiveBytes().i32(10).u32(0).u64(1).i32(0).u32(0).u64(1).u64(0).i32(-2).str()), negative);

    // A count far beyond the data ends at the end of the input.
    EXPECT_THROW(readAll(ArchiveBytes().i32(9).u32(1).i32(1).u64(std::uint64_t(1) << 61).str(), 1), cereal::Exception);

    WorkStepDataContent<WorkStepType::transform> transform;
    transform.commands.push_back(CommandContent<CommandType::setColor> { { face({ 1 }, 2) }, { 0, 1, 0 } });
    WorkStepDataContent<WorkStepType::tubeCutting> cutting;
    cutting.profile = CircularShape { 5 };
    cutting.layered.layers = { { "red", 8 } };
    cutting.layered.layeredPaths = { { 0, { nkgeo::d2::Segment(nkgeo::Point2d(0, 0), nkgeo::Point2d(1, 1)) } } };
    cutting.layered.rebuildDescriptors();
    const std::vector<WorkStepData> records { content(transform), content(cutting),
        content<WorkStepType::sheetBending>({ { { 1, 2 } } }),
        content<WorkStepType::tube>({ TubeNestingResult { 1, { { { {} }, 1 } } } }) };
    const auto bytes = writeAll(records);
    // The loop must load exactly as many records as were written. One variable takes them all, so
    // each load has to replace an alternative of another type left by the previous one, going
    // through the indices 10, 5, 6 and 11.
    testing::readDamaged(bytes, [&](auto& ar) {
        WorkStepData data;
        for (std::size_t i = 0; i < records.size(); ++i) {
            loadWorkStepData(ar, data);
        }
    });
}

} // namespace
} // namespace kelo::cam
