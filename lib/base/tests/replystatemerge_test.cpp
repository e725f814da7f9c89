/*
 * Checks how two maps of reply states are merged: indicators of both sides are united, and so are
 * the face lists stored with the same indicator. Each work step type has its own optional member,
 * which stays empty until it is emplaced. The helpers reach the bending member, the one whose face
 * lists are compared here.
 */
#include <kelo/base/cam/errormap.h>
#include <nkcore/nkexception.h>

#include <gtest/gtest.h>

namespace kelo::cam {
namespace {

using error::ReplyStateMap;

// Returns a reference to the optional itself, so that the tests can emplace into the map they
// pass.
auto& bendMap(ReplyStateMap& map)
{
    return map.member<WorkStepType::sheetBending>();
}

// The bending member must be present, as it is dereferenced unchecked, and it must have the
// undetectedFeatures indicator, since at() throws for an absent one.
std::vector<std::uint32_t> bendFaces(const ReplyStateMap& map)
{
    return map.member<WorkStepType::sheetBending>()
        ->at(bend::ReplyStateIndicator::undetectedFeatures)
        .unassignedFaceDescriptors;
}

TEST(ReplyStateMerge, UnitesIndicatorsAndFaceLists)
{
    EXPECT_TRUE(error::merge(ReplyStateMap {}, ReplyStateMap {}).empty());

    ReplyStateMap left;
    ReplyStateMap right;
    left.member<WorkStepType::sheetCutting>().emplace().set(laser::ReplyStateIndicator::undefinedError);
    right.member<WorkStepType::sheetCutting>().emplace().set(laser::ReplyStateIndicator::multipleOuterContours);
    bendMap(left).emplace().set(bend::ReplyStateIndicator::undetectedFeatures, { { 5, 2 } });
    bendMap(right).emplace().set(bend::ReplyStateIndicator::undetectedFeatures, { { 2, 9 } });
    right.member<WorkStepType::packaging>().emplace().set(packaging::ReplyStateIndicator::overweightParts);
    const auto merged = error::merge(left, right);
    const auto& laserMap = *merged.member<WorkStepType::sheetCutting>();
    EXPECT_TRUE(laserMap.has(laser::ReplyStateIndicator::undefinedError));
    EXPECT_TRUE(laserMap.has(laser::ReplyStateIndicator::multipleOuterContours));
    EXPECT_FALSE(laserMap.has(laser::ReplyStateIndicator::undetectedFeatures));
    // The lists 5, 2 and 2, 9 become 2, 5, 9: sorted, with the shared face 2 kept once.
    EXPECT_EQ(bendFaces(merged), (std::vector<std::uint32_t> { 2, 5, 9 }));
    EXPECT_TRUE(merged.member<WorkStepType::packaging>()->has(packaging::ReplyStateIndicator::overweightParts));
    // A member that neither side has stays empty in the result instead of becoming an empty map.
    EXPECT_FALSE(merged.member<WorkStepType::sheet>().has_value());
}

// A list present on one side only is taken over as it is, so 7, 3 isn't sorted, whichever side it
// is on. When both sides have one, the lists are united even if they are equal: 7, 3, 7 merged
// with itself gives 3, 7. Callers can therefore rely on sorted faces only where both sides had a
// list.
TEST(ReplyStateMerge, OneSidedListsKeepTheirOrderAndSelfMergeSorts)
{
    ReplyStateMap right;
    bendMap(right).emplace().set(bend::ReplyStateIndicator::undetectedFeatures, { { 7, 3 } });
    EXPECT_EQ(bendFaces(error::merge(ReplyStateMap {}, right)), (std::vector<std::uint32_t> { 7, 3 }));
    EXPECT_EQ(bendFaces(error::merge(right, ReplyStateMap {})), (std::vector<std::uint32_t> { 7, 3 }));
    ReplyStateMap twice;
    bendMap(twice).emplace().set(bend::ReplyStateIndicator::undetectedFeatures, { { 7, 3, 7 } });
    EXPECT_EQ(bendFaces(error::merge(twice, twice)), (std::vector<std::uint32_t> { 3, 7 }));
}

TEST(ReplyStateMerge, AbsentIndicatorIsOutOfRange)
{
    const error::Map<sheet::ReplyStateIndicator, sheet::ReplyStateContent> map;
    try {
        map.at(sheet::ReplyStateIndicator::nestingFailed);
        // Reached only if at() returns, so a lookup that silently gave a default would fail the
        // test.
        FAIL() << "no exception";
    } catch (const NKexception& e) {
        EXPECT_EQ(e.what(), "Out of range");
    }
}

} // namespace
} // namespace kelo::cam
