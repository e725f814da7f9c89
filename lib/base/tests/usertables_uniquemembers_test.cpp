/*
 * Checks the search for rows of one table that agree in all their unique members. Each colliding
 * pair gives one error per unique column, placed at the later row and naming the earlier one. The
 * expected lists are compared in full because the order counts too: by earlier row, then later
 * row, then column. For large random input, `everyPair` builds the expected list by plain
 * comparison.
 */
#include "data/usertables/uniquemembers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace kelo;
using rowapi::Type;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The later row comes before the column and the earlier row, as in the error's own members; both
// row numbers have the same type, so a swap would still compile.
UniqueMemberCollisionTableError collision(Type type, std::uint32_t later, std::uint32_t column, std::uint32_t earlier)
{
    return { type, later, column, earlier };
}

// Callers have to name N, since it can't be deduced from a braced list of rows.
template <Type N> rowapi::AnyTables single(rowapi::Rows<N> rows)
{
    rowapi::AnyTables tables;
    tables.emplace_back(std::move(rows));
    return tables;
}

// The order and the pairs a comparison of every pair in stored order gives.
template <Type N, class Equal> TableErrors everyPair(const rowapi::Rows<N>& rows, std::uint32_t unique, Equal equal)
{
    TableErrors errors;
    // Written as i + 1 < size because the size is unsigned: size - 1 would wrap around to a huge
    // bound for an empty table.
    for (std::uint32_t i = 0; i + 1 < rows.size(); ++i) {
        for (std::uint32_t j = i + 1; j < rows.size(); ++j) {
            if (equal(rows[i], rows[j])) {
                // Takes the unique members to be the leading columns, 0 to unique - 1.
                for (std::uint32_t c = 0; c < unique; ++c) {
                    errors.push_back(collision(N, j, c, i));
                }
            }
        }
    }
    return errors;
}

TEST(UniqueMemberCollisions, MissingEmptyAndSingleTablesGiveNothing)
{
    EXPECT_TRUE(findUniqueMemberCollisions<Type::sheetMaterialDensity>({}).empty());
    EXPECT_TRUE(findUniqueMemberCollisions<Type::sheetMaterialDensity>(single<Type::sheetMaterialDensity>({})).empty());
    EXPECT_TRUE(
        findUniqueMemberCollisions<Type::sheetMaterialDensity>(single<Type::sheetMaterialDensity>({ { "a", 1.0 } }))
            .empty());
}

TEST(UniqueMemberCollisions, ReportsEveryPairByStoredPositions)
{
    rowapi::Rows<Type::sheetMaterialDensity> rows;
    for (int i = 0; i < 9; ++i) {
        rows.push_back({ QString("m%1").arg(i), 1.0 });
    }
    // Rows 3 and 7 now share their only unique member, so the one error names row 7, column 0 and
    // the earlier row 3. The positions are those in the table as stored, whatever order the search
    // visits the rows in.
    rows[7].sheetMaterialId = rows[3].sheetMaterialId;
    rows[7].density = 2.0; // not a unique member
    EXPECT_EQ(findUniqueMemberCollisions<Type::sheetMaterialDensity>(single<Type::sheetMaterialDensity>(rows)),
        (TableErrors { collision(Type::sheetMaterialDensity, 7, 0, 3) }));

    // Three equal rows form three pairs, (0,1), (0,2) and (1,2), and all of them are reported, not
    // just each row against the first. The number of errors thus grows with the square of the
    // number of equal rows.
    const auto three = single<Type::sheetMaterialDensity>({ { "x", 1.0 }, { "x", 2.0 }, { "x", 3.0 } });
    EXPECT_EQ(findUniqueMemberCollisions<Type::sheetMaterialDensity>(three),
        (TableErrors { collision(Type::sheetMaterialDensity, 1, 0, 0), collision(Type::sheetMaterialDensity, 2, 0, 0),
            collision(Type::sheetMaterialDensity, 2, 0, 1) }));
}

TEST(UniqueMemberCollisions, OneErrorPerUniqueColumn)
{
    rowapi::Rows<Type::laserSheetCuttingSpeed> rows(10, { "steel", "N2", 1.0, 5.0 });
    // Thicknesses 0 to 9 keep the ten rows apart. Row 9 is then replaced by one with thickness 4,
    // which meets row 4 in material, gas and thickness; its different speed does not count.
    for (int i = 0; i < 10; ++i) {
        rows[i].thickness = i;
    }
    rows[9] = { "steel", "N2", 4.0, 9.0 };
    constexpr auto T = Type::laserSheetCuttingSpeed;
    EXPECT_EQ(findUniqueMemberCollisions<T>(single<T>(rows)),
        (TableErrors { collision(T, 9, 0, 4), collision(T, 9, 1, 4), collision(T, 9, 2, 4) }));
    // One differing unique member is enough to end the collision, so all three errors go at once.
    rows[9].laserSheetCuttingGasId = "O2";
    EXPECT_TRUE(findUniqueMemberCollisions<T>(single<T>(rows)).empty());
}

TEST(UniqueMemberCollisions, NumbersAreExactAndTextsCaseSensitive)
{
    constexpr auto T = Type::bendLineConstraint;
    // 0.0 and -0.0 compare equal and collide, while 1.0 and 1.0000000001 do not: there is no
    // tolerance.
    EXPECT_EQ(findUniqueMemberCollisions<T>(single<T>({ { "m", 0.0, 1.0 }, { "m", -0.0, 2.0 } })),
        (TableErrors { collision(T, 1, 0, 0), collision(T, 1, 1, 0) }));
    EXPECT_TRUE(findUniqueMemberCollisions<T>(single<T>({ { "m", 1.0, 1.0 }, { "m", 1.0000000001, 1.0 } })).empty());

    constexpr auto M = Type::sheetMaterial;
    EXPECT_TRUE(findUniqueMemberCollisions<M>(single<M>({ { "Steel", "", "" }, { "steel", "", "" } })).empty());
    // A null QString equals an empty one, so these two identifiers collide.
    EXPECT_EQ(findUniqueMemberCollisions<M>(single<M>({ { QString(), "a", "" }, { "", "b", "" } })),
        (TableErrors { collision(M, 1, 0, 0) }));
}

// A NaN unique member equals a NaN and nothing else; the sorted scan agrees
// with a comparison of every pair under that rule, even on rows full of NaN.
TEST(UniqueMemberCollisions, NanEqualsNanOnly)
{
    constexpr auto T = Type::bendLineConstraint;
    EXPECT_EQ(findUniqueMemberCollisions<T>(single<T>({ { "m", nan, 1.0 }, { "m", 2.0, 1.0 }, { "m", nan, 3.0 } })),
        (TableErrors { collision(T, 2, 0, 0), collision(T, 2, 1, 0) }));

    // The fixed seed repeats the same rows on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 4);
    rowapi::Rows<Type::bendTimeParameters> rows;
    for (int i = 0; i < 300; ++i) {
        const auto value = [&] {
            const int p = pick(random);
            // A pick of 0 gives NaN, and 1 to 4 give 1, 2, 0 and 1. With two material names and
            // four possible values in each of two number columns there are at most 32 different
            // keys, so 300 rows are bound to collide.
            return p == 0 ? nan : static_cast<double>(p % 3);
        };
        rowapi::Row<Type::bendTimeParameters> row {};
        row.sheetBendingMaterialId = pick(random) < 2 ? "a" : "b";
        row.thickness = value();
        row.bendLineNetLength = value();
        // Not one of the three unique members; it varies to show that it has no influence.
        row.setupTimeFactor = value();
        rows.push_back(row);
    }
    // Needed because NaN == NaN is false in C++; a plain comparison would miss the pairs this test
    // is about.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    const auto expected = everyPair<Type::bendTimeParameters>(rows, 3, [&](const auto& a, const auto& b) {
        return a.sheetBendingMaterialId == b.sheetBendingMaterialId && same(a.thickness, b.thickness)
            && same(a.bendLineNetLength, b.bendLineNetLength);
    });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(findUniqueMemberCollisions<Type::bendTimeParameters>(single<Type::bendTimeParameters>(rows)), expected);
}

TEST(UniqueMemberCollisions, OnlyTheFirstTableAndEveryTypeAtRunTime)
{
    constexpr auto M = Type::sheetMaterial;
    rowapi::AnyTables tables;
    tables.emplace_back(rowapi::Rows<M> { { "a", "", "" } });
    tables.emplace_back(rowapi::Rows<M> { { "a", "", "" }, { "a", "", "" } });
    // The first table has a single row, so the equal rows of the second must not show up.
    EXPECT_TRUE(findUniqueMemberCollisions<M>(tables).empty());

    // Unique members of types that count more than their identifier.
    constexpr auto D = Type::bendDeduction;
    const auto deductions
        = single<D>({ { "m", "u", "l", 1.0, 90.0, 1.0, 1.0 }, { "m", "u", "l", 1.0, 90.0, 2.0, 3.0 } });
    // The two rows agree in their first five columns and differ from the sixth on, so one pair
    // gives five errors.
    EXPECT_EQ(findUniqueMemberCollisions(D, deductions).size(), 5U);
    EXPECT_TRUE(findUniqueMemberCollisions(static_cast<Type>(57), deductions).empty());
    EXPECT_TRUE(findUniqueMemberCollisions(static_cast<Type>(-1), deductions).empty());
}

} // namespace
