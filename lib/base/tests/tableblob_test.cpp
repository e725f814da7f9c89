// Reading table blobs of one table and of a table set, from bytes and base64.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <sstream>

namespace {

using namespace kelo::rowapi;
using kelo::rowapi::test::Bytes;

// The optional is dereferenced unchecked, so callers must first assert that the table was read.
std::size_t rowCount(const std::optional<AnyTable>& table)
{
    return std::visit([](const auto& rows) { return rows.size(); }, *table);
}

using kelo::testing::LogCapture;

TEST(TableBlob, OneTableReadsWholeOrNotAtAll)
{
    // A blob without bytes is not an empty table. The row count takes eight bytes, so the four of
    // the next line are too few, while a full count of zero gives a table without rows and needs
    // no version.
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(QByteArray()).has_value());
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(Bytes().u32(0)).has_value());
    const auto empty = kelo::tableFromBlob<Type::setting>(Bytes().u64(0));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // The version is written once, in front of the first row. After it each row is just its key
    // and its value.
    const QByteArray two = Bytes().u64(2).u32(0).text("a").text("b").text("c").text("d");
    const auto read = kelo::tableFromBlob<Type::setting>(two);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2U);
    EXPECT_EQ((*read)[1].value, QStringLiteral("d"));
    // The last row ends the blob: bytes after it, like a missing row, fail
    // the whole table.
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(two + QByteArray("garbage")).has_value());
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(two + QByteArray(1, '\0')).has_value());
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(two.left(two.size() - 1)).has_value());
    // The count claims 2^64 - 1 rows and one follows. The result must be an empty optional; an
    // exception leaving the call would fail the test.
    EXPECT_FALSE(kelo::tableFromBlob<Type::setting>(
        Bytes().u64(std::numeric_limits<std::uint64_t>::max()).u32(0).text("a").text("b"))
                     .has_value());
    // Big-endian data read like the little-endian original.
    const auto swapped
        = kelo::tableFromBlob<Type::setting>(Bytes(true).u64(2).u32(0).text("a").text("b").text("c").text("d"));
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ((*swapped)[1].key, QStringLiteral("c"));
}

// A blob of a newer program is refused, not read in the current layout:
// these bytes would read as a current row of sheetModulus, but the stored
// version says the row may hold members this program does not know.
TEST(TableBlob, AVersionAboveTheCurrentOneIsRefused)
{
    // The blobs differ in nothing but the version, so a refusal can only come from that number.
    // Version 2, the current one, shows that the row itself is readable.
    const auto blob
        = [](std::uint32_t version) { return QByteArray(Bytes().u64(1).u32(version).text("s").f64(1).f64(2).u8(1)); };
    ASSERT_TRUE(kelo::tableFromBlob<Type::sheetModulus>(blob(2)).has_value());
    EXPECT_FALSE(kelo::tableFromBlob<Type::sheetModulus>(blob(3)).has_value());
    EXPECT_FALSE(kelo::tableFromBlob<Type::sheetModulus>(blob(7)).has_value());
    // The base64 reader and the one that takes the type at run time must refuse the newer version
    // too.
    EXPECT_FALSE(kelo::tableFromBase64<Type::sheetModulus>(QString::fromLatin1(blob(3).toBase64())).has_value());
    EXPECT_FALSE(kelo::anyTableFromBlob(Type::sheetModulus, blob(3)).has_value());
}

TEST(TableBlob, Base64IgnoresWhatIsNotInTheAlphabet)
{
    const QByteArray blob
        = kelo::tableToBlob<Type::setting>({ { "key", "a value long enough to need several lines" } });
    const QString plain = QString::fromLatin1(blob.toBase64());
    QString broken;
    for (int i = 0; i < plain.size(); ++i) {
        broken += plain[i];
        // A line break and a space follow every seventh character. Base64 decodes in groups of
        // four, so most breaks fall inside a group. The padding is removed further down as well.
        if (i % 7 == 6) {
            broken += QStringLiteral("\n ");
        }
    }
    broken.remove(QLatin1Char('='));
    const auto read = kelo::tableFromBase64<Type::setting>(broken);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*read)[0].key, QStringLiteral("key"));
    // Empty text decodes to no bytes and is refused like an empty blob. A table without rows still
    // has its count to encode and therefore reads back.
    EXPECT_FALSE(kelo::tableFromBase64<Type::setting>(QString()).has_value());
    const auto empty
        = kelo::tableFromBase64<Type::sheet>(QString::fromLatin1(kelo::tableToBlob<Type::sheet>({}).toBase64()));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(TableBlob, TheRunTimeTypeChoosesTheReader)
{
    const QByteArray blob
        = kelo::anyTableToBlob(AnyTable(std::in_place_index<27>, Rows<Type::setting> { { "k", "v" } }));
    // Both writers give the same bytes, so the blob of a single table does not say which type it
    // holds. The reader has to be told.
    EXPECT_EQ(blob, kelo::tableToBlob<Type::setting>({ { "k", "v" } }));
    const auto read = kelo::anyTableFromBlob(Type::setting, blob);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->index(), 27U);
    EXPECT_EQ(rowCount(read), 1U);
    // The types run from 0 to 56, so 57 is the first value past the end. The blob is a valid one,
    // which leaves the type as the reason for the refusal.
    EXPECT_FALSE(kelo::anyTableFromBlob(static_cast<Type>(57), blob).has_value());
    EXPECT_FALSE(kelo::anyTableFromBlob(static_cast<Type>(-1), blob).has_value());
}

TEST(TableBlob, TableSetsRoundTripAndReportWhatTheyCannotRead)
{
    // Two tables of one type surround an empty one. In a set each table starts with its type
    // index. The empty table writes no version, and the second table of type 27 goes straight from
    // its count to "c".
    const AnyTables tables = { AnyTable(std::in_place_index<27>, Rows<Type::setting> { { "a", "b" } }),
        AnyTable(std::in_place_index<21>), AnyTable(std::in_place_index<27>, Rows<Type::setting> { { "c", "d" } }) };
    const QByteArray blob = kelo::userTablesToBlob(tables);
    // The version of a type stands once, before its first row.
    EXPECT_EQ(blob,
        Bytes()
            .u64(3)
            .i32(27)
            .u64(1)
            .u32(0)
            .text("a")
            .text("b")
            .i32(21)
            .u64(0)
            .i32(27)
            .u64(1)
            .text("c")
            .text("d")
            .bytes());
    const auto read = kelo::blobToUserTables(blob);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3U);
    EXPECT_EQ((*read)[2].index(), 27U);
    EXPECT_EQ(kelo::userTablesToBlob({}), Bytes().u64(0).bytes());
    ASSERT_TRUE(kelo::blobToUserTables(Bytes().u64(0)).has_value());

    // The capture starts after the successful reads, so the text compared below holds just the one
    // line that each of the two failing reads logs.
    LogCapture log;
    EXPECT_FALSE(kelo::blobToUserTables(QByteArray()).has_value());
    EXPECT_FALSE(kelo::blobToUserTables(Bytes().u64(1).i32(57).u64(0)).has_value());
    EXPECT_EQ(log.text(),
        "Table blob invalid:  Failed to read 1 bytes from input stream! Read 0\n"
        "Table blob invalid:  Invalid 'index' selector when deserializing std::variant\n");
}

} // namespace
