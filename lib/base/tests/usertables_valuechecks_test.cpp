/*
 * Checks which values break the rule of a column and in what order the errors come. The tests fill
 * a table, run the check for its type and mostly compare the whole error list, so a surplus error
 * fails as well as a missing one. Within a table the errors come by column, then row; across
 * tables they come in type order, however the list is arranged. Columns without a rule take any
 * value, and several cases fix that too.
 */
#include "data/usertables/valuechecks.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

using namespace kelo;
using rowapi::Type;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Only one table is in the list, so each error must stem from the given rows. N has to be named by
// the caller because a braced list does not reveal it.
template <Type N> rowapi::AnyTables single(rowapi::Rows<N> rows)
{
    rowapi::AnyTables tables;
    tables.emplace_back(std::move(rows));
    return tables;
}

TableError invalid(Type type, std::uint32_t row, std::uint32_t column)
{
    return InvalidValueTableError { type, row, column };
}

TEST(ValueChecks, SheetErrorsComeByColumnThenRow)
{
    rowapi::Rows<Type::sheet> rows(7, { "s", "S", "m", 1000.0, 500.0, 1.0, "" });
    for (int i = 0; i < 7; ++i) {
        rows[i].identifier = QString("s%1").arg(i);
    }
    // Row 2 breaks three rules and row 5, with a null identifier that counts as empty, breaks one.
    // Column 0 is finished for all rows first, which puts row 5 ahead of the other two errors of
    // row 2, in columns 3 and 5.
    rows[2].identifier = "";
    rows[2].dimX = -1.0;
    rows[2].thickness = 0.0;
    rows[5].identifier = QString();
    EXPECT_EQ(findValueErrors<Type::sheet>(single<Type::sheet>(rows)),
        (TableErrors { invalid(Type::sheet, 2, 0), invalid(Type::sheet, 5, 0), invalid(Type::sheet, 2, 3),
            invalid(Type::sheet, 2, 5) }));
}

// Which values each rule kind takes, through one column that carries it.
TEST(ValueChecks, RuleKinds)
{
    struct Case {
        double value;
        bool positiveValid; // sheetMaterialDensity.density
        bool nonNegativeValid; // sheetPrice.pricePerSheet
        bool unitValid; // sheetModulus.xModulus
    };
    // The limits have no tolerance: -1e-7 fails the non-negative rule and 1.0000001 the unit rule.
    // NaN and positive infinity pass the first two rules but not the unit rule, which needs a
    // value from 0 to 1. Negative zero is treated as zero.
    const Case cases[] = {
        { 1.0, true, true, true },
        { 0.0, false, true, true },
        { -0.0, false, true, true },
        { -1e-7, false, false, false },
        { 1.0000001, true, true, false },
        { nan, true, true, false },
        { inf, true, true, false },
        { -inf, false, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findValueErrors<Type::sheetMaterialDensity>(single<Type::sheetMaterialDensity>({ { "m", c.value } }))
                      .empty(),
            c.positiveValid)
            << c.value;
        EXPECT_EQ(findValueErrors<Type::sheetPrice>(single<Type::sheetPrice>({ { "s", c.value } })).empty(),
            c.nonNegativeValid)
            << c.value;
        // The other modulus is a valid 0.5, so the outcome depends on the tested value alone.
        EXPECT_EQ(
            findValueErrors<Type::sheetModulus>(single<Type::sheetModulus>({ { "s", c.value, 0.5, false } })).empty(),
            c.unitValid)
            << c.value;
    }

    // The count in column 2 must be at least 1, so only row 0 fails. The sheet stock below may be
    // 0 but not negative.
    EXPECT_EQ(findValueErrors<Type::upperDieUnit>(single<Type::upperDieUnit>({ { "u", 1.0, 0 }, { "u", 1.0, 1 } })),
        (TableErrors { invalid(Type::upperDieUnit, 0, 2) }));
    EXPECT_EQ(findValueErrors<Type::sheetStock>(single<Type::sheetStock>({ { "s", 0 }, { "s", -1 } })),
        (TableErrors { invalid(Type::sheetStock, 1, 1) }));
    // Five zeros give a single error: only column 0 has to be above zero.
    EXPECT_EQ(findValueErrors<Type::bendTime>(single<Type::bendTime>({ { 0.0, 0.0, 0.0, 0.0, 0.0 } })),
        (TableErrors { invalid(Type::bendTime, 0, 0) }));
    // A single blank is not empty, so it passes as an identifier.
    EXPECT_TRUE(findValueErrors<Type::sheetMaterial>(single<Type::sheetMaterial>({ { " ", "", "" } })).empty());
    // A tube may have an empty identifier, unlike a sheet, and bendDeduction below takes empty
    // texts and negative numbers throughout.
    EXPECT_TRUE(findValueErrors<Type::tube>(single<Type::tube>({ { "", "", "", "", "", 1.0 } })).empty());
    EXPECT_TRUE(
        findValueErrors<Type::bendDeduction>(single<Type::bendDeduction>({ { "", "", "", -1, -1, -1, -1 } })).empty());
}

// The tube laser's cutting speed and pierce time must be greater than 0: a
// value that is not a number is refused too, infinity taken.
TEST(ValueChecks, TubeCuttingSpeedAndPierceTimeAreGreaterThanZero)
{
    // NaN is where this rule differs from the one for sheet densities, which takes it. Both signs
    // of NaN are tried, since the sign must not matter.
    const std::pair<double, bool> cases[] = {
        { 0.5, true },
        { inf, true },
        { 0.0, false },
        { -0.0, false },
        { -1.0, false },
        { -inf, false },
        { nan, false },
        { -nan, false },
    };
    for (const auto& [value, valid] : cases) {
        SCOPED_TRACE(value);
        const TableErrors speedErrors = valid ? TableErrors {} : TableErrors { invalid(Type::tubeCuttingSpeed, 1, 2) };
        // Row 0 is valid in each case, so the error has to name row 1 and not merely the first
        // row.
        EXPECT_EQ(findValueErrors<Type::tubeCuttingSpeed>(
                      single<Type::tubeCuttingSpeed>({ { "p", 1.0, 2.0 }, { "p", 2.0, value } })),
            speedErrors);
        const TableErrors timeErrors
            = valid ? TableErrors {} : TableErrors { invalid(Type::tubeCuttingPierceTime, 1, 2) };
        EXPECT_EQ(findValueErrors<Type::tubeCuttingPierceTime>(
                      single<Type::tubeCuttingPierceTime>({ { "p", 1.0, 0.3 }, { "p", 2.0, value } })),
            timeErrors);
    }
    // The thickness of these rows carries no rule.
    EXPECT_TRUE(findValueErrors<Type::tubeCuttingSpeed>(single<Type::tubeCuttingSpeed>({ { "p", nan, 1.0 } })).empty());
}

TEST(ValueChecks, TubeProfileGeometry)
{
    // Each `arg` call fills the lowest-numbered place marker still left, so the chained calls must
    // follow the order of the markers.
    const auto rect = [](double dimY, double dimZ, double thickness) {
        return QString(R"({"type":"rectangular","content":{"dimY":%1,"dimZ":%2,"thickness":%3}})")
            .arg(dimY)
            .arg(dimZ)
            .arg(thickness);
    };
    const auto circle = [](double radius, double thickness) {
        return QString(R"({"type":"circular","content":{"outerRadius":%1,"thickness":%2}})").arg(radius).arg(thickness);
    };
    struct Case {
        QString json;
        bool valid;
    };
    // The thickness must stay below a strict limit: for a 40 by 20 rectangle, 10 fails and 9.99
    // passes, the limit being half the smaller side. For an outer radius of 10, 5 fails and 4.99
    // passes. Zero sides, zero thickness and a negative radius are refused. Empty text, broken
    // JSON and an unknown profile type count as invalid values too.
    const Case cases[] = {
        { rect(40, 20, 10), false },
        { rect(40, 20, 9.99), true },
        { rect(40, 0, 1), false },
        { rect(40, 20, 0), false },
        { circle(10, 5), false },
        { circle(10, 4.99), true },
        { circle(-1, 0.1), false },
        { "", false },
        { "{", false },
        { R"({"type":"oval","content":{}})", false },
    };
    for (const Case& c : cases) {
        const auto errors = findValueErrors<Type::tubeProfile>(single<Type::tubeProfile>({ { "p", "", "", c.json } }));
        EXPECT_EQ(errors.empty(), c.valid) << c.json.toStdString();
        if (!c.valid) {
            // Whatever is wrong in the text, there is exactly one error, at the geometry column 3.
            EXPECT_EQ(errors, (TableErrors { invalid(Type::tubeProfile, 0, 3) }));
        }
    }
}

TEST(ValueChecks, AllTablesInTypeOrderAndFirstTableOnly)
{
    // The tables are listed against type order, yet the errors must come out in it. The second
    // sheetMaterial table would add two more errors if it were checked.
    rowapi::AnyTables tables;
    tables.emplace_back(rowapi::Rows<Type::tubeMaterialScrapValue> { { "t", -1.0 } });
    tables.emplace_back(rowapi::Rows<Type::sheetMaterialDensity> { { "m", 0.0 } });
    tables.emplace_back(rowapi::Rows<Type::sheetMaterial> { { "", "", "" } });
    tables.emplace_back(rowapi::Rows<Type::sheetMaterial> { { "", "", "" }, { "", "", "" } });

    // The entry already in the list must stay at the front, because the check appends.
    TableErrors errors { invalid(Type::sheet, 9, 9) };
    findAllValueErrors(tables, errors);
    EXPECT_EQ(errors,
        (TableErrors { invalid(Type::sheet, 9, 9), invalid(Type::sheetMaterial, 0, 0),
            invalid(Type::sheetMaterialDensity, 0, 1), invalid(Type::tubeMaterialScrapValue, 0, 1) }));
    EXPECT_EQ(findValueErrors(Type::sheetMaterialDensity, tables),
        (TableErrors { invalid(Type::sheetMaterialDensity, 0, 1) }));
    EXPECT_TRUE(findValueErrors(static_cast<Type>(99), tables).empty());
}

} // namespace
