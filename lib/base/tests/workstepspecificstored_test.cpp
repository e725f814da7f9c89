#include <kelo/base/documentgraph/stored/qtbinary.h>
#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <kelo/testing/archivebytes.h>
#include <nkgeo/d3/assemblystored.h>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace kelo {
namespace {

using cam::WorkStepType;

std::string writeAll(const std::vector<WorkStepSpecificData>& records)
{
    std::ostringstream out;
    {
        cereal::PortableBinaryOutputArchive archive(out);
        for (const auto& r : records) {
            saveWorkStepSpecificData(archive, r);
        }
    }
    return out.str();
}

std::vector<WorkStepSpecificData> readAll(const std::string& bytes, std::size_t count)
{
    std::istringstream in(bytes);
    cereal::PortableBinaryInputArchive archive(in);
    std::vector<WorkStepSpecificData> result(count);
    for (auto& r : result) {
        loadWorkStepSpecificData(archive, r);
    }
    return result;
}

using testing::ArchiveBytes;

WorkStepSpecificData sheetFilter(std::vector<QString> ids)
{
    WorkStepSpecificContent<WorkStepType::sheet> c;
    c.sheetFilter.ids = std::move(ids);
    return c;
}

TEST(WorkStepSpecificStored, BytesOfEmptySheetAndRepeatedContents)
{
    EXPECT_EQ(writeAll({ WorkStepSpecificData {} }), ArchiveBytes().i32(0).str());
    const auto packaging = emptyWorkStepSpecificData(9);
    EXPECT_EQ(writeAll({ packaging, packaging, emptyWorkStepSpecificData(1) }),
        ArchiveBytes().i32(9).u32(0).i32(9).i32(1).u32(0).str());
    const auto bytes = writeAll({ sheetFilter({ "A", "B" }) });
    EXPECT_EQ(bytes, ArchiveBytes().i32(2).u32(0).u32(0).u64(2).text("A").text("B").str());
    EXPECT_EQ(std::get<2>(readAll(bytes, 1)[0]).sheetFilter.ids, (std::vector<QString> { "A", "B" }));
}

TEST(WorkStepSpecificStored, DieChoicesAndJoiningsRoundTrip)
{
    WorkStepSpecificContent<WorkStepType::sheetBending> bending;
    for (int i = 0; i < 2; ++i) {
        DieChoiceMapEntry e;
        e.bendDescriptor = 10 + i;
        e.bendDieChoice.roundDeduction = 1.25;
        e.bendDieChoice.innerRadius = 2;
        e.bendDieChoice.upperDieGroupId = "U";
        e.bendDieChoice.lowerDieGroupId = "L";
        e.bendDieChoice.thickness = 3;
        e.bendDieChoice.type = BendDieChoiceType::neutralAxis;
        e.bendDieChoice.sharpDeduction = 0.5;
        bending.dieChoiceMap.push_back(e);
    }
    const auto bytes = writeAll({ bending });
    // index, content v0, count, entry v0, descriptor, die choice v2, deduction v1, ...
    const auto expected = ArchiveBytes()
                              .i32(6)
                              .u32(0)
                              .u64(2)
                              .u32(0)
                              .i32(10)
                              .u32(2)
                              .u32(1)
                              .f64(1.25)
                              .f64(2)
                              .text("U")
                              .text("L")
                              .f64(3)
                              .i32(1)
                              .f64(0.5)
                              .i32(11)
                              .f64(1.25)
                              .f64(2)
                              .text("U")
                              .text("L")
                              .f64(3)
                              .i32(1)
                              .f64(0.5)
                              .str();
    EXPECT_EQ(bytes, expected);
    const auto back = std::get<6>(readAll(bytes, 1)[0]).dieChoiceMap;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back, bending.dieChoiceMap);
    EXPECT_EQ(back[1].bendDieChoice.sharpDeduction, 0.5);

    auto part = nkgeo::d3::Assembly::create();
    part->name = "p";
    WorkStepSpecificContent<WorkStepType::joining> joining;
    const auto view = nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, 2 }, { 0, 3, 0 });
    joining.joining.joiningSteps.push_back({ { part, part }, view, "first" });
    joining.joining.joiningSteps.push_back({ {}, std::nullopt, "second" });
    const auto joined = std::get<4>(readAll(writeAll({ joining }), 1)[0]).joining.joiningSteps;
    ASSERT_EQ(joined.size(), 2u);
    ASSERT_EQ(joined[0].entries.size(), 2u);
    EXPECT_EQ(joined[0].entries[0], joined[0].entries[1]) << "one stored object";
    EXPECT_EQ(joined[0].entries[0]->name, "p");
    EXPECT_EQ(joined[0].cameraOrientation, view);
    EXPECT_EQ(joined[1].comment, "second");
    EXPECT_FALSE(joined[1].cameraOrientation);
}

// A joining, field by field: the alternative index, the content's and the
// joining's class versions, the step count; per step the step's class
// version (first step only), its entries, the absence byte of its
// orientation with the orientation (centre, direction, up, each type's class
// version before its first value), the comment. An entry is its class
// version (first entry only) and the assembly through the shared-pointer
// tracking: in full the first time, then its id.
TEST(WorkStepSpecificStored, JoiningBytes)
{
    auto part = nkgeo::d3::Assembly::create();
    part->name = "p";
    const std::shared_ptr<const nkgeo::d3::Assembly> shared = part;
    WorkStepSpecificContent<WorkStepType::joining> joining;
    const auto view = nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, 2 }, { 0, 3, 0 });
    joining.joining.joiningSteps.push_back({ {}, view, "first" });
    joining.joining.joiningSteps.push_back({ { part, part }, std::nullopt, "second" });

    // The assembly's record as it stands after an orientation: the vector's
    // class version is then written already.
    std::ostringstream alone;
    {
        cereal::PortableBinaryOutputArchive archive(alone);
        archive(view, shared);
    }
    const auto orientationSize = 4 + 4 + 24 + 4 + 24 + 24;
    ArchiveBytes expected;
    expected.i32(4).u32(0).u32(0).u64(2);
    expected.u32(2).u64(0).u8(0).u32(0).u32(0).f64(1).f64(2).f64(3).u32(0);
    expected.f64(0).f64(0).f64(2).f64(0).f64(3).f64(0).text("first");
    expected.u64(2).u32(0).body(alone.str().erase(1, orientationSize)).u32(1).u8(1).text("second");
    EXPECT_EQ(writeAll({ joining }), expected.str());
}

TEST(WorkStepSpecificStored, OlderFormsAndBadIndexes)
{
    // Die choices of class version 1 carry no sharp deduction.
    const auto v1 = ArchiveBytes()
                        .i32(6)
                        .u32(0)
                        .u64(1)
                        .u32(0)
                        .i32(4)
                        .u32(1)
                        .u32(0)
                        .f64(1)
                        .f64(2)
                        .text("U")
                        .text("L")
                        .f64(3)
                        .i32(0)
                        .str();
    const auto read = std::get<6>(readAll(v1, 1)[0]).dieChoiceMap;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].bendDescriptor, 4);
    EXPECT_EQ(read[0].bendDieChoice.sharpDeduction, 0);

    const auto legacy = ArchiveBytes()
                            .i32(6)
                            .u64(3)
                            .u32(2)
                            .u32(1)
                            .f64(1)
                            .f64(2)
                            .text("U")
                            .text("L")
                            .f64(3)
                            .i32(0)
                            .f64(9)
                            .f64(1)
                            .f64(2)
                            .text("U")
                            .text("L")
                            .f64(4)
                            .i32(0)
                            .f64(9)
                            .f64(1)
                            .f64(2)
                            .text("U")
                            .text("L")
                            .f64(5)
                            .i32(1)
                            .f64(9)
                            .i32(9)
                            .i32(2)
                            .u32(0)
                            .u32(0)
                            .u64(1)
                            .text("S")
                            .str();
    std::istringstream in(legacy);
    cereal::PortableBinaryInputArchive archive(in);
    const auto bending = convertLegacyWorkStepSpecificData(loadLegacyWorkStepSpecificData(archive));
    const auto& map = std::get<6>(bending).dieChoiceMap;
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[2].bendDescriptor, 2);
    EXPECT_EQ(map[2].bendDieChoice.thickness, 5);
    EXPECT_EQ(convertLegacyWorkStepSpecificData(loadLegacyWorkStepSpecificData(archive)).index(), 9u);
    EXPECT_EQ(std::get<2>(convertLegacyWorkStepSpecificData(loadLegacyWorkStepSpecificData(archive))).sheetFilter.ids,
        (std::vector<QString> { "S" }));

    for (const auto& [index, message] : { std::pair { 12, "Invalid 'index' selector when deserializing std::variant" },
             std::pair { -1, "Error traversing variant during load" } }) {
        const auto bytes = ArchiveBytes().i32(index).str();
        for (const bool older : { false, true }) {
            std::istringstream s(bytes);
            cereal::PortableBinaryInputArchive a(s);
            try {
                WorkStepSpecificData d;
                older ? (void)loadLegacyWorkStepSpecificData(a) : loadWorkStepSpecificData(a, d);
                ADD_FAILURE() << index;
            } catch (const cereal::Exception& e) {
                EXPECT_STREQ(e.what(), message);
            }
        }
    }
    // A list count far beyond the data fails without reserving for it.
    const auto huge = ArchiveBytes().i32(2).u32(0).u32(0).u64(std::uint64_t { 1 } << 60).str();
    EXPECT_THROW(readAll(huge, 1), cereal::Exception);
}

} // namespace
} // namespace kelo
