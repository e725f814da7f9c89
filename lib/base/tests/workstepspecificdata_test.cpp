#include <kelo/base/documentgraph/workstepspecificdata.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

using cam::WorkStepType;
using State = GraphNodeProcessingState;

WorkStepSpecificData sheet(std::vector<QString> ids)
{
    WorkStepSpecificContent<WorkStepType::sheet> c;
    c.sheetFilter.ids = std::move(ids);
    return c;
}

WorkStepSpecificData bending(DieChoiceMap map)
{
    return WorkStepSpecificContent<WorkStepType::sheetBending> { std::move(map) };
}

DieChoiceMapEntry entry(std::int32_t bend, double thickness, double sharp)
{
    DieChoiceMapEntry e;
    e.bendDescriptor = bend;
    e.bendDieChoice.roundDeduction = 1.5;
    e.bendDieChoice.upperDieGroupId = "U";
    e.bendDieChoice.thickness = thickness;
    e.bendDieChoice.sharpDeduction = sharp;
    return e;
}

TEST(GraphNodeProcessingStateRule, SheetFilterAndDieChoices)
{
    EXPECT_EQ(graphNodeProcessingState({}, sheet({ "A" })), State::Finished);
    EXPECT_EQ(graphNodeProcessingState(sheet({ "A", "B" }), sheet({ "B", "A" })), State::UpdateWorkStep);
    EXPECT_EQ(graphNodeProcessingState(sheet({ "A" }), sheet({ "A" })), State::Finished);
    EXPECT_EQ(graphNodeProcessingState(sheet({}), sheet({})), State::Finished);
    EXPECT_EQ(graphNodeProcessingState(bending({ entry(0, 2, 1) }), bending({ entry(0, 2, 9) })), State::Finished);
    EXPECT_EQ(
        graphNodeProcessingState(bending({ entry(0, 2, 1) }), bending({ entry(0, 3, 1) })), State::UpdateWorkStep);
    EXPECT_EQ(graphNodeProcessingState(bending({ entry(0, 2, 1) }), bending({ entry(0, 2, 1), entry(1, 2, 1) })),
        State::UpdateWorkStep);
    EXPECT_THROW(graphNodeProcessingState(sheet({ "A" }), bending({})), std::bad_variant_access);
}

TEST(GraphNodeProcessingStateRule, TypesWithoutARuleLogOnceJoiningSilently)
{
    kelo::testing::LogCapture capture;
    WorkStepSpecificContent<WorkStepType::joining> joining;
    joining.joining.joiningSteps.push_back({ {}, std::nullopt, "x" });
    EXPECT_EQ(graphNodeProcessingState(joining, WorkStepSpecificContent<WorkStepType::joining> {}), State::Finished);
    EXPECT_TRUE(capture.lines().empty());
    const auto packaging = emptyWorkStepSpecificData(9);
    EXPECT_EQ(graphNodeProcessingState(packaging, packaging), State::Finished);
    EXPECT_EQ(capture.messages(spdlog::level::err),
        (std::vector<std::string> { "Missing implementation for graphNodeProcessingState" }));
}

TEST(LegacyWorkStepSpecificData, Conversion)
{
    std::vector<BendDieChoice> choices(3);
    choices[2].thickness = 4;
    const auto converted
        = convertLegacyWorkStepSpecificData(LegacyWorkStepSpecificData(std::in_place_index<6>, choices));
    const auto& map = std::get<6>(converted).dieChoiceMap;
    ASSERT_EQ(map.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(map[static_cast<std::size_t>(i)].bendDescriptor, i);
    }
    EXPECT_EQ(map[2].bendDieChoice.thickness, 4);
    EXPECT_EQ(convertLegacyWorkStepSpecificData(LegacyWorkStepSpecificData(std::in_place_index<9>)).index(), 9u);
    const auto sheetRecord = convertLegacyWorkStepSpecificData(
        LegacyWorkStepSpecificData(std::in_place_index<2>, LegacyWorkStepSpecificContent { { "b", "a" } }));
    EXPECT_EQ(std::get<2>(sheetRecord).sheetFilter.ids, (std::vector<QString> { "b", "a" }));
    for (const std::size_t i : { 0u, 1u, 3u, 5u, 7u, 8u, 9u, 10u, 11u }) {
        EXPECT_EQ(emptyWorkStepSpecificData(i).index(), i);
    }
}

} // namespace
} // namespace kelo
