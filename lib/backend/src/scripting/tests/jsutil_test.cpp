// util through the engine: texts, numbers, bytes, compression, CSV, XML, keys,
// the log calls, the debug flag, the program's name and translate.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/processtype.h>
#include <kelo/base/documentgraph/translater.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

// Scripts that turn an ArrayBuffer into a list of byte values and back.
const QString byteHelpers = QStringLiteral("function bytes(b) { return Array.prototype.slice.call(new Uint8Array(b)); }"
                                           "function buffer(list) { return new Uint8Array(list).buffer; }");

class JsUtilTest : public ::testing::Test {
protected:
    // Fixes the locale so that the expected number texts do not depend on the machine. QLocale's
    // default is shared by the whole process, hence the restore in TearDown.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(m_locale); }

    // The helpers are put in front of every script, so bytes and buffer are at hand everywhere.
    // Function declarations have no value of their own, so the result is still that of the
    // script's last expression.
    QVariant run(const QString& script) { return runText(engine, "u", byteHelpers + script).returnValue; }

    // The message of the script error the expression raises.
    QString errorOf(const QString& expression)
    {
        // The expression becomes a statement inside the try block; if nothing is thrown, the text
        // 'no error' comes back and fails the comparison.
        return run(QStringLiteral("try { %1; 'no error' } catch (e) { e.message }").arg(expression)).toString();
    }

    // Each test gets a fresh engine, so state such as the debug flag does not carry over from one
    // test to the next.
    MainScriptEngine engine { false, false, {}, std::nullopt };

private:
    // A default-constructed QLocale takes the current default. The fixture is constructed before
    // SetUp runs, so this holds the locale from before the change.
    QLocale m_locale;
};

TEST_F(JsUtilTest, LogCallsWriteTheMessageUnchangedAtTheirLevel)
{
    LogCapture log;
    // The braces in the first message would be a placeholder if the text were used as a format
    // string; they must arrive as written.
    EXPECT_EQ(run("[kelo.util.info('i {} 1'), kelo.util.warn('w'), kelo.util.error('e'), kelo.util.info('')]"
                  ".map(function (v) { return typeof v; })"),
        QVariant(QVariantList { "undefined", "undefined", "undefined", "undefined" }));
    const std::vector<kelo::testing::LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, spdlog::level::info);
    EXPECT_EQ(lines[0].message, "i {} 1");
    // The log line carries the name of the C++ function that logs, so renaming infoImpl, warnImpl
    // or errorImpl breaks these checks.
    EXPECT_EQ(lines[0].function, "infoImpl");
    EXPECT_EQ(lines[1].level, spdlog::level::warn);
    EXPECT_EQ(lines[1].message, "w");
    EXPECT_EQ(lines[1].function, "warnImpl");
    EXPECT_EQ(lines[2].level, spdlog::level::err);
    EXPECT_EQ(lines[2].message, "e");
    EXPECT_EQ(lines[2].function, "errorImpl");
    // An empty message still makes a line of its own.
    EXPECT_EQ(lines[3].message, "");
}

TEST_F(JsUtilTest, ErrorRaisesNoScriptError)
{
    // The script runs on to its last expression after the error call, which only writes to the
    // log.
    EXPECT_EQ(runText(engine, "u", "kelo.util.error('bad'); 1").type, kelo::ScriptResult::Type::Success);
}

TEST_F(JsUtilTest, AMessageWithoutTextFormIsAConversionError)
{
    LogCapture log;
    // An object is refused instead of being logged in JavaScript's generic text for objects, and
    // the check below makes sure no warning was written.
    EXPECT_EQ(run("try { kelo.util.warn({}); 'no' } catch (e) { e.message }"),
        QVariant(
            R"(Error converting script argument of type string (argument 1 "message" is an object) for function "warn")"));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string> {});
}

TEST_F(JsUtilTest, TranslateGivesTheSourceTextOfEachKindOfKeyWithoutACatalogue)
{
    struct Case {
        const char* key;
        const char* text;
    };
    // The texts do not follow from the keys by a rule: ManufacturingGraph gives graph and
    // edit_flip_side_usage gives edit_bottom_usage, so only a table lookup can pass. Punctuation
    // belongs to the key as well; without its final dot, tables_inconsistent_text is a missing key
    // in a later test.
    const std::vector<Case> cases {
        { "SetupTime", "setup_time" },
        { "SetupTimeAbbr", "setup_time_abbr" },
        { "DimXInMm", "dim_x_in_mm" },
        { "lowerLeft", "lower_left" },
        { "evaporate_beforeEachPart", "evaporate_before_each_part" },
        { "ManufacturingGraph", "graph" },
        { "edit_flip_side_usage", "edit_bottom_usage" },
        { "lttIdentifier", "ltt_identifer" },
        { "paletteChangeLiftMasterSortPullingDevice", "loading_system_palette_change_lift_master_sort_pulling_device" },
        { "Material", "material" },
        { "material", "material" },
        { "file_adding_error_description_unsupported_format", "file_adding_error_description_unsupported_format" },
        { "tables_inconsistent_text.", "tables_inconsistent_text." },
        { "set_as_external_table(s)?", "set_as_external_table(s)?" },
        { "maximal_node_excl_manufacturing_time", "maximal_node_excl_manufacturing_time" },
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run(QStringLiteral("kelo.util.translate('%1')").arg(c.key)), QVariant(QString::fromUtf8(c.text)));
    }
    // A key that is found logs nothing at any level.
    EXPECT_TRUE(log.lines().empty());
}

// Scripts pass a process type's identifier to show it: every one of them
// has its display name, and none is a missing key.
TEST_F(JsUtilTest, TranslateGivesEveryProcessTypeItsDisplayName)
{
    // Serves as the reference: the script's answer must equal what this object gives for the enum
    // value itself.
    const kelo::Translater translater;
    LogCapture log;
    for (const auto& entry : kelo::processTypeNames) {
        // The name is read by pointer and length, so the conversion does not rely on a terminating
        // zero.
        const QString identifier = QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        SCOPED_TRACE(identifier.toStdString());
        EXPECT_EQ(run(QStringLiteral("kelo.util.translate('%1')").arg(identifier)).toString().toStdString(),
            translater.processTypeName(entry.value).toStdString());
    }
    // Pins the size of the table, so adding or removing a process type means changing this number
    // too.
    EXPECT_EQ(std::size(kelo::processTypeNames), 57u);
    // The streamed message is evaluated only when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
}

TEST_F(JsUtilTest, AKeyWithoutEntryIsLoggedAndComesBackUnchanged)
{
    // The first key differs from the known SetupTime only in the case of one letter, which shows
    // that the lookup minds case.
    for (const char* key : { "setupTime", "", "tables_inconsistent_text" }) {
        SCOPED_TRACE(key);
        // A new capture for each key, so that the list compared below holds that key's message
        // alone.
        LogCapture log;
        EXPECT_EQ(run(QStringLiteral("kelo.util.translate('%1')").arg(key)), QVariant(QString::fromUtf8(key)));
        EXPECT_EQ(log.messages(spdlog::level::err),
            std::vector<std::string> {
                std::string("util.translate(): Missing key in translation map: \"") + key + "\"" });
    }
}

TEST_F(JsUtilTest, NumberAndCurrencyTextsFollowTheDefaultLocale)
{
    struct Case {
        const char* expression;
        const char* text;
    };
    // Ties round away from zero: 2.5 without decimals gives 3, and 1234567.25 with one decimal
    // ends in .3, where rounding to even would give 2 and .2. Numeric text such as '12.5' is taken
    // as a number, and a negative amount stands in parentheses.
    const std::vector<Case> cases {
        { "toNumberString(1234.5, 2)", "1,234.50" },
        { "toNumberString(999.5, 2)", "999.50" },
        { "toNumberString(-1234567.25, 1)", "-1,234,567.3" },
        { "toNumberString('12.5', 2)", "12.50" },
        { "toNumberString(2.5, 0)", "3" },
        { "toCurrencyString(1234.5, 2)", "$1,234.50" },
        { "toCurrencyString(-1234.5, 2)", "($1,234.50)" },
        // -1: the currency's own number of decimals.
        { "toCurrencyString(7, -1)", "$7.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(QStringLiteral("kelo.util.%1").arg(c.expression)), QVariant(QString::fromUtf8(c.text)));
    }
    // The engine already exists when the locale changes, so the new texts show that the default is
    // read at each call and not once at construction.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(run("kelo.util.toNumberString(1234.5, 2)"), QVariant("1.234,50"));
    // The blank before the euro sign is a no-break space, so an ordinary one in the expectation
    // would not match.
    EXPECT_EQ(run("kelo.util.toCurrencyString(1234.5, 2)"), QVariant(QStringLiteral("1.234,50\u00a0\u20ac")));
}

TEST_F(JsUtilTest, AbsurdDigitCountsAreCappedAtTheDigitsADoubleCanCarry)
{
    // Uncapped, each call would build a text of a gigabyte.
    EXPECT_EQ(run("kelo.util.toNumberString(1, 1000000000).length"), QVariant(1 + 1 + 1074));
    // Counts the dollar sign, the digit 1, the decimal point and 1074 decimals, 1077 characters in
    // all.
    EXPECT_EQ(run("kelo.util.toCurrencyString(1, 1000000000).length"), QVariant(1 + 1 + 1 + 1074));
    // A request for exactly the cap gets all its decimals, so the limit itself is still allowed.
    EXPECT_EQ(run("kelo.util.toNumberString(1, 1074).length"), QVariant(1 + 1 + 1074));
}

TEST_F(JsUtilTest, NumberTextArgumentsThatDoNotConvertAreConversionErrors)
{
    // Arguments are counted from 1, and the message gives both the position and the parameter's
    // name.
    EXPECT_EQ(errorOf("kelo.util.toNumberString(1, {})"),
        QStringLiteral(R"(Error converting script argument of type number (argument 2 "digits" is an object) for )"
                       R"(function "toNumberString")"));
    // JavaScript itself would turn undefined into NaN; here it is an error.
    EXPECT_EQ(errorOf("kelo.util.toCurrencyString(undefined, 2)"),
        QStringLiteral(R"(Error converting script argument of type number (argument 1 "value" is undefined) for )"
                       R"(function "toCurrencyString")"));
}

TEST_F(JsUtilTest, BytesAndTextsConvertAsQtDoes)
{
    struct Case {
        const char* expression;
        const char* result;
    };
    // Text is read as UTF-8 up to the first zero byte, so 97, 98, 0, 99, 100 gives ab. An invalid
    // byte such as 255 becomes the replacement character; its literal is split because the b would
    // otherwise be read as part of the hex escape. Latin-1 has no euro sign, so that turns into a
    // question mark, byte 63. The value 0x4241 gives the bytes of AB, low byte first, which
    // assumes a little-endian machine.
    const std::vector<Case> cases {
        { "kelo.util.arrayBufferToString(kelo.util.toBase64(buffer([0, 250, 255, 97])))", "APr/YQ==" },
        // Characters outside the alphabet are skipped, padding is optional.
        { "bytes(kelo.util.fromBase64(kelo.util.stringToArrayBuffer('AP r/\\nYQ'))).join(',')", "0,250,255,97" },
        { "kelo.util.arrayBufferToString(buffer([97, 98, 0, 99, 100]))", "ab" },
        { "kelo.util.arrayBufferToString(buffer([]))", "" },
        { "kelo.util.arrayBufferToString(buffer([97, 255, 98]))",
            "a\xef\xbf\xbd"
            "b" },
        { "bytes(kelo.util.stringToArrayBuffer('a\u20ac')).join(',')", "97,226,130,172" },
        { "bytes(kelo.util.stringToLatin1('\u20ac\u00e9')).join(',')", "63,233" },
        // A typed array or a DataView gives the bytes it views.
        { "kelo.util.arrayBufferToString(kelo.util.toBase64(new Uint8Array([0, 250, 255, 97])))", "APr/YQ==" },
        { "kelo.util.arrayBufferToString(new Uint8Array([120, 97, 98, 120]).subarray(1, 3))", "ab" },
        { "kelo.util.arrayBufferToString(new DataView(new Uint8Array([120, 97, 98, 120]).buffer, 1, 2))", "ab" },
        { "kelo.util.arrayBufferToString(kelo.util.toBase64(new Int16Array([0x4241])))", "QUI=" },
        { "kelo.util.arrayBufferToString(kelo.util.toBase64(new Float64Array(0)))", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(QString::fromUtf8(c.expression)), QVariant(QString::fromUtf8(c.result)));
    }
}

TEST_F(JsUtilTest, CompressWritesQtsFormatAndUncompressReadsItBack)
{
    // Empty input gives just the four length bytes, without a zlib stream, and uncompress has to
    // accept that form as valid.
    EXPECT_EQ(run("bytes(kelo.util.compress(buffer([]))).join(',')"), QVariant("0,0,0,0"));
    EXPECT_EQ(run("kelo.util.uncompress(buffer([0, 0, 0, 0])).byteLength"), QVariant(0));
    // Length 3 big-endian, then a zlib header of the default level.
    EXPECT_EQ(run("bytes(kelo.util.compress(kelo.util.stringToArrayBuffer('abc'))).slice(0, 6).join(',')"),
        QVariant("0,0,0,3,120,156"));
    // Checks the content, since the byte check above covers only the length and the zlib header.
    EXPECT_EQ(run("kelo.util.arrayBufferToString(kelo.util.uncompress(kelo.util.compress("
                  "kelo.util.stringToArrayBuffer('abc'))))"),
        QVariant("abc"));
    // As compressible as data gets: the guard against forged lengths must
    // still let it through.
    EXPECT_EQ(run("var zeros = new Uint8Array(1000000);"
                  "var packed = kelo.util.compress(zeros.buffer);"
                  "[packed.byteLength < 2000, kelo.util.uncompress(packed).byteLength].join(',')"),
        QVariant("true,1000000"));
}

TEST_F(JsUtilTest, DamagedCompressedDataUncompressesToNothing)
{
    struct Case {
        const char* name;
        const char* data;
    };
    // The first case is shorter than the four length bytes themselves. The cut stream keeps those
    // four and five bytes of zlib data. Setting the top length byte to 0x60 turns the length 3
    // into 0x60000003, which is 1610612739.
    const std::vector<Case> cases {
        { "shorter than its length", "buffer([1, 2, 3])" },
        { "no zlib stream", "buffer([0, 0, 0, 3, 1, 2, 3, 4, 5, 6])" },
        { "stream cut short", "kelo.util.compress(kelo.util.stringToArrayBuffer('abcabcabc')).slice(0, 9)" },
        // The length promises 1.5 GB for a few bytes: refused before
        // anything is allocated for it.
        { "forged length",
            "(function () { var b = new Uint8Array(kelo.util.compress("
            "kelo.util.stringToArrayBuffer('abc'))); b[0] = 0x60; return b.buffer; })()" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Damaged data raises no script error; the caller gets an empty buffer, the same as for
        // compressed empty input.
        EXPECT_EQ(run(QStringLiteral("var r = kelo.util.uncompress(%1); r instanceof ArrayBuffer && r.byteLength")
                          .arg(QString::fromUtf8(c.data))),
            QVariant(0));
    }
}

TEST_F(JsUtilTest, ParseCsvReadsRowsAndFields)
{
    struct Case {
        const char* input;
        const char* delimiter;
        // Rows joined by "|", fields by "/"; "undefined" when nothing is read.
        const char* rows;
    };
    // The raw literals leave escapes such as \r\n for the script's own parser, because a real line
    // break inside a quoted script text would be a syntax error. A lone \r, a lone \n and the pair
    // each end one row, and a final line break opens one more, empty row. Blanks vanish outside
    // quotes and stay inside them, a doubled quote stands for one, and text after a closing quote
    // spoils the whole input.
    const std::vector<Case> cases {
        { R"(a;b\r\n1;2)", ";", "a/b|1/2" },
        { "a;;b", ";", "a//b" },
        { "a;", ";", "a/" },
        { "", ";", "" },
        { R"(a\n)", ";", "a|" },
        { R"(a\rb\r\n\nc)", ";", "a|b||c" },
        { "\"x;y\"\"z\";w", ";", "x;y\"z/w" },
        { R"(" q \r\n";w)", ";", " q \r\n/w" },
        { " a b ; c ", ";", "ab/c" },
        { "\t\"a\" \t;b", ";", "a/b" },
        { "\"ab\"c;d", ";", "undefined" },
        // A quote that is not closed leaves no CSV text, not a cell of the rest.
        { "a;\"b c", ";", "undefined" },
        { "\"abc", ";", "undefined" },
        { R"(a;b\r\n\"c;d)", ";", "undefined" },
        { R"(\"a\r\nb;c)", ";", "undefined" },
        { "a,b;c", ",", "a/b;c" },
        { "\u00e4,\u20ac", ",", "\u00e4/\u20ac" },
        // Blanks are skipped before the separator test, so they never separate.
        { "a b\tc", " ", "abc" },
        { "a b\tc", "\t", "abc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The test for undefined comes first because map cannot be called on it. Both texts go
        // into one arg call, so a percent sequence in the input could not be taken for the second
        // placeholder.
        EXPECT_EQ(run(QStringLiteral("var r = kelo.util.parseCsv('%1', '%2');"
                                     "r === undefined ? 'undefined'"
                                     " : r.map(function (row) { return row.join('/'); }).join('|')")
                          .arg(QString::fromUtf8(c.input), QString::fromUtf8(c.delimiter))),
            QVariant(QString::fromUtf8(c.rows)));
    }
}

TEST_F(JsUtilTest, ParseCsvRefusesADelimiterThatIsNotOneCharacter)
{
    for (const char* delimiter : { ";;", "" }) {
        SCOPED_TRACE(delimiter);
        LogCapture log;
        const QString message
            = QStringLiteral("CSV separator invalid.  Expecting single character.  Got '%1'").arg(delimiter);
        // A bad delimiter raises a script error, unlike bad CSV text, which gives undefined.
        EXPECT_EQ(errorOf(QStringLiteral("kelo.util.parseCsv('a;b', '%1')").arg(delimiter)), message);
        // The thrown message is logged as well, once, with the script prefix in front.
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + message.toStdString() });
    }
}

TEST_F(JsUtilTest, ToXmlWritesTheJsonAsElementsWithoutIndentation)
{
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    struct Case {
        const char* json;
        const char* elements;
    };
    // Array items become elements with an empty name, and numbers, null and true are written as
    // their text. Angle brackets and ampersands in values are escaped. The last two inputs give
    // nothing beyond the declaration.
    const std::vector<Case> cases {
        { R"({"a":{"b":"1"}})", "<a><b>1</b></a>" },
        { R"({"a":[1,2],"c":"x<y&","n":null,"t":true})",
            "<a><>1</><>2</></a><c>x&lt;y&amp;</c><n>null</n><t>true</t>" },
        { R"({"<xmlattr>":{"k":"v"}})", "" },
        { R"({})", "" },
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Single quotes make the JSON a script text, since JSON uses double quotes itself.
        EXPECT_EQ(run(QStringLiteral("kelo.util.toXml(%1)")
                          .arg(QString::fromUtf8(R"(')") + QString::fromUtf8(c.json) + QStringLiteral("'"))),
            QVariant(declaration + QString::fromUtf8(c.elements)));
    }
    // Brackets inside strings are no nesting.
    const QString brackets(1000, QLatin1Char('['));
    // A thousand brackets are more than the nesting limit of 512 probed in the next test, so a
    // check that counted them inside strings would refuse this input.
    EXPECT_EQ(run(QStringLiteral("kelo.util.toXml('{\"s\":\"%1\"}')").arg(brackets)),
        QVariant(declaration + QStringLiteral("<s>") + brackets + QStringLiteral("</s>")));
    EXPECT_TRUE(log.messages(spdlog::level::err).empty());
}

TEST_F(JsUtilTest, ToXmlOfTextThatIsNoJsonLogsAndGivesTheDeclarationOnly)
{
    const QVariant declarationOnly(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    // These rows are script expressions and bring their own quotes. Joining an array of n empty
    // items gives n - 1 copies of the separator, so 200001 means 200000 brackets and 600 means 599
    // nested objects. The check after the loop uses 513 for 512 levels: each adds an opening tag
    // of three characters and a closing tag of four, and the innermost 1 adds one more.
    for (const char* json : { "'{'", "'x'", "''",
             // Deep enough to overflow the reader's recursion without a limit.
             "new Array(200001).join('[')", "new Array(600).join('{\"a\":') + '1' + new Array(600).join('}')" }) {
        SCOPED_TRACE(json);
        LogCapture log;
        // Nothing is thrown: a script can notice the failure only by the missing elements, while
        // the reason goes to the log.
        EXPECT_EQ(run(QStringLiteral("kelo.util.toXml(%1)").arg(json)), declarationOnly);
        EXPECT_EQ(
            log.messages(spdlog::level::err), std::vector<std::string> { "util.toXml(): Error parsing json.  Abort." });
    }
    // Just within the limit.
    EXPECT_EQ(run("kelo.util.toXml(new Array(513).join('{\"a\":') + '1' + new Array(513).join('}')).length"),
        QVariant(declarationOnly.toString().size() + 512 * 7 + 1));
}

TEST_F(JsUtilTest, ToKeyAndToNumberOfNodes)
{
    struct Case {
        const char* object;
        const char* key;
        int number;
    };
    // A vertex needs both of its fields and gives graph and number joined by an underscore. The
    // root id 4294967295 is the largest unsigned 32-bit value: toKey writes it in full, while
    // toNumber gives -1, the same bits read as a signed number.
    const std::vector<Case> cases {
        { "{ vertex: 12, documentGraph: '0x55d0c0ffee' }", "0x55d0c0ffee_12", 12 },
        { "{ graphNodeId: 7 }", "7", 7 },
        { "{ graphNodeRootId: 4294967295 }", "4294967295", -1 },
        // The first shape that loads wins; keys it does not read are ignored.
        { "{ graphNodeId: 3, vertex: 5, documentGraph: 'G' }", "G_5", 5 },
        { "{ graphNodeId: 3, graphNodeRootId: 4 }", "3", 3 },
        // A list stands for its first element.
        { "[{ graphNodeRootId: 9 }, { graphNodeId: 1 }]", "9", 9 },
        { "{ graphNodeId: '8' }", "8", 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The object is made once and passed to both functions, so the two results describe the
        // same input.
        EXPECT_EQ(
            run(QStringLiteral("var o = %1; [kelo.util.toKey(o), kelo.util.toNumber(o)].join(' ')").arg(c.object)),
            QVariant(QString::fromUtf8(c.key) + QLatin1Char(' ') + QString::number(c.number)));
    }
}

TEST_F(JsUtilTest, ToKeyAndToNumberNameTheWholeArgumentTypeWhenNoShapeFits)
{
    // The vertex lacks its documentGraph, so it fits no shape; the message lists all accepted
    // types instead of the missing field.
    EXPECT_EQ(errorOf("kelo.util.toNumber({ vertex: 1 })"),
        QStringLiteral("Error converting script argument of type Vertex|GraphNodeId|GraphNodeRootId (argument 1 "
                       "\"object\" is an object) for function \"toNumber\""));
    // toKey accepts three geometry types beyond those of toNumber, so its list is longer. The
    // placeholder takes the description of the value that was passed.
    const QString toKeyTypes = QStringLiteral("Error converting script argument of type "
                                              "Vertex|GraphNodeId|GraphNodeRootId|Assembly|Brep|TwoDimRepresentation "
                                              "(argument 1 \"object\" is %1) for function \"toKey\"");
    EXPECT_EQ(errorOf("kelo.util.toKey(5)"), toKeyTypes.arg("a number"));
    // A handle whose id the run's referencer does not hold.
    EXPECT_EQ(errorOf("kelo.util.toKey({ _type: 'St10shared_ptrIKN5nkgeo2d34BrepEE', _referenceId: 12345 })"),
        toKeyTypes.arg("an object"));
}

TEST_F(JsUtilTest, GetFutureResultRefusesAHandleOfNoFutureKind)
{
    // The handle has the right form, but its type text names a Brep, which is not among the
    // futures.
    const QString message
        = errorOf("kelo.util.getFutureResult({ _type: 'St10shared_ptrIKN5nkgeo2d34BrepEE', _referenceId: 1 })");
    // Only the start and the end of the message are compared, so the list of future types between
    // them may change without breaking this test.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error converting script argument of type ArrayBufferFuture|")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(" for function \"getFutureResult\""))) << message.toStdString();
}

TEST_F(JsUtilTest, TheDebugFlagBelongsToOneEngine)
{
    // A second engine in the same process; a flag kept in a global or static variable would show
    // up in it.
    MainScriptEngine other { false, false, {}, std::nullopt };
    EXPECT_EQ(run("kelo.util.isDebug()"), QVariant(false));
    EXPECT_EQ(run("typeof kelo.util.setDebug(true)"), QVariant("undefined"));
    // Setting and reading happen in separate runs, so the flag outlives the script that set it.
    EXPECT_EQ(run("kelo.util.isDebug()"), QVariant(true));
    EXPECT_EQ(runText(other, "o", "kelo.util.isDebug()").returnValue, QVariant(false));
    // The numbers 0 and 1 convert to a boolean, while undefined is refused further down instead of
    // counting as false.
    EXPECT_EQ(run("kelo.util.setDebug(0); kelo.util.isDebug()"), QVariant(false));
    EXPECT_EQ(run("kelo.util.setDebug(1); kelo.util.isDebug()"), QVariant(true));
    EXPECT_EQ(errorOf("kelo.util.setDebug(undefined)"),
        QStringLiteral(R"(Error converting script argument of type boolean (argument 1 "debugOn" is undefined) for )"
                       R"(function "setDebug")"));
    // The refused call left the flag as the last successful one had set it.
    EXPECT_EQ(run("kelo.util.isDebug()"), QVariant(true));
}

TEST_F(JsUtilTest, ProgramInfoIsTheApplicationsNameAndVersion)
{
    // The version belongs to the whole process, so it is kept here and put back at the end. The
    // check in between is not a fatal one, so the restore runs even when it fails.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.16.3"));
    EXPECT_EQ(
        run("kelo.util.programInfo()"), QVariant(QCoreApplication::applicationName() + QStringLiteral(" (1.16.3)")));
    QCoreApplication::setApplicationVersion(version);
}

} // namespace
