// Names in STEP files: UTF-8 as written, other bytes one character each.

#include <kelo/testing/fixtures.h>
#include <nkgeo/kit/step.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string rootName(const std::string& text)
{
    const auto model = nkgeo::kit::readStepText(text);
    EXPECT_TRUE(model);
    return model && !model->roots.empty() ? model->roots.front().name : std::string();
}

TEST(StepNames, NamesInALocalCodePageAreReadByteByByte)
{
    const std::string original = kelo::testing::readFixture("generated/L90.step");
    if (original.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    const std::string product = "PRODUCT('L90 1','L90 1'";
    ASSERT_NE(original.find(product), std::string::npos);
    struct Case {
        std::string written;
        std::string read;
    };
    // A name ending in a lead byte once made the reader decode past its end.
    const Case cases[] = {
        { "Teil\xE4", "Teil\xC3\xA4" },
        { "\xC4hre \xFC", "\xC3\x84hre \xC3\xBC" },
        { "Teil\xC3\xA4", "Teil\xC3\xA4" },
    };
    for (const auto& c : cases) {
        std::string text = original;
        text.replace(text.find(product), product.size(), "PRODUCT('" + c.written + "','" + c.written + "'");
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(rootName(text), c.read) << c.read;
        }
    }
}

} // namespace
