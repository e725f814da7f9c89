/*
 * These tests check the line layer beneath the GEO format: splitting input into tokens and lines,
 * parsing numbers, and writing them back as text. Small inputs are read from string streams, and
 * tables pair each input with its expected value or error. The line number is checked along with
 * the message, because it moves on only when a line end has been consumed.
 */
#include "linereader.h"
#include "linewriter.h"

#include <gtest/gtest.h>
#include <tngeo/readexception.h>

#include <functional>
#include <sstream>

using namespace TnGeo;

namespace {

struct Failure {
    std::string message;
    std::uint64_t line;
};

// The error an operation raises on the input, or a message saying it raised none.
Failure failureOf(const std::string& input, const std::function<void(GeoLineReader&)>& operation)
{
    std::istringstream in(input);
    try {
        // The reader is built inside the try because its constructor can already throw: empty
        // input fails before the operation runs.
        GeoLineReader reader(in);
        operation(reader);
    } catch (const TcReadException& e) {
        return { e.getMessage(), e.getLineNumber() };
    }
    return { "no error", 0 };
}

TEST(GeoLineReader, LineEndsAndTokens)
{
    for (const char* input : { "A\r\nB\n", "A\nB\n", "A\rB\n" }) {
        std::istringstream in(input);
        GeoLineReader reader(in);
        EXPECT_EQ(reader.readToken(), "A");
        // Reading a token does not move the line number; only consuming the line end does.
        EXPECT_EQ(reader.lineNumber(), 1u);
        reader.expectLineEnd();
        EXPECT_EQ(reader.lineNumber(), 2u);
        EXPECT_EQ(reader.readToken(), "B");
    }
    std::istringstream twoEnds("A\n\rB\n");
    GeoLineReader reader(twoEnds);
    reader.readToken();
    reader.expectLineEnd();
    reader.expectLineEnd();
    EXPECT_EQ(reader.lineNumber(), 3u);
    // A byte above 0x7F is negative where char is signed. It must stay inside the token and not
    // pass for a blank or the end of input.
    std::istringstream high("x\xE4y z\n");
    GeoLineReader highReader(high);
    EXPECT_EQ(highReader.readToken(), "x\xE4y");
}

TEST(GeoLineReader, NumbersInTheClassicForm)
{
    struct Case {
        std::string token;
        bool isInt;
        bool isReal;
    };
    // Whatever parses as an int also parses as a real, but not the reverse: 99999999999 exceeds 32
    // bits and is only a real. The whole token must be used up, and hexadecimal, comma, nan and
    // inf forms are refused.
    const Case cases[] = {
        { "12", true, true },
        { "+12", true, true },
        { "12.0", false, true },
        { "12x", false, false },
        { "", false, false },
        { "1.5", false, true },
        { "-.5", false, true },
        { "5.", false, true },
        { "2E3", false, true },
        { "1,5", false, false },
        { "1e999", false, false },
        { "nan", false, false },
        { "inf", false, false },
        { "0x10", false, false },
        { "1e-3", false, true },
        { "99999999999", false, true },
        { ".", false, false },
        { "1e", false, false },
        { "-", false, false },
    };
    for (const auto& c : cases) {
        std::int32_t i = 0;
        double d = 0;
        EXPECT_EQ(parseInt(c.token, i), c.isInt) << c.token;
        EXPECT_EQ(parseDouble(c.token, d), c.isReal) << c.token;
    }
    // Overflow and underflow differ: 1e999 is refused, while 1e-999 is accepted as 0. Starting
    // from 1 shows that the zero was really stored.
    double tiny = 1;
    EXPECT_TRUE(parseDouble("1e-999", tiny));
    EXPECT_EQ(tiny, 0.0);

    // The loose form does not fail on these lines: it takes the leading digits (12x gives 12),
    // gives 0 when there are none, and stops at the 32-bit limits.
    std::istringstream loose("12x\nx12\n\n99999999999\n-99999999999\nend");
    GeoLineReader reader(loose);
    EXPECT_EQ(reader.readIntLooseLine(), 12);
    EXPECT_EQ(reader.readIntLooseLine(), 0);
    EXPECT_EQ(reader.readIntLooseLine(), 0);
    EXPECT_EQ(reader.readIntLooseLine(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be written as one int literal.
    EXPECT_EQ(reader.readIntLooseLine(), -2147483647 - 1);
}

TEST(GeoLineReader, ErrorsNameWhatWasFoundAndWhere)
{
    struct Case {
        std::string input;
        std::function<void(GeoLineReader&)> operation;
        std::string message;
        std::uint64_t line;
    };
    const Case cases[] = {
        { "", [](GeoLineReader&) {}, "Unexpected end of file.", 1 },
        { " 12\n", [](GeoLineReader& r) { r.readInt(); }, "Expected int, but found ''.", 1 },
        { "12 \r\n", [](GeoLineReader& r) { r.readIntLine(); }, "Expected new line, but found ' '.", 1 },
        { "1,5\n", [](GeoLineReader& r) { r.readDouble(); }, "Expected double, but found '1,5'.", 1 },
        { " 1 2 3\n", [](GeoLineReader& r) { r.readPointLine(); }, "Expected double, but found ''.", 1 },
        { "1 2\n", [](GeoLineReader& r) { r.readPointLine(); }, "Expected double, but found ''.", 1 },
        { "1 2 \n", [](GeoLineReader& r) { r.readPointLine(); }, "Expected double, but found ''.", 1 },
        { "#x1\n", [](GeoLineReader& r) { r.readSectionStart(); }, "Expected section start '#~', but found '#x'.", 1 },
        { "#~ 31\n", [](GeoLineReader& r) { r.readSectionStart(); }, "Expected new line, but found ' 31'.", 1 },
        { "##~\n", [](GeoLineReader& r) { r.expectKeywordLine("##~~", "section end"); },
            "Expected section end '##~~', but found '##~'.", 1 },
        { "#~32\nx\n", [](GeoLineReader& r) { r.expectSectionStart("31"); }, "Expected section '31', but found '32'.",
            2 },
        { "abc", [](GeoLineReader& r) { r.readToken(); }, "Unexpected end of file.", 1 },
        { "a\nb\n",
            [](GeoLineReader& r) {
                r.readLine();
                r.readLine();
                r.readToken();
            },
            "Unexpected end of file.", 3 },
    };
    for (const auto& c : cases) {
        const auto failure = failureOf(c.input, c.operation);
        EXPECT_EQ(failure.message, c.message) << c.input;
        EXPECT_EQ(failure.line, c.line) << c.input;
    }
    // Between the numbers of a point, tabs and repeated blanks count as one separator.
    std::istringstream in("1 2 3\n1\t2  3\n#~31\nend");
    GeoLineReader reader(in);
    EXPECT_EQ(reader.readPointLine(), (TcPoint { 1, 2, 3 }));
    EXPECT_EQ(reader.readPointLine(), (TcPoint { 1, 2, 3 }));
    EXPECT_EQ(reader.readSectionStart(), "31");
    const TcReadException e("Unexpected end of file.", 3);
    // what() adds the line number, while getMessage() returns the bare message the tables compare.
    EXPECT_STREQ(e.what(), "ERROR in line 3: Unexpected end of file.");
}

TEST(GeoLineWriter, Formats)
{
    std::ostringstream out;
    GeoLineWriter w(out);
    // Reals have nine fixed decimals: 1e-10 is written as zero, -0.0 keeps its sign, and
    // 123456789.123 shows the nearest double. writeNumber uses the short form instead, 1.03 or 2.
    w.writeReal(0.1);
    w.writeReal(1234.5678);
    w.writeReal(123456789.123);
    w.writeReal(1e-10);
    w.writeReal(-0.0);
    w.writeNumber(1.03);
    w.writeNumber(2.0);
    w.writePoint({ 1, -2, 0.5 });
    w.writeInts(1, -2, 3);
    w.writeSectionStart("31");
    // CR and LF inside a text each become a blank, so the text cannot break into a second line and
    // shift what the reader expects next.
    w.writeLine("a\r\nb");
    EXPECT_EQ(out.str(),
        "0.100000000\r\n1234.567800000\r\n123456789.122999996\r\n0.000000000\r\n-0.000000000\r\n"
        "1.03\r\n2\r\n1.000000000 -2.000000000 0.500000000\r\n1 -2 3\r\n#~31\r\na  b\r\n");
}

} // namespace
