/*
 * Checks the two orders that table rows have: operator<, in which a NaN decides nothing, and
 * totalOrderLess, which places NaN behind the numbers and so can drive std::sort. The first tests
 * compare small hand-built rows that tie in their leading members, so that one chosen member has
 * to decide. Rows are built from braces by position, which ties these tests to the order in which
 * the members are declared. The last part walks through the table types and checks, mostly at
 * compile time, that the member count of each description fits its row.
 */
#include "data/usertables/roworderings.h"

#include <kelo/base/data/usertables/rowmembers.h>
#include <kelo/base/data/usertables/tabletypelist.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace kelo::rowapi;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A row with one text and one number, the text compared first, is enough for most tests here.
Row<Type::sheetMaterialDensity> density(const QString& id, double value)
{
    return { id, value };
}

TEST(RowOrderings, TextsCompareByUtf16CodeUnits)
{
    struct Case {
        QString a;
        QString b;
        bool less;
    };
    // U+1F600 is stored as the surrogate pair D83D DE00. Its first unit, D83D, is below E000,
    // whereas the code point 1F600 is above it, so the two ways of comparing give opposite
    // results.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    const std::vector<Case> cases = {
        { "B", "a", true }, // every upper-case letter before every lower-case one
        { "a", "B", false },
        { "9", "A", true }, // digits before letters
        { "ab", "abc", true }, // a prefix first
        { "", "a", true },
        { QString(), "", false }, // null and empty are the same text
        { "", QString(), false },
        { astral, QString(QChar(0xE000)), true }, // code units, not code points
        { QString(QChar(0xFFFF)), astral, false },
    };
    for (const Case& c : cases) {
        // Both rows have the value 1.0, so only the text can decide.
        EXPECT_EQ(density(c.a, 1.0) < density(c.b, 1.0), c.less) << c.a.toStdString() << " / " << c.b.toStdString();
    }
}

TEST(RowOrderings, LaterMembersDecideTies)
{
    EXPECT_TRUE(density("m", 1.0) < density("m", 2.0));
    EXPECT_FALSE(density("m", 2.0) < density("m", 1.0));
    EXPECT_FALSE(density("m", 1.0) < density("m", 1.0));
    // The null and the empty text tie, which leaves the decision to 1.0 against 2.0.
    EXPECT_TRUE(density(QString(), 1.0) < density("", 2.0));
    EXPECT_TRUE(density("m", -1.0) < density("m", 0.0));

    // 0.0 and -0.0 are equivalent, so the next member decides.
    Row<Type::bendTime> a { -0.0, 1.0, 0.0, 0.0, 0.0 };
    // The first members tie as -0.0 and 0.0, then 0.5 against 1.0 puts b before a.
    Row<Type::bendTime> b { 0.0, 0.5, 0.0, 0.0, 0.0 };
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);

    // The count compares as a signed number; taken as unsigned, -1 would be the largest value and
    // come last.
    Row<Type::sheetStock> low { "s", -1 };
    Row<Type::sheetStock> zero { "s", 0 };
    EXPECT_TRUE(low < zero);

    Row<Type::laserSheetCuttingSpeed> slow { "steel", "N2", 2.0, 1.0 };
    Row<Type::laserSheetCuttingSpeed> fast { "steel", "N2", 2.0, 3.0 };
    EXPECT_TRUE(slow < fast);
}

TEST(RowOrderings, ProcessComparesTypeBeforeNameAndFlagsLast)
{
    using kelo::ProcessType;
    // The names "z" and "a" would give the opposite result, so a can come first only through its
    // type.
    Row<Type::process> a { "p", "", ProcessType::manufacturing, "z", "c", false, true, "" };
    Row<Type::process> b { "p", "", ProcessType::semiManufactured, "a", "c", false, true, "" };
    EXPECT_TRUE(a < b); // type before name

    // The inactive row has the larger childrenActive and the larger description, yet comes first:
    // active is compared before both, and false comes before true.
    Row<Type::process> inactive { "p", "", ProcessType::undefined, "n", "c", false, true, "z" };
    Row<Type::process> active { "p", "", ProcessType::undefined, "n", "c", true, false, "a" };
    EXPECT_TRUE(inactive < active);
    EXPECT_FALSE(active < inactive);
    Row<Type::process> children { "p", "", ProcessType::undefined, "n", "c", true, true, "a" };
    EXPECT_TRUE(active < children);
}

TEST(RowOrderings, NanDecidesNothingInTheRowOrder)
{
    // Neither row is less, so NaN counts as equivalent to 1.0, and likewise to 2.0, although 1.0
    // is less than 2.0. Equivalence is then not transitive, which std::sort requires, so rows that
    // may hold NaN need totalOrderLess for sorting.
    EXPECT_FALSE(density("m", nan) < density("m", 1.0));
    EXPECT_FALSE(density("m", 1.0) < density("m", nan));
    Row<Type::bendTime> a { nan, 2.0, 0.0, 0.0, 0.0 };
    Row<Type::bendTime> b { 1.0, 1.0, 0.0, 0.0, 0.0 };
    EXPECT_TRUE(b < a); // the second member decides
}

TEST(RowOrderings, TotalOrderPutsNanLastAndEqualToNan)
{
    EXPECT_TRUE(totalOrderLess(density("m", 1e308), density("m", nan)));
    EXPECT_TRUE(totalOrderLess(density("m", std::numeric_limits<double>::infinity()), density("m", nan)));
    EXPECT_FALSE(totalOrderLess(density("m", nan), density("m", 1.0)));
    EXPECT_FALSE(totalOrderLess(density("m", nan), density("m", nan)));
    // The total order still goes member by member: "a" against "b" decides before the NaN is
    // looked at.
    EXPECT_TRUE(totalOrderLess(density("a", nan), density("b", 1.0)));
    // The two zeros stay equivalent in the total order as well; only the treatment of NaN differs.
    EXPECT_FALSE(totalOrderLess(density("m", -0.0), density("m", 0.0)));
    EXPECT_FALSE(totalOrderLess(density("m", 0.0), density("m", -0.0)));
}

// Sorting rows full of NaN with the total order stays in range and ends
// sorted, with every NaN behind the numbers of its group.
TEST(RowOrderings, TotalOrderSortsRowsWithNan)
{
    // The fixed seed repeats the same rows on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<Row<Type::bendTime>> rows;
    for (int i = 0; i < 2000; ++i) {
        const auto value = [&] {
            // A drawn 0 becomes NaN, about one value in six. With six possible values in three
            // members there are only 216 different rows, so 2000 rows are sure to contain ties and
            // duplicates.
            const int p = pick(random);
            return p == 0 ? nan : static_cast<double>(p);
        };
        rows.push_back({ value(), value(), value(), 0.0, 0.0 });
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return totalOrderLess(a, b); });
    EXPECT_TRUE(
        std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return totalOrderLess(a, b); }));
    // From the first row with a NaN mass on, each row must have one. As mass is the first member
    // compared, a number behind a NaN would mean that the order was broken.
    const auto firstNan = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return std::isnan(r.mass); });
    EXPECT_TRUE(std::all_of(firstNan, rows.end(), [](const auto& r) { return std::isnan(r.mass); }));
}

// Converts to any member type, to count the members a row can be built from.
struct AnyMember {
    // A declaration is enough, because the conversion is used only inside a requires expression,
    // which is not evaluated.
    template <class M> operator M() const; // NOLINT: never called
};

// True when R can be brace-initialised from as many values as the sequence has indices. The
// indices only serve to repeat AnyMember; their values are discarded.
template <class R, std::size_t... I> constexpr bool buildsFrom(std::index_sequence<I...>)
{
    return requires
    {
        R { (static_cast<void>(I), AnyMember {})... };
    };
}

// The member description holds every member: a row whose members are all
// default compares equal, and the count of unique members never exceeds it.
template <Type N> void checkDescription()
{
    static_assert(RowMembers<N>::uniqueCount >= 1);
    static_assert(RowMembers<N>::uniqueCount <= memberCount<N>);
    // An aggregate also accepts fewer values than it has members, so this check alone would pass
    // for a count that is too small. Together with the next one it pins the number: packaging,
    // with 11 members, builds from 11 values but not from 12.
    static_assert(buildsFrom<Row<N>>(std::make_index_sequence<memberCount<N>> {}));
    static_assert(!buildsFrom<Row<N>>(std::make_index_sequence<memberCount<N> + 1> {}));
    const Row<N> row {};
    // A strict order must not place a row before itself.
    EXPECT_FALSE(row < row);
    EXPECT_FALSE(totalOrderLess(row, row));
}

TEST(RowOrderings, EveryTypeHasADescription)
{
// Instantiating the template for a type is what triggers its static assertions, so a description
// that does not fit its row already stops the build.
#define KELO_CHECK(TYPE) checkDescription<Type::TYPE>();
    KELO_ROWAPI_TABLE_TYPES(KELO_CHECK)
#undef KELO_CHECK
    EXPECT_EQ(memberCount<Type::packaging>, 11U);
    EXPECT_EQ(memberCount<Type::bendTimeParameters>, 11U);
    EXPECT_EQ(RowMembers<Type::bendDeduction>::uniqueCount, 5U);
    EXPECT_EQ(RowMembers<Type::dieGroupPriority>::uniqueCount, 4U);
}

} // namespace
