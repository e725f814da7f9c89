// Work-step-specific data read from damaged bytes.
#include "archivebuilder.h"
#include "storedtesting.h"

#include <kelo/base/documentgraph/stored/workstepspecificstored.h>

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(WorkStepSpecificDamaged, AnyNonZeroAbsenceByteOfACameraOrientationReadsAsAbsent)
{
    for (const std::uint8_t flag : { 0x01, 0x81, 0xFF }) {
        const auto bytes
            = testing::ArchiveBuilder().i32(4).u32(0).u32(0).u64(1).u32(2).u64(0).u8(flag).text("c").bytes();
        WorkStepSpecificData data;
        testing::readArchive(bytes, [&](auto& ar) { loadWorkStepSpecificData(ar, data); });
        const auto& steps = std::get<4>(data).joining.joiningSteps;
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_FALSE(steps[0].cameraOrientation) << int(flag);
        EXPECT_EQ(steps[0].comment, "c");
    }
}

} // namespace
} // namespace kelo
