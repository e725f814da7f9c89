// Work-step-specific data read from damaged bytes and from the older layouts
// of its records.
#include "storedtesting.h"

#include <kelo/base/documentgraph/stored/workstepspecificstored.h>
#include <kelo/testing/archivebytes.h>
#include <nkcore/nkexception.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(WorkStepSpecificDamaged, AnyNonZeroAbsenceByteOfACameraOrientationReadsAsAbsent)
{
    for (const std::uint8_t flag : { 0x01, 0x81, 0xFF }) {
        const auto bytes = testing::ArchiveBytes().i32(4).u32(0).u32(0).u64(1).u32(2).u64(0).u8(flag).text("c").str();
        WorkStepSpecificData data;
        testing::readArchive(bytes, [&](auto& ar) { loadWorkStepSpecificData(ar, data); });
        const auto& steps = std::get<4>(data).joining.joiningSteps;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_FALSE(steps[0].cameraOrientation) << int(flag);
        EXPECT_EQ(steps[0].comment, "c");
    }
}

WorkStepSpecificData readOne(const std::string& bytes)
{
    WorkStepSpecificData data;
    testing::readArchive(bytes, [&](auto& ar) { loadWorkStepSpecificData(ar, data); });
    return data;
}

// The joining alternative with its content and joining versions, then `steps` steps.
testing::ArchiveBytes joiningOf(std::uint64_t steps)
{
    testing::ArchiveBytes b;
    b.i32(4).u32(0).u32(0).u64(steps);
    return b;
}

// A camera orientation: centre, direction and up. Before the first one of
// the archive stand its class version and those of the point and the vector,
// each before the first value of its type.
testing::ArchiveBytes& orientation(testing::ArchiveBytes& b, bool first)
{
    if (first) {
        b.u32(0).u32(0);
    }
    b.f64(1).f64(2).f64(3);
    if (first) {
        b.u32(0);
    }
    return b.f64(0).f64(0).f64(2).f64(0).f64(3).f64(0);
}

// Steps of versions 0 and 1 stored an orientation in every step (dropped on
// reading); version 0 had no comment. The version read with the first step
// holds for the second.
TEST(WorkStepSpecificDamaged, OlderJoiningStepsDropTheirOrientations)
{
    auto v1 = joiningOf(2);
    v1.u32(1).u64(0);
    orientation(v1, true).text("first").u64(0);
    orientation(v1, false).text("second");
    const auto one = std::get<4>(readOne(v1.str())).joining.joiningSteps;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_FALSE(one[0].cameraOrientation);
    EXPECT_FALSE(one[1].cameraOrientation);
    EXPECT_EQ(one[0].comment, "first");
    EXPECT_EQ(one[1].comment, "second");

    auto v0 = joiningOf(2);
    v0.u32(0).u64(0);
    orientation(v0, true).u64(0);
    orientation(v0, false);
    const auto zero = std::get<4>(readOne(v0.str())).joining.joiningSteps;
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_FALSE(zero[0].cameraOrientation);
    EXPECT_TRUE(zero[0].comment.isEmpty());
    EXPECT_TRUE(zero[1].comment.isEmpty());
}

// The current layout: the absence byte, then the orientation record, whose
// side vector is not stored but recomputed, unnormalised.
TEST(WorkStepSpecificDamaged, CurrentJoiningStepsKeepTheirOrientations)
{
    auto b = joiningOf(3);
    b.u32(2).u64(0).u8(0);
    orientation(b, true).text("first").u64(0).u8(1).text("none").u64(0).u8(0);
    orientation(b, false).text("third");
    const auto steps = std::get<4>(readOne(b.str())).joining.joiningSteps;
    ASSERT_EQ(steps.size(), 3u);
    const auto expected = nkgeo::d3::CameraOrientation<double>::make({ 1, 2, 3 }, { 0, 0, 2 }, { 0, 3, 0 });
    ASSERT_TRUE(steps[0].cameraOrientation);
    EXPECT_EQ(*steps[0].cameraOrientation, expected);
    EXPECT_EQ(steps[0].cameraOrientation->side, (nkgeo::Vector3d(-6, 0, 0)));
    EXPECT_FALSE(steps[1].cameraOrientation);
    EXPECT_EQ(steps[2].cameraOrientation, expected) << "no second class version";
    EXPECT_EQ(steps[2].comment, "third");

    // Written back, the steps give the same bytes.
    WorkStepSpecificData data = WorkStepSpecificContent<cam::WorkStepType::joining> {};
    std::get<4>(data).joining.joiningSteps = steps;
    EXPECT_EQ(testing::writeArchive([&](auto& ar) { saveWorkStepSpecificData(ar, data); }), b.str());
}

// Records of a newer layout are refused before their bytes are taken for the
// current one.
TEST(WorkStepSpecificDamaged, NewerJoiningStepsAndDieChoicesAreRefused)
{
    const auto message = [](const std::string& bytes) -> std::string {
        try {
            readOne(bytes);
        } catch (const NKCerealException& e) {
            return e.what();
        }
        return "read";
    };
    auto step = joiningOf(1);
    step.u32(3).u64(0).u8(1).text("c");
    EXPECT_EQ(message(step.str()),
        "unsupported version 3 of kelo::storedwssd::StoredJoiningStep (this program reads up to version 2)");
    // index, content v0, one entry of v0, its descriptor, then a die choice of version 3
    const auto choice = testing::ArchiveBytes().i32(6).u32(0).u64(1).u32(0).i32(10).u32(3).u32(1).str();
    EXPECT_EQ(message(choice),
        "unsupported version 3 of kelo::storedwssd::StoredBendDieChoice (this program reads up to version 2)");
    const auto deduction = testing::ArchiveBytes().i32(6).u32(0).u64(1).u32(0).i32(10).u32(2).u32(2).str();
    EXPECT_EQ(message(deduction),
        "unsupported version 2 of kelo::cam::stored::StoredBendDeduction (this program reads up to version 1)");
}

} // namespace
} // namespace kelo
