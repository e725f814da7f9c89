/*
 * Checks how raw text is cut into groups, a code line followed by a value line, and which type the
 * value gets from its code. Two outcomes are kept apart: a value that is no number at all stays as
 * text and reading goes on, while a malformed group ends the reading and keeps what came before
 * it. The tables compare the complete result, so an extra or a lost group fails too.
 */
#include "groupreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nkgeo::d2::dxf::Group;
using nkgeo::d2::dxf::Value;
using nkgeo::d2::dxf::detail::readGroups;

namespace {

struct Case {
    const char* text;
    std::vector<Group> expected;
};

TEST(DxfGroupReader, ValueKindsFollowTheCodeAndFallBackToText)
{
    // Code 70 gives a 32-bit integer: "1.5" is cut to 1, blanks inside the digits are skipped, and
    // 99999999999 does not fit and stays text. Code 10 gives a real. Text values keep their
    // blanks, code lines may carry blanks, a plus sign and leading zeros.
    const Case cases[] = {
        { "70\n1.0\n", { { 70, 1 } } },
        { "70\n1.5\n", { { 70, 1 } } },
        { "70\n 7 . 3 \n", { { 70, 7 } } },
        { "70\nabc\n", { { 70, std::string("abc") } } },
        { "70\n\n", { { 70, std::string() } } },
        { "70\n99999999999\n", { { 70, std::string("99999999999") } } },
        { "70\n-2147483648\n", { { 70, std::numeric_limits<std::int32_t>::min() } } },
        { "10\n1e-3\n", { { 10, 0.001 } } },
        { "10\n.5\n", { { 10, 0.5 } } },
        { "10\n5.\n", { { 10, 5.0 } } },
        { "10\n+2.5E2\n", { { 10, 250.0 } } },
        { "10\n\n", { { 10, std::string() } } },
        { "10\nx\n", { { 10, std::string("x") } } },
        { "1\n  a b  \n", { { 1, std::string("  a b  ") } } },
        { "  +0010  \n3\n", { { 10, 3.0 } } },
        { "-5\nneg\n", { { -5, std::string("neg") } } },
        { "0\nLINE\r\n8\r0\n", { { 0, std::string("LINE") }, { 8, std::string("0") } } },
        { "0\nEOF\n0\nSECTION\n", { { 0, std::string("EOF") }, { 0, std::string("SECTION") } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readGroups(c.text), c.expected) << c.text;
    }
}

TEST(DxfGroupReader, ReadingStopsAtTheFirstGroupThatDoesNotMatch)
{
    // "1e3" under code 70 starts as a number and leaves "e3" over, so the group fails instead of
    // falling back to text. The "8 / B" behind it is then lost as well. A last value without a
    // line end does not count either.
    const Case cases[] = {
        { "8\nA\n70\n1e3\n8\nB\n", { { 8, std::string("A") } } },
        { "8\nA\n70\n2.\n8\nB\n", { { 8, std::string("A") } } },
        { "8\nA\n10\n1,5\n8\nB\n", { { 8, std::string("A") } } },
        { "8\nA\n10\n1.5x\n", { { 8, std::string("A") } } },
        { "8\nA\n\n8\nB\n", { { 8, std::string("A") } } },
        { "8\nA\n99999999999\nB\n", { { 8, std::string("A") } } },
        { "8\nA\n8\nB", { { 8, std::string("A") } } },
        { "\xEF\xBB\xBF"
          "0\nSECTION\n",
            {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readGroups(c.text), c.expected) << c.text;
    }
}

TEST(DxfGroupReader, LineEndsMixFreely)
{
    const auto unix = readGroups("0\nLINE\n10\n1.5\n70\n3\n");
    // CR LF must count as one line end; counted twice, it would add an empty line and swap codes
    // with values.
    EXPECT_EQ(readGroups("0\r\nLINE\r\n10\r\n1.5\r\n70\r\n3\r\n"), unix);
    EXPECT_EQ(readGroups("0\rLINE\r10\r1.5\r70\r3\r"), unix);
    EXPECT_EQ(readGroups("0\rLINE\r\n10\n1.5\r70\r\n3\n"), unix);
    EXPECT_EQ(unix.size(), 3u);
}

TEST(DxfGroupReader, SpecialRealValues)
{
    const auto groups = readGroups("10\n-INF\n20\nInfinity\n30\nnan\n40\nNaN(abc)\n");
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(std::get<double>(groups[0].value), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::get<double>(groups[1].value), std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so a comparison with an expected group would fail.
    EXPECT_TRUE(std::isnan(std::get<double>(groups[2].value)));
    EXPECT_TRUE(std::isnan(std::get<double>(groups[3].value)));
    // Out of range exponents round to infinity or zero rather than ending the drawing.
    const auto extreme = readGroups("10\n1e999\n20\n1e-999\n");
    ASSERT_EQ(extreme.size(), 2u);
    EXPECT_EQ(std::get<double>(extreme[0].value), std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::get<double>(extreme[1].value), 0.0);
}

} // namespace
