/*
 * Checks how a single DXF value is appended as text: reals are rounded to eight decimals and lose
 * trailing zeros but keep at least one digit after the point, while integers and strings come out
 * unchanged, outer blanks and UTF-8 bytes included.
 */
#include <nkgeo/d2/dxf/valueoutput.h>

#include <gtest/gtest.h>

#include <limits>

using namespace nkgeo::d2::dxf;

namespace {

std::string text(const Value& v)
{
    std::string out;
    valueOutputRule(out, v);
    return out;
}

TEST(DxfValueOutput, RealsInFixedNotationWithEightDigitsAtMost)
{
    // Rounding comes before trimming: 0.999999996 becomes 1.00000000 and then 1.0. A value that
    // rounds to zero also loses its sign, so -0.0000000001 gives 0.0.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0.0" },
        { 30, "30.0" },
        { 0.375, "0.375" },
        { -0.125, "-0.125" },
        { 1.0 / 3.0, "0.33333333" },
        { 2.0 / 3.0, "0.66666667" },
        { 1.05, "1.05" },
        { 0.999999996, "1.0" },
        { -0.0000000001, "0.0" },
        { -0.0, "0.0" },
        { 123456.000000004, "123456.0" },
        { 1e20, "100000000000000000000.0" },
        { 1e-9, "0.0" },
        { 2.000000004, "2.0" },
        { 2.000000006, "2.00000001" },
        { 0.000000025, "0.00000003" },
        { -1234.5, "-1234.5" },
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(text(value), expected) << value;
    }
}

TEST(DxfValueOutput, IntegersAndStrings)
{
    EXPECT_EQ(text(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(text(std::numeric_limits<std::int32_t>::max()), "2147483647");
    EXPECT_EQ(text(0), "0");
    EXPECT_EQ(text(-7), "-7");
    EXPECT_EQ(text(std::string(" a\xC3\xA4 ")), " a\xC3\xA4 ");
}

} // namespace
