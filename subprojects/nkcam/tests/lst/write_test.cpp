// The LST text of programs: the golden micro-joint section and the layout
// rules of sections, identifier lines, rows and text sections.
#include "lstgrammarreader.h"

#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlist.h>
#include <nkcam/manufacturer/trumpf/lst/setupblocks.h>
#include <nkcam/manufacturer/trumpf/lst/write.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf;
namespace asl = nkcam::manufacturer::trumpf::asl;

// Keeps the text beside the result, because a failed run still leaves the part written up to the
// failure, and the failure test examines it.
struct Written {
    bool ok = false;
    std::string text;
};

// With the default writer, an empty function, a program that has byte code to translate fails;
// tests that need the translation pass their own writer.
Written write(const Program& program, bool translate = true, Write::ByteCodeWriter writer = {})
{
    Write w(std::make_shared<const Program>(program), translate, std::move(writer));
    Written result;
    result.ok = w.generateTextCode();
    result.text = w.text ? *w.text : std::string();
    return result;
}

// The last line gets its line end too, so the result can be followed directly by further text.
std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

// Numbers the values upwards from firstNumber: two values get the keys 1 and 2 by default.
BlockDatum row(const std::vector<program::Value>& values, std::uint32_t firstNumber = 1)
{
    BlockDatum d;
    std::uint32_t number = firstNumber;
    for (const program::Value& v : values) {
        d.values[number++] = v;
    }
    return d;
}

// Its content is never translated in these tests, since the writers passed in ignore it. It just
// has to be non-empty.
const asl::ActionList someByteCode { asl::Action { asl::Instruction { asl::Opcode::M, asl::Argument { 30 } } } };

TEST(LstWrite, MicrojointExampleMatchesTheGoldenFile)
{
    // Binary mode keeps the CRLF line ends of the golden file on platforms that would otherwise
    // convert them.
    std::ifstream file(NKCAM_LST_TEST_DATA "/microjoint.lst", std::ios::binary);
    ASSERT_TRUE(file) << "golden file missing";
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    Program program;
    program.blocks["MICROJOINT"].push_back(lst::microjointBlock(false));
    const Written w = write(program);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.text, golden);
}

TEST(LstWrite, ProgramFrameAndBlockOrder)
{
    Program empty;
    EXPECT_EQ(write(empty).text, crlf({ "BD", "SET_METRIC", "ED" }));
    empty.metric = false;
    EXPECT_EQ(write(empty).text, crlf({ "BD", "SET_INCH", "ED" }));

    Program program;
    // The names are added out of order. They are written sorted, except that PROGRAMM goes to the
    // end. PROGRAMMX shows that this exception needs the exact name: it merely begins the same way
    // and keeps its sorted place before SHEET_TECH.
    for (const char* name : { "SHEET_TECH", "PROGRAMM", "LTT_CALLS", "PROGRAMMX" }) {
        ProgramBlock b;
        b.rows.push_back(row({ std::string(name) }));
        program.blocks[name].push_back(b);
    }
    const lsttest::ReadResult read = lsttest::LstGrammarReader::read(write(program).text);
    ASSERT_EQ(read.error, "");
    std::vector<std::string> names;
    for (const auto& s : read.programs.at(0).sections) {
        names.push_back(s.name);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "LTT_CALLS", "PROGRAMMX", "SHEET_TECH", "PROGRAMM" }));
}

// Two blocks under one name give two BEGIN_B to ENDE_B sections. ZA,MM counts identifiers and
// ZA,DA rows, here 1 and 2, then 0 and 0; the bare block is still written. The rows keep their
// values under key 1 although the identifier is number 10, so the writer does not match them by
// number.
TEST(LstWrite, EachInstanceIsASectionWithItsOwnCounts)
{
    Program program;
    ProgramBlock first;
    first.identifiers[10] = { 10, "A", "", 'T' };
    first.rows = { row({ std::string("x") }), row({ std::string("y") }) };
    ProgramBlock bare; // no identifiers, no rows
    program.blocks["B"] = { first, bare };
    EXPECT_EQ(write(program).text,
        crlf({ "BD", "SET_METRIC", "C", "BEGIN_B", "C", "ZA,MM,1",
            "MM,AT,1,  10,1,1,,'A'                                               ,,'',T", "C", "ZA,DA,2", "DA,'x'",
            "DA,'y'", "ENDE_B", "C", "BEGIN_B", "C", "ZA,MM,0", "C", "ZA,DA,0", "ENDE_B", "ED" }));
}

// The number is right-aligned to four characters and the quoted name is filled up with blanks.
// Both are minimum widths: 12345 and the 60-character name are written in full and push the rest
// of the line along.
TEST(LstWrite, IdentifierLineFields)
{
    struct Case {
        program::Identifier id;
        const char* line;
    };
    const std::string sixty(58, 'n'); // quoted: 60 characters, longer than the field
    const Case cases[] = {
        { { 12345, "X", "mm", 'Z' },
            "MM,AT,1,12345,1,1,,'X'                                               ,,'mm',Z\r\n" },
        { { 7, sixty, "", 'T' }, nullptr },
    };
    for (const Case& c : cases) {
        std::string out;
        lst::appendIdentifierLine(out, c.id);
        // The line with the long name is put together here, since a constant in the table could
        // not contain the generated name; a null line marks that case.
        const std::string wanted = c.line ? std::string(c.line) : "MM,AT,1,   7,1,1,,'" + sixty + "',,'',T\r\n";
        EXPECT_EQ(out, wanted);
    }
}

// What counts is the separator, not the value: 10 values have nine separators and fit on one line,
// 11 have ten, so the line breaks after the tenth comma and goes on with "*  10". With 21 values
// there are twenty separators and two breaks.
TEST(LstWrite, RowsContinueAfterEveryTenthSeparator)
{
    // Each value equals its position, so the expected lines show directly where a break falls.
    auto values = [](int n) {
        std::vector<program::Value> v;
        for (int i = 0; i < n; ++i) {
            v.emplace_back(std::int32_t { i });
        }
        return v;
    };
    struct Case {
        int count;
        const char* lines;
    };
    const Case cases[] = {
        { 1, "DA,0\r\n" },
        { 10, "DA,0,1,2,3,4,5,6,7,8,9\r\n" },
        { 11, "DA,0,1,2,3,4,5,6,7,8,9,\r\n*  10\r\n" },
        { 21, "DA,0,1,2,3,4,5,6,7,8,9,\r\n*  10,11,12,13,14,15,16,17,18,19,\r\n*  20\r\n" },
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(lst::appendRowLine(out, row(values(c.count)).values));
        EXPECT_EQ(out, c.lines) << c.count;
    }
    // The counter starts again with every row.
    Program program;
    ProgramBlock b;
    b.rows = { row(values(11)), row(values(11)) };
    program.blocks["R"].push_back(b);
    const std::string text = write(program).text;
    // If the count ran on from the first row, the second one would break at a different value.
    // Both must break after 9.
    EXPECT_NE(text.find("ZA,DA,2\r\nDA,0,1,2,3,4,5,6,7,8,9,\r\n*  10\r\nDA,0,1,2,3,4,5,6,7,8,9,\r\n*  10\r\nENDE_R"),
        std::string::npos);
}

TEST(LstWrite, TextSections)
{
    struct Case {
        std::string textCode;
        asl::ActionList byteCode;
        bool translate;
        std::string section;
    };
    // In text code a line feed becomes CRLF and nothing else changes: "A\r\n" keeps its own
    // carriage return as well, and "A" without a line feed is followed directly by STOP_TEXT. Byte
    // code takes precedence over the text code when translation is on. With neither present, no
    // text section is written.
    const Case cases[] = {
        { "A\nB\n", {}, true, "START_TEXT\r\nA\r\nB\r\nSTOP_TEXT\r\n" },
        { "A", {}, true, "START_TEXT\r\nASTOP_TEXT\r\n" },
        { "A\r\n", {}, true, "START_TEXT\r\nA\r\r\nSTOP_TEXT\r\n" },
        { "T\n", someByteCode, false, "START_TEXT\r\nT\r\nSTOP_TEXT\r\n" },
        { "T\n", someByteCode, true, "START_TEXT\r\nNC\r\nSTOP_TEXT\r\n" },
        { "", {}, true, "" },
    };
    // Stands in for the translation and appends the whole section, START_TEXT and STOP_TEXT
    // included, because the caller adds no markers around byte code output.
    const Write::ByteCodeWriter nc = [](const asl::ActionList&, std::string& out) {
        out += "START_TEXT\r\nNC\r\nSTOP_TEXT\r\n";
        return true;
    };
    for (const Case& c : cases) {
        Program program;
        ProgramBlock b;
        // The row needs at least one value, since a row without values makes the writing fail.
        BlockDatum d = row({ std::int32_t { 1 } });
        d.textCode = c.textCode;
        d.byteCode = c.byteCode;
        b.rows.push_back(d);
        program.blocks["P"].push_back(b);
        const Written w = write(program, c.translate, nc);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.text,
            crlf({ "BD", "SET_METRIC", "C", "BEGIN_P", "C", "ZA,MM,0", "C", "ZA,DA,1", "DA,1" }) + c.section
                + "ENDE_P\r\nED\r\n")
            << c.textCode;
    }
}

TEST(LstWrite, FailuresStopTheTextAndSayWhy)
{
    // Collects the log output, so that the reported reason can be compared as well as the result.
    kelo::testing::LogCapture log;
    struct Case {
        const char* what;
        BlockDatum datum;
        bool hasWriter;
        const char* message; // logged; null for none
        const char* tail; // how the text ends
    };
    // Has byte code but no values. The row fails first, so the writer must not be reached, and
    // nothing is logged: the false result is the sole sign.
    BlockDatum noValues;
    noValues.byteCode = someByteCode;
    BlockDatum nan = row({ std::numeric_limits<double>::quiet_NaN() });
    // The infinity comes second, so the text ends with "DA,4,": the first value and the separator
    // are already out when the second is refused.
    BlockDatum inf = row({ std::int32_t { 4 }, -std::numeric_limits<double>::infinity() });
    // Here the row itself is fine and is written with its line end; the failure comes after it,
    // when the byte code finds no writer.
    BlockDatum untranslatable = row({ std::int32_t { 1 } });
    untranslatable.byteCode = someByteCode;
    const Case cases[] = {
        { "no values", noValues, true, nullptr, "DA," },
        { "nan", nan, true, "Error: a real value that is not finite has no LST form. (block P)", "DA," },
        { "inf", inf, true, "Error: a real value that is not finite has no LST form. (block P)", "DA,4," },
        { "no NC grammar", untranslatable, false, "Error: cannot generate text code from byte code.", "DA,1\r\n" },
    };
    for (const Case& c : cases) {
        // Drops the messages of the case before, which would otherwise be counted for this one.
        log.clear();
        Program program;
        ProgramBlock b;
        b.rows.push_back(c.datum);
        program.blocks["P"].push_back(b);
        bool called = false;
        Write::ByteCodeWriter writer;
        if (c.hasWriter) {
            // Records the call and reports success, so a false result cannot stem from the writer.
            writer = [&called](const asl::ActionList&, std::string&) { return called = true; };
        }
        const Written w = write(program, true, writer);
        EXPECT_FALSE(w.ok) << c.what;
        EXPECT_FALSE(called) << c.what;
        // Compares the end of the text. The size is tested first, because the subtraction is
        // unsigned and would wrap for a shorter text. The tails also show that ENDE_P and ED are
        // missing after a failure.
        EXPECT_TRUE(w.text.size() >= std::string(c.tail).size()
            && w.text.compare(w.text.size() - std::string(c.tail).size(), std::string::npos, c.tail) == 0)
            << c.what << ": " << w.text;
        const auto errors = log.messages(spdlog::level::err);
        if (c.message) {
            // The whole list is compared, so a second error message for the same failure would be
            // noticed too.
            EXPECT_EQ(errors, std::vector<std::string> { c.message }) << c.what;
        } else {
            EXPECT_TRUE(errors.empty()) << c.what;
        }
    }
}

} // namespace
