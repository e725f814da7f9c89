/*
 * Checks which rows the generator accepts, what the shape check of a table reports and how column
 * spans become percentages. Faults show up as logged errors, so the tests open a LogCapture before
 * the calls and compare complete messages; a change of wording in the library has to be repeated
 * here.
 */
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <nkcommonqt/renderers/documentgenerator.h>

#include <string>
#include <vector>

namespace {

using namespace nkcommonqt::renderers;

DocumentParagraph paragraph(int width)
{
    DocumentParagraph p;
    p.width = width;
    p.text = QStringLiteral("x");
    return p;
}

DocumentBarcode barcode(int width)
{
    DocumentBarcode b;
    b.width = width;
    return b;
}

// A row is dropped when its widths add up to more than 12. Headings and page breaks count 12 by
// default, so one more column gives 13. An empty row adds up to 0 and is kept.
TEST(DocumentGenerator, KeepsRowsWithinTheGridAndDropsWiderOnes)
{
    struct Case {
        const char* name;
        DocumentRow row;
        // For a dropped row this is also the number expected in the message.
        int sum; // 0 when the row is kept
    };
    const std::vector<Case> cases {
        { "6 + 6", { paragraph(6), barcode(6) }, 0 },
        { "7 + 6", { paragraph(7), barcode(6) }, 13 },
        { "heading and 1", { DocumentHeading {}, paragraph(1) }, 13 },
        { "page break and 1", { DocumentPageBreak {}, paragraph(1) }, 13 },
        { "separator alone", { DocumentSeparator {} }, 0 },
        { "empty", {}, 0 },
        // Widths of 0 or below are not refused; a negative one lowers the sum.
        { "0 + 12", { paragraph(0), paragraph(12) }, 0 },
        { "-1 + 13", { paragraph(-1), paragraph(13) }, 0 },
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the errors of one from being counted in the next.
        const kelo::testing::LogCapture log;
        DocumentGenerator generator;
        generator.addRow(c.row);
        if (c.sum == 0) {
            EXPECT_EQ(generator.rows().size(), 1u) << c.name;
            EXPECT_TRUE(log.messages(spdlog::level::err).empty()) << c.name;
        } else {
            EXPECT_TRUE(generator.rows().empty()) << c.name;
            EXPECT_EQ(log.messages(spdlog::level::err),
                std::vector<std::string> { "Document Row's Item widths inconsistent. Max width is 12. Actual width of "
                                           "row is "
                    + std::to_string(c.sum) + ".  Skipping row." })
                << c.name;
        }
    }
}

TEST(DocumentGenerator, ClearEmptiesAndADroppedRowLeavesTheOthers)
{
    const kelo::testing::LogCapture log;
    DocumentGenerator generator;
    generator.addRow({ paragraph(12) });
    // Adds up to 13 and is dropped, while the empty row after it counts: two rows remain.
    generator.addRow({ paragraph(12), paragraph(1) });
    generator.addRow({});
    EXPECT_EQ(generator.rows().size(), 2u);
    generator.clear();
    EXPECT_TRUE(generator.rows().empty());
    generator.clear();
    EXPECT_TRUE(generator.rows().empty());
}

// The table without widths also has headers and a row that disagree with each other, yet a single
// message is expected: the check stops at its first fault, with the widths tested first. Empty
// headers are no fault, since a table may go without them. The two length messages differ in the
// space before the bracket.
TEST(DocumentTable, ShapeCheckNamesTheFirstFault)
{
    const DocumentTableRow three(3);
    struct Case {
        const char* name;
        DocumentTable table;
        std::string message; // empty when valid
    };
    const auto table = [](std::vector<double> widths, DocumentTableRow headers, std::vector<DocumentTableRow> rows) {
        DocumentTable t;
        t.columnWidths = std::move(widths);
        t.columnHeaders = std::move(headers);
        t.rows = std::move(rows);
        return t;
    };
    const std::vector<Case> cases {
        { "valid", table({ 20, 30, 50 }, {}, { three, three }), "" },
        { "two headers", table({ 20, 30, 50 }, DocumentTableRow(2), { three }),
            "Table columnHeaders length invalid (2 vs. 3)" },
        { "row of four", table({ 20, 30, 50 }, {}, { three, DocumentTableRow(4) }),
            "Table row length invalid(4 vs. 3)" },
        { "no widths", table({}, DocumentTableRow(2), { DocumentTableRow(4) }),
            "Table columnWidths is mandatory but missing / empty." },
    };
    for (const Case& c : cases) {
        const kelo::testing::LogCapture log;
        EXPECT_EQ(c.table.valid(), c.message.empty()) << c.name;
        const auto errors = log.messages(spdlog::level::err);
        if (c.message.empty()) {
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            EXPECT_EQ(errors, std::vector<std::string> { c.message }) << c.name;
        }
    }
}

TEST(DocumentItems, PercentagesOfTheSpans)
{
    const std::vector<std::string> expected { "8.33333", "16.6667", "25", "33.3333", "41.6667", "50", "58.3333",
        "66.6667", "75", "83.3333", "91.6667", "100" };
    for (int span = 1; span <= 12; ++span) {
        // Six significant digits are enough to hide the rounding of the twelfths.
        EXPECT_EQ(QString::number(columnPercentage(paragraph(span)), 'g', 6).toStdString(), expected[span - 1]);
    }
    DocumentHeading narrow;
    // A heading spans the full page whatever its width says: 3 still gives twelve twelfths.
    narrow.width = 3;
    EXPECT_EQ(columnPercentage(narrow), 12 * 8.333333333333332);
    // EXPECT_EQ compares doubles exactly, and the full span is slightly less than 100; it turns
    // into "100" only when printed with six digits.
    EXPECT_EQ(columnPercentage(DocumentPageBreak {}), 99.99999999999999);
}

} // namespace
