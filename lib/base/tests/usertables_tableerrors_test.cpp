/*
 * Checks how a table is found by its type in a list that may hold several of one type, and how
 * error lists are joined. The lookup result must be tested before use, and it refers into the list
 * it was given, so it is valid only as long as that table stays in place.
 */
#include "data/usertables/findtable.h"

#include <kelo/base/data/usertables/tableerror.h>

#include <gtest/gtest.h>

namespace {

using namespace kelo;
using rowapi::Type;

TEST(FindTable, FindsTheFirstTableOfItsTypeOnly)
{
    rowapi::AnyTables tables;
    EXPECT_FALSE(rowapi::findTable<Type::sheet>(tables));

    tables.emplace_back(rowapi::Rows<Type::sheetMaterial> { { "a", "A", "" } });
    tables.emplace_back(rowapi::Rows<Type::sheet> {});
    tables.emplace_back(rowapi::Rows<Type::sheetMaterial> { { "b", "B", "" }, { "c", "C", "" } });

    const auto sheets = rowapi::findTable<Type::sheet>(tables);
    ASSERT_TRUE(sheets); // present, though empty
    EXPECT_TRUE(sheets->get().empty());

    const auto materials = rowapi::findTable<Type::sheetMaterial>(tables);
    ASSERT_TRUE(materials);
    // The size tells the two material tables apart: the first has one row, the later one two.
    ASSERT_EQ(materials->get().size(), 1U);
    EXPECT_EQ(materials->get().front().identifier, "a");
    EXPECT_EQ(&materials->get(), &std::get<0>(tables[0])); // no copy

    EXPECT_FALSE(rowapi::findTable<Type::tubeMaterialScrapValue>(tables));
}

TEST(TableErrors, AppendKeepsBothOrders)
{
    const TableError a = InvalidValueTableError { Type::sheet, 2, 0 };
    const TableError b = ReferredEntryMissingTableError { Type::sheet, 1, 2, Type::sheetMaterial, 0, "steel" };
    const TableError c = UniqueMemberCollisionTableError { Type::sheet, 3, 0, 1 };
    const TableError d = ReferringEntryMissingTableError { Type::sheetMaterialDensity, 0, Type::sheetMaterial, 4, 0 };

    // Joining does not sort: `a`, about row 2, stays ahead of `b`, about row 1.
    EXPECT_EQ(appendTableErrors({ a, b }, { c, d }), (TableErrors { a, b, c, d }));
    EXPECT_EQ(appendTableErrors({ a, b }, {}), (TableErrors { a, b }));
    EXPECT_EQ(appendTableErrors({}, { c }), (TableErrors { c }));
    EXPECT_TRUE(appendTableErrors({}, {}).empty());

    TableErrors list;
    TableError moved = b;
    appendTableError(list, std::move(moved));
    EXPECT_EQ(list, (TableErrors { b }));
    // Index 1 is the referred-entry kind; full runs are grouped by this index.
    EXPECT_EQ(list.front().index(), 1U);
}

} // namespace
