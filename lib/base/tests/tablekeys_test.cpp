// Table type names, current versions and storage keys.
#include <kelo/base/data/usertables/tablekeys.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace kelo::rowapi;

TEST(TableKeys, NamesVersionsAndKeys)
{
    EXPECT_EQ(typeName(Type::sheet), "sheet");
    EXPECT_EQ(typeName(Type::tubeMaterialScrapValue), "tubeMaterialScrapValue");
    // Values just outside the range of types, 57 and -1, give an empty name, and the name lookup
    // below matches letter case and spaces exactly.
    EXPECT_EQ(typeName(static_cast<Type>(57)), "");
    EXPECT_EQ(typeName(static_cast<Type>(-1)), "");
    EXPECT_EQ(typeFromName("sheet"), Type::sheet);
    for (const char* name : { "Sheet", "sheet ", "" }) {
        EXPECT_EQ(typeFromName(name), std::nullopt) << name;
    }

    struct VersionCase {
        int type;
        std::uint32_t version;
        std::int32_t count;
    };
    // For a valid type the count is the current version plus one, since versions start at 0:
    // version 3 gives 4. An invalid type also reports version 0, so only its count of 0 tells it
    // apart from a type still at its first version.
    for (const VersionCase c : { VersionCase { 21, 3, 4 }, { 0, 0, 1 }, { 14, 2, 3 }, { 17, 1, 2 }, { 27, 0, 1 },
             { 57, 0, 0 }, { -1, 0, 0 } }) {
        EXPECT_EQ(tableVersion(static_cast<Type>(c.type)), c.version) << c.type;
        EXPECT_EQ(versionCount(static_cast<Type>(c.type)), c.count) << c.type;
    }

    // The key ends in two numbers, 0 and the type's current version. Raising a table's version
    // therefore changes its key.
    EXPECT_EQ(tableKey<Type::sheet>(), QStringLiteral("table_sheet_0_3"));
    EXPECT_EQ(tableKey(Type::tubeMaterialScrapValue), QStringLiteral("table_tubeMaterialScrapValue_0_0"));
    EXPECT_EQ(tableKey(Type::laserSheetCuttingMaxThickness), QStringLiteral("table_laserSheetCuttingMaxThickness_0_2"));
    EXPECT_TRUE(tableKey(static_cast<Type>(57)).isNull());
}

TEST(TableKeys, EveryKeyParsesBackToItsType)
{
    for (int t = 0; t < 57; ++t) {
        const auto type = static_cast<Type>(t);
        const auto parsed = parseTableKey(tableKey(type));
        ASSERT_TRUE(parsed.has_value()) << t;
        EXPECT_EQ(*parsed, (ParsedTableKey { type, 0, static_cast<std::int32_t>(tableVersion(type)) }));
    }
}

TEST(TableKeys, ParsingAcceptsWhatToIntAcceptsAndNothingElse)
{
    const std::optional<ParsedTableKey> sheet03 = ParsedTableKey { Type::sheet, 0, 3 };
    struct Case {
        const char* key;
        std::optional<ParsedTableKey> expected;
    };
    // A key needs exactly four parts, and neither number may be negative. 2147483648 is one more
    // than a 32-bit int can hold. Leading zeros, a plus sign and a space are accepted because
    // QString::toInt accepts them. A version above the current one, such as 7 for sheet, still
    // parses, so callers must compare it themselves.
    const Case cases[] = {
        { "table_sheet_0", std::nullopt },
        { "table_sheet_0_3_1", std::nullopt },
        { "", std::nullopt },
        { "Table_sheet_0_3", std::nullopt },
        { "table_Sheet_0_3", std::nullopt },
        { "table__0_3", std::nullopt },
        { "table_sheet__3", std::nullopt },
        { "table_sheet_-1_3", std::nullopt },
        { "table_sheet_0_-3", std::nullopt },
        { "table_sheet_0_3.0", std::nullopt },
        { "table_sheet_0_x", std::nullopt },
        { "table_sheet_0_2147483648", std::nullopt },
        { "table_sheet_00_3", sheet03 },
        { "table_sheet_0_+3", sheet03 },
        { "table_sheet_0_ 3", sheet03 },
        { "table_sheet_0_7", ParsedTableKey { Type::sheet, 0, 7 } },
        { "table_sheet_1_3", ParsedTableKey { Type::sheet, 1, 3 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTableKey(QString::fromUtf8(c.key)), c.expected) << c.key;
    }
}

} // namespace
