// NC text of action lists: the number forms, the statement of every kind of
// instruction, the reader, a round trip through a second parser written here
// from the grammar, the round trip of every opcode with every argument kind
// (written, read back, written again), and malformed input.
#include <gtest/gtest.h>
#include <nkcam/manufacturer/trumpf/asl/actionlisttext.h>
#include <nkcam/manufacturer/trumpf/asl/nctextreader.h>
#include <nkcam/manufacturer/trumpf/asl/opcodename.h>
#include <nkcam/manufacturer/trumpf/asl/textcodegrammar.h>
#include <nkcam/manufacturer/trumpf/asl/valueform.h>
#include <nkcam/nkcamexception.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace nkcam::manufacturer::trumpf::asl;
using MV = MovementValue;

// A failed generation is recorded without ending the test, and whatever text the grammar left is
// still returned. The caller's own comparisons then run on that text, with grammar.error() already
// in the report. Lists that are meant to be refused call generate directly instead, as
// GenerationFailures and expectRoundTrip do.
std::string written(const ActionList& list)
{
    TextCodeGrammar grammar;
    std::string out;
    EXPECT_TRUE(grammar.generate(list, out)) << grammar.error();
    return out;
}

// The text of one action as the first line, without the section lines.
std::string line(const Action& action)
{
    const std::string text = written({ action });
    // The head is 16 characters long and the tail 13. For M30 the whole text has 32 characters, so
    // substr(16, 3) leaves "M30". An action that writes more than one line, or none, does not fit
    // this frame.
    const std::string head = "START_TEXT\r\nN10 ";
    const std::string tail = "\r\nSTOP_TEXT\r\n";
    EXPECT_TRUE(text.starts_with(head) && text.ends_with(tail)) << text;
    // The expectation above does not stop the function. On a text shorter than 29 characters the
    // unsigned subtraction below would wrap around, so the whole text is returned and shows up in
    // the caller's comparison.
    if (text.size() < head.size() + tail.size()) {
        return text;
    }
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

// Used for failure messages: the listing shows an action's opcodes and arguments, where two
// different actions may have the same NC text.
std::string actionText(const ActionList& list)
{
    std::ostringstream os;
    writeActionList(os, list);
    return os.str();
}

TEST(NcValueForm, RealsAndIntegers)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Reals are rounded to three decimals and trailing zeros are dropped down to one, so 2.0 keeps
    // its point and cannot be taken for an integer. Ties follow the stored binary value: the
    // double for 0.0005 lies just above the tie and gives 0.001, the one for 1.0005 just below it
    // and gives 1.0. A value that rounds to zero loses its sign, as -0.0004 shows. 1e20 and 2 to
    // the power of 63 lie beyond the 64-bit signed integers and still print in full.
    const std::vector<Case> cases { { 0.0, "0.0" }, { 2.0, "2.0" }, { 0.7, "0.7" }, { -1.0, "-1.0" }, { 2.05, "2.05" },
        { 2.005, "2.005" }, { 123.456789, "123.457" }, { 1.9999, "2.0" }, { -0.0004, "0.0" }, { -0.0005, "-0.001" },
        { 1e20, "100000000000000000000.0" }, { 0.0005, "0.001" }, { 0.0004, "0.0" }, { 0.9996, "1.0" },
        { -0.9996, "-1.0" }, { 10.1, "10.1" }, { 10.01, "10.01" }, { 10.001, "10.001" }, { 1.0005, "1.0" },
        { -0.0, "0.0" }, { 0.05, "0.05" }, { 9223372036854775808.0, "9223372036854775808.0" } };
    for (const Case& c : cases) {
        EXPECT_EQ(doublePolicy(c.value), c.expected) << c.value;
        // The printed number as a double prints the same.
        EXPECT_EQ(doublePolicy(printedValue(c.value)), c.expected) << c.value;
    }
    // What a machine reads: the double nearest to the printed decimal.
    for (const auto& [value, printed] : { std::pair { 0.0015, 0.002 }, std::pair { 1.0005, 1.0 },
             std::pair { -0.0005, -0.001 }, std::pair { 123.456789, 123.457 }, std::pair { 5e-5, 0.0 },
             std::pair { 0.9996, 1.0 }, std::pair { 1e20, 1e20 } }) {
        EXPECT_EQ(printedValue(value), printed) << value;
    }
    // printedValue passes NaN and the infinities through, while doublePolicy throws for the same
    // values at the end of this test. NaN needs isnan, because it compares unequal even to itself.
    EXPECT_TRUE(std::isnan(printedValue(std::nan(""))));
    EXPECT_EQ(printedValue(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
    for (const std::int64_t i : { std::int64_t { 100000 }, std::int64_t { -7 }, std::int64_t { 0 },
             std::int64_t { std::numeric_limits<std::int32_t>::min() } }) {
        // The form is appended to what the string already holds, so each number starts with a new
        // empty string. An integer has no decimal point, which is what separates X-5 from X-5.0.
        std::string out;
        appendIntegerForm(out, i);
        EXPECT_EQ(out, std::to_string(i));
    }
    for (const double bad :
        { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() }) {
        EXPECT_THROW(doublePolicy(bad), nkcam::Exception);
    }
}

TEST(NcText, StatementsOfEveryKind)
{
    // The expected text is the bare statement, as line() has already taken off the section lines
    // and the N10.
    struct Case {
        Action action;
        const char* expected;
    };
    // The alternative held by the argument decides the form, not just its value. For MSG a text
    // goes in bare and a list's texts are quoted; TC_LASERCORR_ON leaves list texts bare;
    // TC_TOOL_LOAD quotes the first two elements and writes "()" for anything but a list of at
    // least two. AROT drops its argument. CR brings its own "=", so an absolute value gives
    // "CR==AC(2.0)". TC_LEAD_IN has no statement and leaves no double blank between G1 and X2.
    const std::vector<Case> cases {
        { { { Opcode::M, 30 } }, "M30" },
        { { { Opcode::X, MV { -5.0, MV::Type::IC } } }, "X=IC(-5.0)" },
        { { { Opcode::X, MV { -5.0, MV::Type::MODAL } } }, "X-5.0" },
        { { { Opcode::X, -5 } }, "X-5" },
        { { { Opcode::TC_LASER_OFF, ArgumentList {} } }, "TC_LASER_OFF()" },
        { { { Opcode::MSG, std::string("Hello") } }, "MSG(Hello)" },
        { { { Opcode::MSG, ArgumentList { std::string("Hello") } } }, "MSG(\"Hello\")" },
        { { { Opcode::TC_LASERCORR_ON, ArgumentList { 1, std::string("a") } } }, "TC_LASERCORR_ON(1,a)" },
        { { { Opcode::TC_LASERCORR_OFF, ArgumentList {} } }, "TC_LASERCORR_OFF()" },
        { { { Opcode::DEF, ArgumentList { std::string("REAL"), std::string("R1") } } }, "DEF REAL R1" },
        { { { Opcode::TC_TOOL_LOAD, ArgumentList { std::string("a"), std::string("b"), 3, std::string("c") } } },
            "TC_TOOL_LOAD(\"a\",\"b\",3,c)" },
        { { { Opcode::TC_TOOL_LOAD, ArgumentList { std::string("a") } } }, "TC_TOOL_LOAD()" },
        { { { Opcode::TC_TOOL_LOAD, 5 } }, "TC_TOOL_LOAD()" },
        { { { Opcode::COMMENT, std::string("text") } }, ";text" },
        { { { Opcode::S0, 1.5 } }, "S0=1.5" },
        { { { Opcode::IF, std::string("R1==1") } }, "IF R1==1" },
        { { { Opcode::G, 1 }, { Opcode::TC_LEAD_IN, 0 }, { Opcode::X, 2 } }, "G1 X2" },
        { { { Opcode::AROT, 2.5 } }, "AROT" },
        { { { Opcode::AROT, ArgumentList { 1, 2 } } }, "AROT" },
        { { { Opcode::PUNCHROT, ArgumentList { 1.5 } } }, "C1=DC(1.5)" },
        { { { Opcode::SUBROUTINE, std::string("SHL-1") } }, "SHL-1" },
        { { { Opcode::EQUATION, std::string("R1=R2+1") } }, "R1=R2+1" },
        { { { Opcode::EQUATION, ArgumentList { std::string("R1"), 2 } } }, "R1,2" },
        { { { Opcode::RPL, 90.0 } }, "RPL=90.0" },
        { { { Opcode::CR, MV { 2.0, MV::Type::AC } } }, "CR==AC(2.0)" },
        { { { Opcode::TC_LASER_ON, ArgumentList { 1, std::string("S2"), 40, 100 } } }, "TC_LASER_ON(1,\"S2\",40,100)" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line(c.action), c.expected) << actionText({ c.action });
    }
}

TEST(NcText, WorkedSectionNumbersItsLinesFromTenInEveryGeneration)
{
    const ActionList list { { { Opcode::M, 30 } },
        { { Opcode::G, 1 }, { Opcode::X, MV { 12.5, MV::Type::AC } }, { Opcode::Y, 3.25 },
            { Opcode::TC_LASER_ON, ArgumentList { 1, std::string("S2"), 40, 100 } } } };
    const std::string expected = "START_TEXT\r\nN10 M30\r\nN20 G1 X=AC(12.5) Y3.25 TC_LASER_ON(1,\"S2\",40,100)\r\n"
                                 "STOP_TEXT\r\n";
    // One grammar object serves both runs on purpose. If the line number were kept from the first
    // call, the second text would begin at N30 instead of N10.
    TextCodeGrammar grammar;
    for (int run = 0; run < 2; ++run) {
        std::string out;
        ASSERT_TRUE(grammar.generate(list, out));
        EXPECT_EQ(out, expected);
    }
    // An action without statement gives no line and takes no number.
    std::string out;
    ASSERT_TRUE(
        grammar.generate({ { { Opcode::M, 30 } }, {}, { { Opcode::TC_LEAD_IN, 0 } }, { { Opcode::M, 2 } } }, out));
    EXPECT_EQ(out, "START_TEXT\r\nN10 M30\r\nN20 M2\r\nSTOP_TEXT\r\n");
}

// generate reports failure through its return value and error(), not by an exception, even for
// NaN, where doublePolicy itself throws.
TEST(NcText, GenerationFailures)
{
    struct Case {
        const char* name;
        ActionList list;
        const char* reason; // a part of the error text
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // An empty list and a list whose actions write nothing are separate cases with separate
    // messages. Type 7 lies outside the three movement types, so the cast builds a value the
    // writer has no form for. The last two cases also pin down the prefix of the message: the
    // action counted from one, then the opcode name, so a failure in the second action reads
    // "action 2, TC_LASERCORR_ON: ".
    const std::vector<Case> cases {
        { "empty list", {}, "empty" },
        { "no statement", { {}, { { Opcode::L, 0 } } }, "no action" },
        { "NaN double", { { { Opcode::F, nan } } }, "not finite" },
        { "infinite coordinate", { { { Opcode::X, MV { inf, MV::Type::AC } } } }, "not finite" },
        { "NaN in a list", { { { Opcode::TC_LASER_ON, ArgumentList { 1, -inf } } } }, "not finite" },
        { "unknown opcode", { { { static_cast<Opcode>(124), 0 } } }, "unknown opcode 124" },
        { "unknown movement type", { { { Opcode::X, MV { 1.0, static_cast<MV::Type>(7) } } } }, "movement type 7" },
        { "movement value under rule B", { { { Opcode::TC_LASERCORR_ON, MV { 1.0, MV::Type::AC } } } },
            "movement value" },
        { "empty declaration", { { { Opcode::DEF, ArgumentList {} } } }, "empty list" },
        // A line break inside a text would end the NC line there.
        { "line feed in a comment", { { { Opcode::COMMENT, std::string("a\nN20 M30") } } }, "line break" },
        { "carriage return in a text", { { { Opcode::SUBROUTINE, std::string("a\r") } } }, "line break" },
        { "line break in a list text", { { { Opcode::MSG, ArgumentList { 1, std::string("\r\n") } } } }, "line break" },
        { "line break in a plain list", { { { Opcode::DEF, ArgumentList { std::string("a\nb") } } } }, "line break" },
        // One statement that cannot be written fails the whole text, however
        // many lines succeed around it: a program missing it is no program.
        { "failing statement after a good line",
            { { { Opcode::M, 30 } }, { { Opcode::TC_LASERCORR_ON, MV { 1.0, MV::Type::AC } } }, { { Opcode::M, 30 } } },
            "action 2, TC_LASERCORR_ON: " },
        { "failing statement after a good one in its line",
            { { { Opcode::G, 1 }, { Opcode::DEF, ArgumentList {} } }, { { Opcode::M, 30 } } }, "action 1, DEF: " },
    };
    for (const Case& c : cases) {
        // A new grammar for each case makes sure that error() belongs to this list and is not left
        // over from the case before.
        TextCodeGrammar grammar;
        std::string out;
        EXPECT_FALSE(grammar.generate(c.list, out)) << c.name;
        EXPECT_NE(grammar.error().find(c.reason), std::string::npos) << c.name << ": " << grammar.error();
    }
    // A text that is not written may hold anything.
    EXPECT_EQ(
        line({ { Opcode::AROT, std::string("a\nb") }, { Opcode::TC_TOOL_LOAD, ArgumentList { std::string("\n") } } }),
        "AROT TC_TOOL_LOAD()");
}

TEST(NcTextReader, ReadsEachStatementBack)
{
    struct Case {
        const char* text;
        Action expected;
    };
    // The kind of the number matters as much as its value: after a coordinate letter a real
    // becomes a MODAL movement value (Y3.25), after F it stays a plain double (F2.5), and an
    // integer stays an int in both places (X-5). A keyword such as FLIN comes back with the
    // argument 0. DEF splits its rest at blanks and turns the 2 into an int, while a comment keeps
    // blanks, quotes and the open parenthesis as they are.
    const std::vector<Case> cases {
        { "G1 X=AC(12.5) Y3.25 TC_LASER_ON(1,\"S2\",40,100)",
            { { Opcode::G, 1 }, { Opcode::X, MV { 12.5, MV::Type::AC } }, { Opcode::Y, MV { 3.25, MV::Type::MODAL } },
                { Opcode::TC_LASER_ON, ArgumentList { 1, std::string("S2"), 40, 100 } } } },
        { "X=IC(-5.0) X-5 F2.5 FLIN",
            { { Opcode::X, MV { -5.0, MV::Type::IC } }, { Opcode::X, -5 }, { Opcode::F, 2.5 }, { Opcode::FLIN, 0 } } },
        { "MSG(Hello) MSG(\"Hello\") TC_LASER_OFF()",
            { { Opcode::MSG, std::string("Hello") }, { Opcode::MSG, ArgumentList { std::string("Hello") } },
                { Opcode::TC_LASER_OFF, ArgumentList {} } } },
        { "TC_LASERCORR_ON(1,a) TC_LASERCORR_OFF() C1=DC(1.5)",
            { { Opcode::TC_LASERCORR_ON, ArgumentList { 1, std::string("a") } },
                { Opcode::TC_LASERCORR_OFF, ArgumentList {} }, { Opcode::PUNCHROT, ArgumentList { 1.5 } } } },
        { "TC_TOOL_LOAD(\"a b\",\"c,d\",3,e) SHL-1 R1=R2",
            { { Opcode::TC_TOOL_LOAD, ArgumentList { std::string("a b"), std::string("c,d"), 3, std::string("e") } },
                { Opcode::SUBROUTINE, std::string("SHL-1") }, { Opcode::EQUATION, std::string("R1=R2") } } },
        { "IF R1==1 S0=1.5 CR=2.0 RPL=-90.0 V1=1 V2=2",
            { { Opcode::IF, std::string("R1==1") }, { Opcode::S0, 1.5 }, { Opcode::CR, 2.0 }, { Opcode::RPL, -90.0 },
                { Opcode::V1, 1 }, { Opcode::V2, 2 } } },
        { "M30 ;a comment (with \"quotes\" and blanks",
            { { Opcode::M, 30 }, { Opcode::COMMENT, std::string("a comment (with \"quotes\" and blanks") } } },
        { "DEF REAL R1 2", { { Opcode::DEF, ArgumentList { std::string("REAL"), std::string("R1"), 2 } } } },
    };
    for (const Case& c : cases) {
        const ActionList read = readNcText(std::string("START_TEXT\r\nN10 ") + c.text + "\r\nSTOP_TEXT\r\n");
        // This has to be an ASSERT, because read[0] on an empty list would be undefined.
        ASSERT_EQ(read.size(), 1u) << c.text;
        EXPECT_EQ(read[0], c.expected) << c.text << "\n" << actionText(read);
    }
    // Lines ending in a bare line feed are accepted too, although the writer ends its lines with
    // carriage return and line feed.
    EXPECT_EQ(readNcText("START_TEXT\nN10 M30\nN20 M2\nSTOP_TEXT\n"),
        (ActionList { { { Opcode::M, 30 } }, { { Opcode::M, 2 } } }));
}

// Only text that the writer never writes is refused: a section without its
// frame, a line without its number and blank, a line too long to read.
TEST(NcTextReader, MalformedTextIsAClearError)
{
    // Apart from its length of 1048581 bytes this is a proper numbered comment line, so the size
    // is the only reason to refuse it.
    const std::string longLine = "N10 ;" + std::string(1024 * 1024, 'x');
    struct Case {
        std::string body;
        const char* reason;
    };
    // "N10" without its blank is refused, while "N10 " with nothing after it is a line the writer
    // can produce and is read back in TextsTheWriterWritesAreReadBack. The number must start the
    // line with a capital N, so neither a leading blank nor "n10" is let through.
    const std::vector<Case> cases {
        { "N10", "blank" },
        { "N10G1", "blank" },
        { "N G1", "number" },
        { "G1 X2", "number" },
        { " N10 G1", "number" },
        { "n10 G1", "number" },
        { longLine, "bytes long" },
    };
    for (const Case& c : cases) {
        const std::string text = "START_TEXT\r\n" + c.body + "\r\nSTOP_TEXT\r\n";
        // The message is checked as well as the type, which EXPECT_THROW alone cannot do. An
        // exception of another type leaves the test body, and GoogleTest reports it as a failure.
        // The substr(0, 40) calls keep the megabyte line out of the report.
        try {
            readNcText(text);
            ADD_FAILURE() << c.body.substr(0, 40) << " was read";
        } catch (const nkcam::Exception& e) {
            EXPECT_NE(e.what().find(c.reason), std::string::npos) << c.body.substr(0, 40) << ": " << e.what();
            EXPECT_NE(e.what().find("line 2"), std::string::npos) << e.what();
        }
    }
    // The four texts are nothing at all, a line without any frame, a section that is never closed,
    // and a line after the closing STOP_TEXT.
    for (const std::string& text : { std::string(""), std::string("N10 M30\r\n"),
             std::string("START_TEXT\r\nN10 M30\r\n"), std::string("START_TEXT\r\nSTOP_TEXT\r\nN10 M30\r\n") }) {
        EXPECT_THROW(readNcText(text), nkcam::Exception) << text;
    }
}

// Text that looks malformed, yet is what the writer writes for some action:
// read as that action, so that it is written back byte for byte. Texts that
// no other statement reads are the names of sub-program calls (or
// equations, with "="), which the writer copies unchanged.
TEST(NcTextReader, TextsTheWriterWritesAreReadBack)
{
    const auto s = [](const char* text) { return std::string(text); };
    // Different actions can have the same text, and the reader has to settle on one of them. The
    // text itself must survive in either case, so a reading that differs from the action is
    // accepted as long as it is the one given here.
    struct Case {
        const char* name;
        Action action; // what writes the text
        std::optional<Action> reading; // how it is read, where that is not the action itself
    };
    // An empty last member means that the action itself comes back. Elsewhere the text fits no
    // more exact statement: X with the text "1.2.3" is written "X1.2.3", which has no number form
    // and so becomes a sub-program name, and "X=AC(1.0" contains "=" and becomes an equation. A
    // blank outside a well-formed call ends a statement, so "MSG(x( y)" falls apart into "MSG(x("
    // and "y)".
    const std::vector<Case> cases {
        { "address with a list", { { Opcode::P, ArgumentList { s(""), 1, 2.5 } } }, {} },
        { "address with a one-text list", { { Opcode::I, ArgumentList { s("xcyZ") } } }, {} },
        { "address with a list of numbers", { { Opcode::X, ArgumentList { 1, -2.5 } } }, {} },
        { "address with a text", { { Opcode::X, s("1.2.3") } }, Action { { Opcode::SUBROUTINE, s("X1.2.3") } } },
        { "address with a text that looks like a number", { { Opcode::Z, s("1.50") } },
            Action { { Opcode::SUBROUTINE, s("Z1.50") } } },
        { "address with an integer out of range", { { Opcode::G, s("99999999999") } },
            Action { { Opcode::SUBROUTINE, s("G99999999999") } } },
        { "address with an unclosed movement", { { Opcode::X, s("=AC(1.0") } },
            Action { { Opcode::EQUATION, s("X=AC(1.0") } } },
        { "address with an empty list", { { Opcode::G, ArgumentList {} }, { Opcode::M, 2 } },
            Action { { Opcode::SUBROUTINE, s("G") }, { Opcode::M, 2 } } },
        { "plain list with a word beginning with a digit", { { Opcode::TC_LASERCORR_ON, ArgumentList { s("9ab") } } },
            {} },
        { "plain list with a number in a form never printed",
            { { Opcode::TRAILON, ArgumentList { s("1.50"), s("-0") } } }, {} },
        { "plain list with quotes and empty texts",
            { { Opcode::SPLINEPATH, ArgumentList { s("\"a"), s(""), s("b\""), 3 } } }, {} },
        { "call with a text that is almost a list", { { Opcode::MSG, s("1,2x") } }, {} },
        { "call with a text holding unbalanced quotes", { { Opcode::MSG, s("\"a\"b\"") }, { Opcode::G, 1 } }, {} },
        { "call with a text holding parentheses", { { Opcode::TC_LASER_ON, s("1,2)") } }, {} },
        { "call with a list text holding a quote", { { Opcode::MSG, ArgumentList { s("a\"b") } } },
            Action { { Opcode::MSG, s("\"a\"b\"") } } },
        { "call with a text with a blank and a parenthesis", { { Opcode::MSG, s("x( y") }, { Opcode::M, 30 } },
            Action { { Opcode::SUBROUTINE, s("MSG(x(") }, { Opcode::SUBROUTINE, s("y)") }, { Opcode::M, 30 } } },
        { "call with a movement value", { { Opcode::TC_LASER_ON, MovementValue { 1.5, MovementValue::Type::AC } } },
            Action { { Opcode::TC_LASER_ON, s("=AC(1.5)") } } },
        { "tool load with fewer than two texts quoted", { { Opcode::TC_TOOL_LOAD, ArgumentList { 1, 2.5, s("x") } } },
            {} },
        { "empty sub-program name alone", { { Opcode::SUBROUTINE, s("") } }, {} },
        { "empty sub-program name at the end", { { Opcode::G, 1 }, { Opcode::SUBROUTINE, s("") } }, {} },
        { "empty texts between statements",
            { { Opcode::G, 1 }, { Opcode::SUBROUTINE, s("") }, { Opcode::EQUATION, ArgumentList {} },
                { Opcode::X, MovementValue { 2.0, MovementValue::Type::MODAL } } },
            Action { { Opcode::G, 1 }, { Opcode::SUBROUTINE, s("") }, { Opcode::SUBROUTINE, s("") },
                { Opcode::X, MovementValue { 2.0, MovementValue::Type::MODAL } } } },
        { "empty condition", { { Opcode::IF, s("") }, { Opcode::SUBROUTINE, s("") }, { Opcode::M, 1 } }, {} },
        { "empty declaration elements", { { Opcode::DEF, ArgumentList { s(""), s("a"), s("") } } }, {} },
        { "sub-program name beginning with a digit", { { Opcode::SUBROUTINE, s("9abc") } }, {} },
        { "sub-program name with a closing parenthesis", { { Opcode::SUBROUTINE, s("a)") }, { Opcode::M, 2 } }, {} },
        { "sub-program name that is a call", { { Opcode::SUBROUTINE, s("FOO(1)") } }, {} },
        { "sub-program name that is a keyword", { { Opcode::SUBROUTINE, s("AROT") } }, Action { { Opcode::AROT, 0 } } },
        { "sub-program name with blanks", { { Opcode::SUBROUTINE, s("a b") } },
            Action { { Opcode::SUBROUTINE, s("a") }, { Opcode::SUBROUTINE, s("b") } } },
        { "integer in a form that is a real", { { Opcode::F, s("2.50") } },
            Action { { Opcode::SUBROUTINE, s("F2.50") } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = written({ c.action });
        ActionList read;
        ASSERT_NO_THROW(read = readNcText(text)) << text;
        ASSERT_EQ(read.size(), 1u) << text;
        EXPECT_EQ(read[0], c.reading.value_or(c.action)) << text << "\n" << actionText(read);
        // The bytes are compared with the first text even where the reading is another action,
        // which shows that the chosen reading loses nothing.
        EXPECT_EQ(written(read), text);
    }
    // Lines that look broken are sub-program calls, equations and text
    // arguments as the writer writes them: each reads back into its bytes.
    for (const char* body : { "N10 TC_LASER_ON(1,2", "N10 TC_LASER_ON(1,2))", "N10 G1)", "N10 MSG(\"open)", "N10 X1e5",
             "N10 G--1", "N10 X=AC(abc)", "N10 TC_LASER_ON(1,2x,3)", "N10 TC_LASER_ON(1,abc,3)",
             "N10 TC_LASER_ON(\"a\",2.5.1)", "N10 G1  X2", "N10 G1 ", "N10 ", "N10 \"a b\" c(d e) ) (" }) {
        // These bodies are given as text and not written from an action, so no reading is
        // prescribed for them; it is enough that the writer turns what was read into the same
        // bytes.
        const std::string text = std::string("START_TEXT\r\n") + body + "\r\nSTOP_TEXT\r\n";
        ActionList read;
        ASSERT_NO_THROW(read = readNcText(text)) << body;
        EXPECT_EQ(written(read), text) << actionText(read);
    }
    // The whole inside of the parentheses is one text here. Read as a list, abc would be a list
    // text, which TC_LASER_ON writes in quotes, and the line would come back as
    // TC_LASER_ON(1,"abc",3).
    EXPECT_EQ(readNcText("START_TEXT\r\nN10 TC_LASER_ON(1,abc,3)\r\nSTOP_TEXT\r\n")[0][0].second,
        Argument(std::string("1,abc,3")));
}

// --- A second reader, written from the grammar for this test alone --------

const std::vector<std::string> oracleKeywords { "AROT", "ATRANS", "ELSE", "ENDIF", "ROT", "TC_GAS_SUPPRESS_OFF",
    "TC_GAS_SUPPRESS_ON", "TC_PCS_PIERCE", "TC_SYNC_POS_SUPPRESS_OFF", "TC_SYNC_POS_SUPPRESS_ON", "TRANS", "ASPLINE",
    "BSPLINE", "CSPLINE", "BAUTO", "BNAT", "BTAN", "EAUTO", "ENAT", "ETAN", "FNORM", "FLIN", "FCUB", "NIBBLE_ON",
    "NIBBLE_OFF", "PUNCH_ON", "PUNCH_OFF", "TC_BEND_OFF", "TC_CLAMP_CYC", "TC_SUCTION_OFF", "TC_SUCTION_ON",
    "TC_TAP_OFF", "TC_TOOL_CHANGE", "TC_TOOL_LUBE_OFF", "TC_SOFTPUNCH_OFF", "TC_WHEEL_OFF", "TC_FORM_OFF",
    "TC_TANGTOOL_OFF", "TC_CARVE_OFF", "TC_GRIPPER_TRANS_ON", "TC_GRIPPER_TRANS_OFF", "STOPRE", "TC_BEAM_SUPPRESS_ON",
    "TC_BEAM_SUPPRESS_OFF" };
// Calls whose list elements are written without quotes.
const std::vector<std::string> oraclePlainCalls { "TC_LASERCORR_OFF", "TC_LASERCORR_ON", "SPLINEPATH",
    "TC_TOOL_POSITION", "TRAILON", "TC_TOOL_HEIGHT", "TC_TOOL_LOAD" };

// Statements split at blanks outside quotes and parentheses.
std::vector<std::string> splitStatements(const std::string& body)
{
    // The scan keeps a parenthesis depth and a quote flag, and a blank splits only when both are
    // clear. "M30 ;a (b" gives "M30" and ";a (b". The lists from RandomLists keep parentheses
    // balanced or inside quotes, which this simple count depends on.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // A comment or declaration is recognised only where a statement begins, since current is
        // still empty there. It takes the rest of the line whole, blanks and quotes included, so
        // nothing can follow it.
        if (!quoted && depth == 0 && current.empty() && (c == ';' || body.compare(i, 4, "DEF ") == 0)) {
            parts.push_back(body.substr(i));
            return parts;
        }
        // The blank after IF belongs to the statement, so "IF R1==1" stays in one piece. By the
        // next blank current is no longer just "IF", and the split happens as usual; a condition
        // may therefore hold no blank of its own.
        if (!quoted && depth == 0 && c == ' ' && current != "IF") {
            parts.push_back(current);
            current.clear();
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')') {
            --depth;
        }
        current += c;
    }
    // The last statement has no blank after it and would be lost without this line.
    parts.push_back(current);
    return parts;
}

ListElement element(const std::string& s)
{
    static const std::regex integer(R"(-?[0-9]+)");
    static const std::regex real(R"(-?[0-9]+\.[0-9]+)");
    // Quotes are tested first, so "12" in quotes stays a text while a bare 12 becomes an int. The
    // length test keeps a single quote character from counting as both the opening and the closing
    // one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    // stoi throws for numbers outside int. The random lists stay between -100000 and 100000, and
    // the patterns match the whole element, so "1.2.3" or "9ab" falls through to the text at the
    // end.
    if (std::regex_match(s, integer)) {
        return std::stoi(s);
    }
    if (std::regex_match(s, real)) {
        return std::stod(s);
    }
    return s;
}

ArgumentList elements(const std::string& s, char separator)
{
    // The quotes are kept in current, because element() needs them to tell a text from a number.
    // 1,"x,y",2 gives the three elements 1, x,y and 2. An empty input yields one empty text and
    // not an empty list, so the caller must deal with "()" beforehand.
    ArgumentList list;
    std::string current;
    bool quoted = false;
    for (const char c : s) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == separator && !quoted) {
            list.push_back(element(current));
            current.clear();
        } else {
            current += c;
        }
    }
    list.push_back(element(current));
    return list;
}

Instruction oracleStatement(const std::string& s)
{
    // Group 1 is the address, with its "=" where it has one. Group 3 is AC or IC and group 4 its
    // value; group 5 is a plain number and group 6 its fraction, present only for a real.
    // "CR==AC(2.0)" matches with "CR=" as the address, and the second "=" belongs to the movement
    // form.
    static const std::regex address(
        R"((CR=|RPL=|V1=|V2=|S0=|F|G|I|J|M|P|X|Y|Z)(=(AC|IC)\((.*)\)|(-?[0-9]+(\.[0-9]+)?)))");
    // C1=DC is listed apart because the character class for call names does not admit "=".
    static const std::regex call(R"(([A-Z0-9_]+|C1=DC)\((.*)\))");
    static const std::regex onlyNumbers(R"(-?[0-9.]+(,-?[0-9.]+)*)");
    std::smatch m;
    // The order of the tests matters. Comments, declarations and conditions may contain anything,
    // including text that looks like a call or an equation, so they are taken before the patterns
    // are tried.
    if (s.starts_with(";")) {
        return { Opcode::COMMENT, s.substr(1) };
    }
    if (s.starts_with("DEF ")) {
        return { Opcode::DEF, elements(s.substr(4), ' ') };
    }
    if (s.starts_with("IF ")) {
        return { Opcode::IF, s.substr(3) };
    }
    if (std::find(oracleKeywords.begin(), oracleKeywords.end(), s) != oracleKeywords.end()) {
        return { *opcodeFromName(s), 0 };
    }
    if (std::regex_match(s, m, address)) {
        const std::string letters = m[1].str();
        // The opcode's name has no "=", so "CR=" is looked up as "CR".
        const std::string name = letters.ends_with("=") ? letters.substr(0, letters.size() - 1) : letters;
        const Opcode op = *opcodeFromName(name);
        if (m[3].matched) {
            return { op, MV { std::stod(m[4].str()), m[3].str() == "AC" ? MV::Type::AC : MV::Type::IC } };
        }
        // A real after one of these five letters comes back as a MODAL movement value, after any
        // other address as a plain double. RandomLists::argumentFor draws its arguments by the
        // same rule, so the two have to change together.
        const bool coordinate = name == "X" || name == "Y" || name == "Z" || name == "I" || name == "J";
        if (m[6].matched) {
            const double v = std::stod(m[5].str());
            return coordinate ? Instruction { op, MV { v, MV::Type::MODAL } } : Instruction { op, v };
        }
        return { op, std::stoi(m[5].str()) };
    }
    if (std::regex_match(s, m, call)) {
        const std::string head = m[1].str();
        const std::string inner = m[2].str();
        const Opcode op = head == "C1=DC" ? Opcode::PUNCHROT : *opcodeFromName(head);
        // "()" is always taken as an empty list. An empty text would look the same, but
        // RandomLists never makes one for a call, as word() has at least one character.
        if (inner.empty()) {
            return { op, ArgumentList {} };
        }
        // A call that quotes its list texts can show bare letters only if its argument was a
        // single text. MSG(Hello) is therefore a text, while MSG("Hello") and MSG(1,2.5) are
        // lists. For the plain calls bare words are ordinary elements, so TC_LASERCORR_ON(a) is a
        // list of one.
        const bool plain = std::find(oraclePlainCalls.begin(), oraclePlainCalls.end(), head) != oraclePlainCalls.end();
        if (!plain && inner.find('"') == std::string::npos && !std::regex_match(inner, onlyNumbers)) {
            return { op, inner };
        }
        return { op, elements(inner, ',') };
    }
    // What fits no other form is an equation if it contains "=" and a sub-program call if not, so
    // "R1=R2+1" and "SUB_7" go different ways.
    return { s.find('=') != std::string::npos ? Opcode::EQUATION : Opcode::SUBROUTINE, s };
}

ActionList oracleRead(const std::string& text)
{
    ActionList list;
    std::istringstream in(text);
    std::string row;
    // getline cuts at the line feed and leaves the carriage return in the row, which is why the
    // comparisons and the pattern here all end in \r.
    std::getline(in, row);
    EXPECT_EQ(row, "START_TEXT\r");
    static const std::regex numbered(R"(N([0-9]+) (.*)\r)");
    // Numbers must run 10, 20, 30 without a gap, which also shows that actions without a statement
    // used up no number.
    int expectedNumber = 10;
    while (std::getline(in, row) && row != "STOP_TEXT\r") {
        std::smatch m;
        if (!std::regex_match(row, m, numbered)) {
            ADD_FAILURE() << "not a numbered line: " << row;
            continue;
        }
        EXPECT_EQ(std::stoi(m[1].str()), expectedNumber);
        expectedNumber += 10;
        Action action;
        for (const std::string& statement : splitStatements(m[2].str())) {
            action.push_back(oracleStatement(statement));
        }
        list.push_back(std::move(action));
    }
    // The loop ends either at the closing line or when the text runs out; this check tells the two
    // apart.
    EXPECT_EQ(row, "STOP_TEXT\r");
    return list;
}

// Random actions whose every instruction has a single reading, and the list
// that reading gives back (no-form instructions and empty lines vanish).
struct RandomLists {
    // A fixed seed makes a failing round come back in the next run. The engine's sequence is set
    // by the C++ standard, but how the distributions use it is not, so another standard library
    // may draw other lists.
    std::mt19937 rng { 20261219 };

    // Gives 0 to n - 1, so n has to be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // A whole number of thousandths has at most three decimals, so nothing is rounded away when it
    // is printed: 1234567 becomes 1234.567, is written like that and reads back as the same
    // double. With finer values the comparison for equality would fail.
    double thousandths() { return std::uniform_int_distribution<int>(-2000000, 2000000)(rng) / 1000.0; }
    std::string word()
    {
        // The first character is a letter or an underscore, so a word never looks like a number.
        // The words hold no blank, comma, quote or parenthesis either, which is what allows them
        // to stand bare in a list or declaration.
        static const std::string letters = "ABCDEFGHKLNOQTUWabcdefghk_";
        std::string w(1, letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))]);
        const int n = pick(8);
        for (int i = 0; i < n; ++i) {
            // The 15 is the length of the literal. A larger bound would reach its terminating
            // null, so both must change together; the same holds for the 13 in quotedText().
            w += "abcdefXYZ019_-."[static_cast<std::size_t>(pick(15))];
        }
        return w;
    }
    std::string quotedText()
    {
        // May stay empty and may hold blanks, commas and parentheses, as the quotes around it
        // protect them. A quote character is left out, because it would end the text early.
        std::string w;
        const int n = pick(10);
        for (int i = 0; i < n; ++i) {
            w += "ab Z9,()=;.-_"[static_cast<std::size_t>(pick(13))];
        }
        return w;
    }
    ListElement number()
    {
        if (pick(2) == 0) {
            return std::uniform_int_distribution<int>(-100000, 100000)(rng);
        }
        return thousandths();
    }
    ArgumentList list(int minimum, bool quotedStrings)
    {
        ArgumentList l;
        // The length runs from minimum to minimum + 4, and about one element in three is a text.
        const int n = minimum + pick(5);
        for (int i = 0; i < n; ++i) {
            if (pick(3) == 0) {
                l.emplace_back(quotedStrings ? quotedText() : word());
            } else {
                l.push_back(number());
            }
        }
        return l;
    }

    Argument argumentFor(Opcode op, const Statement& s)
    {
        const std::string_view name = opcodeName(op);
        switch (s.form) {
        case StatementForm::keyword:
        case StatementForm::none:
            // Both readers give a keyword the argument 0, so any other value here would make the
            // comparison fail. For an opcode without a statement the value does not matter, as
            // make() leaves it out of the expected list.
            return 0;
        case StatementForm::argument:
            // The "=" is what tells the two apart on reading: an equation has to contain one and a
            // sub-program name must not.
            if (op == Opcode::EQUATION) {
                return "R" + std::to_string(pick(100)) + "=R" + std::to_string(pick(100)) + "+1";
            }
            return "SUB_" + std::to_string(pick(1000));
        case StatementForm::address:
            if (op == Opcode::IF) {
                return "R" + std::to_string(pick(100)) + "==" + std::to_string(pick(9));
            }
            if (op == Opcode::COMMENT) {
                // The single quote in the middle is never closed. In a comment it has no meaning,
                // and a reader that counted quotes there would be found out.
                return quotedText() + "\"" + quotedText();
            }
            if (op == Opcode::DEF) {
                // At least one element, since the writer refuses an empty declaration.
                return list(1, false);
            }
            if (pick(3) == 0) {
                return MV { thousandths(), pick(2) == 0 ? MV::Type::AC : MV::Type::IC };
            }
            if (name == "X" || name == "Y" || name == "Z" || name == "I" || name == "J") {
                if (pick(3) == 0) {
                    return pick(1000);
                }
                // A plain double would be written the same way but read back as this movement
                // value, so it would not compare equal. The other addresses have it the other way
                // round and get a double below.
                return MV { thousandths(), MV::Type::MODAL };
            }
            return pick(2) == 0 ? Argument(pick(1000)) : Argument(thousandths());
        case StatementForm::call:
            if (s.rule == ArgumentRule::T) {
                // The first two elements are texts because the writer puts quotes around them; the
                // rest is written bare and so uses words without separators.
                ArgumentList l { quotedText(), quotedText() };
                for (const ListElement& e : list(0, false)) {
                    l.push_back(e);
                }
                return l;
            }
            if (s.rule == ArgumentRule::B) {
                return list(0, false);
            }
            if (pick(4) == 0) {
                // A bare word without quotes, and never a number, is read back as one text and not
                // as a list.
                return word();
            }
            return list(0, true);
        }
        return 0;
    }

    // Returns the list to write and the list a reader should give back. They differ by the
    // instructions without a statement and by the actions that hold nothing else. The second list
    // can be empty, in which case the writer refuses the first one.
    std::pair<ActionList, ActionList> make(std::size_t actions)
    {
        ActionList list;
        ActionList expected;
        for (std::size_t a = 0; a < actions; ++a) {
            Action action;
            Action back;
            const int n = 1 + pick(6);
            for (int i = 0; i < n; ++i) {
                auto op = static_cast<Opcode>(pick(opcodeCount));
                // A comment and a declaration run to the end of the line.
                if ((op == Opcode::COMMENT || op == Opcode::DEF) && i + 1 < n) {
                    // Anything after a comment or declaration would be read as part of it, so
                    // these two stay only in the last place of an action and become M elsewhere.
                    op = Opcode::M;
                }
                const Statement s = statementOf(op);
                Instruction instruction { op, argumentFor(op, s) };
                if (s.form != StatementForm::none) {
                    // The copy has to be taken before the instruction is moved into the action
                    // below.
                    back.push_back(instruction);
                }
                action.push_back(std::move(instruction));
            }
            if (!back.empty()) {
                expected.push_back(std::move(back));
            }
            list.push_back(std::move(action));
        }
        return { list, expected };
    }
};

TEST(NcTextReader, RandomListsOfEveryOpcodeComeBackThroughBothReaders)
{
    RandomLists random;
    std::vector<bool> opcodeSeen(opcodeCount, false);
    for (int round = 0; round < 200; ++round) {
        const auto [list, expected] = random.make(1 + static_cast<std::size_t>(random.pick(40)));
        for (const Action& action : list) {
            for (const Instruction& instruction : action) {
                opcodeSeen[static_cast<std::size_t>(instruction.first)] = true;
            }
        }
        // No line would be written, which the writer treats as an error, so there is nothing to
        // compare.
        if (expected.empty()) {
            continue;
        }
        const std::string text = written(list);
        // The second reader shares little more than the opcode names with the code under test. If
        // it agrees with the expected list and readNcText does not, the fault is likely in the
        // reader; if both disagree, the written text is the first place to look.
        const ActionList fromOracle = oracleRead(text);
        EXPECT_EQ(fromOracle, expected) << text << "\n" << actionText(fromOracle);
        ActionList fromReader;
        ASSERT_NO_THROW(fromReader = readNcText(text)) << text;
        EXPECT_EQ(fromReader, expected) << text << "\n" << actionText(fromReader);
        EXPECT_EQ(written(fromReader), text);
        // The expectations do not stop the loop, so it ends after the first failing round to keep
        // the report short. The count after the loop may then fail as well, merely because fewer
        // rounds were drawn.
        if (HasFailure()) {
            break;
        }
    }
    // With 200 rounds of 1 to 40 actions and 1 to 6 instructions each, some 14000 opcodes are
    // drawn. COMMENT and DEF come up less often than the rest, as make() keeps them only in the
    // last place.
    EXPECT_EQ(std::count(opcodeSeen.begin(), opcodeSeen.end(), true), opcodeCount);
}

// --- Every opcode with every argument kind ---------------------------------

// Texts of every class the reader has to tell apart from the other
// statements: empty, words, words beginning with a digit, numbers in the
// printed form and in forms never printed, blanks, quotes, separators,
// parentheses, "=", the starts of comments, declarations and conditions,
// statements of their own, and line breaks (which the writer refuses).
const std::vector<std::string> textClasses { "", "word", "9lives", "12", "-3.5", "1.50", "007", "-0", "1e5", "a b",
    "two  blanks", " lead", "trail ", "\"q\"", "a\"b", "\"", "x,y", ",", "(p)", "f(", ")", "R1=2", "=AC(1.0)", "=IC(x)",
    ";c", "DEF R", "IF x", "AROT", "X1", "X", "MSG(1)", "C1=DC(2)", "TC_TOOL_LOAD(a)", "N10", "\"a b\",1", "a\nb",
    "\r" };

// Whether the writer can write the instruction: rules B, D and EQ have no
// form for a movement value, rule D none for an empty list, and no text the
// statement writes may hold a line break.
bool writable(const Instruction& instruction)
{
    const Statement s = statementOf(instruction.first);
    // These two forms write no argument at all, so even a line break in it does no harm.
    if (s.form == StatementForm::none || s.form == StatementForm::keyword) {
        return true;
    }
    const auto breaks = [](const std::string& t) { return t.find_first_of("\r\n") != std::string::npos; };
    const Argument& a = instruction.second;
    if (std::holds_alternative<MV>(a)) {
        // Rule A has the AC and IC forms. Rule T accepts the value because it writes "()" for
        // anything that is not a list of two or more, and so never has to print it.
        return s.rule == ArgumentRule::A || s.rule == ArgumentRule::T;
    }
    if (const auto* text = std::get_if<std::string>(&a)) {
        return s.rule == ArgumentRule::T || !breaks(*text);
    }
    if (const auto* list = std::get_if<ArgumentList>(&a)) {
        if (s.rule == ArgumentRule::D && list->empty()) {
            return false;
        }
        // Such a list is written as "()", so its texts never reach the line and may hold a line
        // break.
        if (s.rule == ArgumentRule::T && list->size() < 2) {
            return true;
        }
        return std::none_of(list->begin(), list->end(), [&](const ListElement& e) {
            return std::holds_alternative<std::string>(e) && breaks(std::get<std::string>(e));
        });
    }
    // Integers and doubles remain. A NaN or an infinity would be refused by the writer but counts
    // as writable here, so callers must pass finite numbers only.
    return true;
}

// The refusals of the writer are logged as warnings; thousands of them say
// nothing here.
class WarningsUnlogged {
public:
    // The level is read before it is changed, and the destructor puts it back on every way out of
    // the test, including the early returns after a fatal failure.
    WarningsUnlogged()
        : m_level(spdlog::default_logger()->level())
    {
        spdlog::default_logger()->set_level(spdlog::level::err);
    }
    ~WarningsUnlogged() { spdlog::default_logger()->set_level(m_level); }
    // A copy would set the level back a second time, possibly while the first object is still
    // meant to keep the log quiet.
    WarningsUnlogged(const WarningsUnlogged&) = delete;
    WarningsUnlogged& operator=(const WarningsUnlogged&) = delete;

private:
    spdlog::level::level_enum m_level;
};

// Written, read back and written again: the same bytes. Where the writer
// refuses, exactly the instructions it has no form for are the cause.
// Sets `written` to whether the writer wrote the list.
void expectRoundTrip(const ActionList& list, bool& written)
{
    // The ASSERT macros return from the function they stand in and need it to be void, so the
    // result goes out through the parameter. That parameter hides the helper written() here, and
    // the grammar is called directly, as a refusal is a valid outcome.
    written = false;
    bool all = true;
    bool anyLine = false;
    for (const Action& action : list) {
        for (const Instruction& instruction : action) {
            // The writer should succeed exactly when each instruction can be written and at least
            // one of them has a statement. One refused instruction fails the whole list.
            all = all && writable(instruction);
            anyLine = anyLine || statementOf(instruction.first).form != StatementForm::none;
        }
    }
    TextCodeGrammar grammar;
    std::string text;
    const bool ok = grammar.generate(list, text);
    ASSERT_EQ(ok, all && anyLine) << grammar.error() << "\n" << actionText(list);
    if (!ok) {
        return;
    }
    // Set before the text is read back, so it tells what the writer did even if a check below
    // fails.
    written = true;
    ActionList back;
    ASSERT_NO_THROW(back = readNcText(text)) << text;
    TextCodeGrammar again;
    std::string second;
    ASSERT_TRUE(again.generate(back, second)) << again.error() << "\n" << text;
    // The texts are compared and not the lists, because different arguments can share a text: 1e-4
    // and 0.0 both print as 0.0, and what comes back is the printed value.
    ASSERT_EQ(second, text) << actionText(back);
}

std::vector<Argument> everyArgumentKind()
{
    // The ends of the int range must come through unchanged. Of the doubles, 1e-4 and -0.0 print
    // as 0.0 and 0.0005 as 0.001, so rounding takes place on the first writing and must not happen
    // again on the second.
    std::vector<Argument> arguments { 0, -7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0.0,
        -2.5, 1e-4, 0.0005, -0.0, 1e20 };
    for (const MV::Type type : { MV::Type::MODAL, MV::Type::AC, MV::Type::IC }) {
        for (const double v : { 0.0, -5.0, 12.3456, 1e-4 }) {
            arguments.emplace_back(MV { v, type });
        }
    }
    for (const std::string& t : textClasses) {
        arguments.emplace_back(t);
        arguments.emplace_back(ArgumentList { t });
        // The same text stands first and last, so it is tried next to a number on either side and,
        // under rule T, both in a quoted place and in the bare part.
        arguments.emplace_back(ArgumentList { t, 1, t });
    }
    arguments.emplace_back(ArgumentList {});
    arguments.emplace_back(ArgumentList { 5 });
    arguments.emplace_back(ArgumentList { -2.5 });
    // Two elements are the fewest for which TC_TOOL_LOAD writes its list, here with both quoted
    // texts empty.
    arguments.emplace_back(ArgumentList { std::string(""), std::string("") });
    arguments.emplace_back(ArgumentList { 1, std::string("S2"), 40, 100 });
    arguments.emplace_back(ArgumentList { std::string("a"), std::string("b"), 3, std::string("c"), 0.125 });
    arguments.emplace_back(ArgumentList { 1.5, std::string("x,y"), std::string("a\"b"), std::string("") });
    return arguments;
}

// Every opcode with every argument, alone on its line and between two
// other statements.
TEST(NcTextReader, EveryOpcodeWithEveryArgumentKindRoundTrips)
{
    const WarningsUnlogged quiet;
    const std::vector<Argument> arguments = everyArgumentKind();
    int written = 0;
    for (std::int32_t op = 0; op < opcodeCount; ++op) {
        const auto opcode = static_cast<Opcode>(op);
        for (const Argument& argument : arguments) {
            SCOPED_TRACE(std::string(opcodeName(opcode)));
            const Instruction instruction { opcode, argument };
            bool alone = false;
            bool between = false;
            // The extra M30 line makes sure the list has something to write even if the
            // instruction has no statement. Without it such an opcode would be refused as an empty
            // program.
            expectRoundTrip({ { instruction }, { { Opcode::M, 30 } } }, alone);
            // For a comment or declaration the X2.5 behind it is read as part of its text. The
            // bytes still come back, which is all expectRoundTrip compares.
            expectRoundTrip({ { { Opcode::G, 1 }, instruction, { Opcode::X, MV { 2.5, MV::Type::MODAL } } } }, between);
            // A failed ASSERT leaves only expectRoundTrip itself, so the test has to stop by its
            // own return.
            if (HasFatalFailure()) {
                return;
            }
            // Whether an instruction can be written must not depend on its neighbours.
            EXPECT_EQ(alone, between);
            written += alone ? 1 : 0;
        }
    }
    // Only movement values under rules B, D and EQ, the empty declaration and
    // line breaks have no form.
    EXPECT_GT(written, opcodeCount * static_cast<int>(arguments.size()) * 9 / 10);
}

// Random lists that draw the opcode, the argument's alternative, the
// movement type, the list elements' alternatives and the text classes
// uniformly, so that statements of every kind meet on one line.
TEST(NcTextReader, RandomListsOfEveryArgumentKindRoundTrip)
{
    const unsigned seed = 20270108;
    std::mt19937 rng(seed);
    const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // An integer divided by 1 to 100000 has up to five decimals. 1234567 / 100000 is 12.34567 and
    // prints as 12.346, so unlike thousandths() this also reaches values that get rounded.
    const auto number = [&]() {
        return std::uniform_int_distribution<int>(-2000000, 2000000)(rng)
            / std::pow(10.0, static_cast<double>(pick(6)));
    };
    const auto text = [&]() {
        // Two texts in three come from the prepared classes. The others are up to seven random
        // characters, where quotes and parentheses need not match.
        if (pick(3) > 0) {
            return textClasses[pick(textClasses.size())];
        }
        static const std::string alphabet = "ab Z9,()=;.\"-_";
        std::string t;
        for (std::size_t n = pick(8); n > 0; --n) {
            t += alphabet[pick(alphabet.size())];
        }
        return t;
    };
    // Has to equal the number of StatementForm values, because the form is used as an index into
    // the table below; a further form would reach past its end.
    constexpr std::size_t forms = 5;
    constexpr std::size_t alternatives = std::variant_size_v<Argument>;
    std::vector<int> opcodeDrawn(opcodeCount, 0);
    std::vector<int> formAndAlternative(forms * alternatives, 0);
    std::vector<int> movementTypes(3, 0);
    std::vector<int> elementAlternatives(std::variant_size_v<ListElement>, 0);
    std::vector<int> listSizes(3, 0); // empty, one, more
    const WarningsUnlogged quiet;
    int written = 0;
    for (int round = 0; round < 10000; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
        ActionList list;
        // The bound is drawn once, in the loop's initialiser. Counting up against pick(12) in the
        // condition would draw a new bound on each pass and make short lists far more likely.
        for (std::size_t a = 1 + pick(12); a > 0; --a) {
            Action action;
            for (std::size_t i = 1 + pick(6); i > 0; --i) {
                const auto op = static_cast<Opcode>(pick(opcodeCount));
                const std::size_t alternative = pick(alternatives);
                Argument argument;
                switch (alternative) {
                case 0:
                    argument = std::uniform_int_distribution<int>(-100000, 100000)(rng);
                    break;
                case 1:
                    argument = number();
                    break;
                case 2: {
                    const std::size_t type = pick(3);
                    // The numbers 0 to 2 stand for the three movement types in the cast below, and
                    // the counter shows after the loop that each was drawn.
                    ++movementTypes[type];
                    argument = MV { number(), static_cast<MV::Type>(type) };
                    break;
                }
                case 3:
                    argument = text();
                    break;
                default: {
                    ArgumentList l;
                    // A third of the lists are empty by the first draw and some by the second,
                    // together four in nine. That gives the "()" forms and the refused empty
                    // declaration a fair share.
                    for (std::size_t n = pick(3) == 0 ? 0 : pick(6); n > 0; --n) {
                        const std::size_t e = pick(std::variant_size_v<ListElement>);
                        ++elementAlternatives[e];
                        if (e == 0) {
                            l.emplace_back(std::uniform_int_distribution<int>(-1000, 1000)(rng));
                        } else if (e == 1) {
                            l.emplace_back(number());
                        } else {
                            l.emplace_back(text());
                        }
                    }
                    // Sizes of two and more share the last counter.
                    ++listSizes[std::min<std::size_t>(l.size(), 2)];
                    argument = std::move(l);
                    break;
                }
                }
                ++opcodeDrawn[static_cast<std::size_t>(op)];
                // The table is flat: form f with alternative a has the index f * alternatives + a,
                // and the report after the loop gets both back by division and remainder. The
                // argument is moved away in the next statement, so the counters work on the drawn
                // number instead.
                ++formAndAlternative[static_cast<std::size_t>(statementOf(op).form) * alternatives + alternative];
                action.emplace_back(op, std::move(argument));
            }
            list.push_back(std::move(action));
        }
        bool wrote = false;
        expectRoundTrip(list, wrote);
        if (HasFatalFailure()) {
            return;
        }
        written += wrote ? 1 : 0;
    }
    // Every class was drawn, and most lists were written (a refused one
    // holds an argument the grammar has no form for).
    for (std::int32_t op = 0; op < opcodeCount; ++op) {
        // These checks guard the test itself: if a change to the drawing left out an opcode or a
        // pairing, the round trips would still pass while covering less.
        EXPECT_GT(opcodeDrawn[static_cast<std::size_t>(op)], 0) << opcodeName(static_cast<Opcode>(op));
    }
    for (std::size_t k = 0; k < formAndAlternative.size(); ++k) {
        EXPECT_GT(formAndAlternative[k], 0) << "form " << k / alternatives << ", alternative " << k % alternatives;
    }
    // No counter may still be zero in any of the three tables.
    for (const auto* counts : { &movementTypes, &elementAlternatives, &listSizes }) {
        EXPECT_EQ(std::count(counts->begin(), counts->end(), 0), 0);
    }
    EXPECT_GT(written, 5000);
}

// Mutated texts must be read or refused with the reader's own error, never
// end the process (the sanitizer builds run this too).
TEST(NcTextReader, FuzzedTextIsReadOrRefused)
{
    RandomLists random;
    // The edits have their own engine, so changing how they are drawn leaves the lists from
    // RandomLists as they were.
    std::mt19937 rng(77);
    // Mostly characters that carry structure in NC text, such as N, digits, quotes, parentheses
    // and line ends, so that many edits hit the frame, the line numbers or the limits of a
    // statement.
    const std::string alphabet = "N0123456789 .-=()\",;XYGIJFMCDEFRST_\r\n";
    int refused = 0;
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        TextCodeGrammar writer;
        // A list whose actions hold nothing but opcodes without a statement is refused, and the
        // round is left out.
        if (!writer.generate(random.make(1 + static_cast<std::size_t>(random.pick(6))).first, text)) {
            continue;
        }
        const int edits = 1 + std::uniform_int_distribution<int>(0, 5)(rng);
        // Deletions could in principle use up the text, and size() - 1 below would then wrap
        // around.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
            const char c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 2:
                text.erase(at, 1);
                break;
            default:
                // substr makes a copy of up to 16 bytes before the insertion moves anything, and
                // it stops at the end of the text by itself. Doubling a piece can repeat a line
                // number or a whole STOP_TEXT.
                text.insert(at, text.substr(at, 16));
                break;
            }
        }
        try {
            const ActionList list = readNcText(text);
            ++read;
            // What is read is a valid list: writable unless it holds nothing.
            std::string out;
            // The outcome is not checked, so a refusal by the writer is no failure; the step has
            // to end without a crash or an exception of another type.
            TextCodeGrammar grammar;
            (void)grammar.generate(list, out);
        } catch (const nkcam::Exception&) {
            ++refused;
        }
    }
    // Both counts must be above zero. If all texts were refused, or none, the edits would be
    // exercising just one side of the reader.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

} // namespace
