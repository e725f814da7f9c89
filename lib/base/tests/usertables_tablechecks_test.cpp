/*
 * Runs the reference checks and the combined table checks on small in-memory table lists and
 * compares whole error lists, so that both the content and the order of the errors are fixed. The
 * tests mostly start from one empty table of every type in type order, then fill or remove the few
 * tables they need. An entry that lacks its partner comes back as an error value, while a missing
 * table shows only as an error-level log line, which LogCapture collects. The helpers that address
 * a table by its type number depend on the untouched order of the starting list.
 */
#include "data/usertables/findtable.h"
#include "data/usertables/referencechecks.h"

#include <kelo/base/data/usertables/tablechecks.h>
#include <kelo/base/data/usertables/tabletypelist.h>
#include <kelo/testing/logcapture.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace kelo;
using rowapi::Type;

// Keeps the error-level lines the default logger writes while it lives.
class LogCapture {
public:
    std::vector<std::string> lines() const { return m_capture.messages(spdlog::level::err); }

private:
    kelo::testing::LogCapture m_capture;
};

// One empty table of every type, in type order.
rowapi::AnyTables allEmptyTables()
{
    rowapi::AnyTables tables;
// The macro expands once for each entry of the type list, so a table's position in the result is
// its type number as long as that list follows the order of the enum. `table` and `without` rely
// on this.
#define KELO_ADD_TABLE(TYPE) tables.emplace_back(rowapi::Rows<Type::TYPE> {});
    KELO_ROWAPI_TABLE_TYPES(KELO_ADD_TABLE)
#undef KELO_ADD_TABLE
    return tables;
}

// The type number serves twice, as the position in the list and as the alternative of the variant.
// The list must therefore still hold every table up to N in type order: once an earlier one is
// erased, position N holds another type and std::get throws std::bad_variant_access.
template <Type N> rowapi::Rows<N>& table(rowapi::AnyTables& tables)
{
    return std::get<static_cast<std::size_t>(N)>(tables[static_cast<std::size_t>(N)]);
}

// Works on its own copy of the list, so the caller's tables stay complete. The tables behind the
// erased one move up by one position, so `table` no longer fits the result for types after the
// erased one.
rowapi::AnyTables without(rowapi::AnyTables tables, Type type)
{
    tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(type));
    return tables;
}

// The generic lambda compiles only while each alternative of the error variant has a member
// affectedRowType, so a new kind of error needs one too.
Type affected(const TableError& error)
{
    return std::visit([](const auto& e) { return e.affectedRowType; }, error);
}

TEST(ReferenceChecks, ReferredEntriesByRelationThenRow)
{
    // Row 1 names "Steel" where the material table has "steel", and the match is case-sensitive.
    // The profile "p" exists, so column 3 gives nothing, and the specification table is empty, so
    // both rows fail in column 4. Row 1's material error comes before row 0's specification error
    // because the relation is the outer order.
    auto tables = allEmptyTables();
    table<Type::tubeMaterial>(tables) = { { "steel", "", "" } };
    table<Type::tube>(tables) = { { "t0", "", "steel", "p", "s", 1.0 }, { "t1", "", "Steel", "p", "s", 1.0 } };
    table<Type::tubeProfile>(tables) = { { "p", "", "", "" } };
    EXPECT_EQ(findReferredEntryErrors<Type::tube>(tables),
        (TableErrors { ReferredEntryMissingTableError { Type::tube, 1, 2, Type::tubeMaterial, 0, "Steel" },
            ReferredEntryMissingTableError { Type::tube, 0, 4, Type::tubeSpecification, 0, "s" },
            ReferredEntryMissingTableError { Type::tube, 1, 4, Type::tubeSpecification, 0, "s" } }));

    // The deburring relation names column 1 of the material table.
    table<Type::automaticMechanicalDeburringMaterial>(tables) = { { "sheet", "deburr" } };
    // "sheet" stands only in column 0 of the material row and "deburr" in column 1. Since the
    // relation looks in column 1, row 1 finds its partner and row 0 does not.
    table<Type::automaticMechanicalDeburringParameters>(tables)
        = { { "sheet", 1.0, 1.0, 1.0 }, { "deburr", 1.0, 1.0, 1.0 } };
    const auto deburring
        = findReferenceErrors<Type::automaticMechanicalDeburringParameters, Type::automaticMechanicalDeburringMaterial>(
            tables);
    EXPECT_EQ(deburring,
        (TableErrors { ReferredEntryMissingTableError { Type::automaticMechanicalDeburringParameters, 0, 0,
            Type::automaticMechanicalDeburringMaterial, 1, "sheet" } }));

    // A null value names a row with an empty identifier.
    table<Type::sheetMaterial>(tables) = { { "", "", "" } };
    table<Type::sheetMaterialDensity>(tables) = { { QString(), 1.0 } };
    EXPECT_TRUE(findReferredEntryErrors<Type::sheetMaterialDensity>(tables).empty());
}

TEST(ReferenceChecks, ReferringEntriesInRuleOrder)
{
    auto tables = allEmptyTables();
    table<Type::sheetMaterial>(tables) = { { "A", "", "" } };
    // The list starts with an unrelated error to show that collecting appends and leaves earlier
    // entries in place.
    TableErrors errors { InvalidValueTableError { Type::sheet, 0, 0 } };
    collectReferringEntryErrors(tables, errors);
    // The material "A" has no row in any of the four tables that must name it, which gives one
    // error per rule. The number after the affected type is the column that should hold the
    // identifier: 2 for sheet, 0 for the others. The order is that of the rules, with sheet last.
    EXPECT_EQ(errors,
        (TableErrors { InvalidValueTableError { Type::sheet, 0, 0 },
            ReferringEntryMissingTableError { Type::sheetMaterialDensity, 0, Type::sheetMaterial, 0, 0 },
            ReferringEntryMissingTableError { Type::sheetCuttingMaterialMapping, 0, Type::sheetMaterial, 0, 0 },
            ReferringEntryMissingTableError { Type::sheetBendingMaterialMapping, 0, Type::sheetMaterial, 0, 0 },
            ReferringEntryMissingTableError { Type::sheet, 2, Type::sheetMaterial, 0, 0 } }));

    // A cutting gas that only rate rows name breaks the speed, pierce time
    // and minimum area rules.
    tables = allEmptyTables();
    table<Type::laserSheetCuttingGas>(tables) = { { "N2", "" } };
    // The rate row satisfies the gas rule for its own table, so no rate error is expected. Its
    // material "m" does not exist either, but that is a referred-entry error, which this collector
    // does not report.
    table<Type::laserSheetCuttingRate>(tables) = { { "m", "N2", 1.0 } };
    const auto rule = [](Type type) {
        return ReferringEntryMissingTableError { type, 1, Type::laserSheetCuttingGas, 0, 0 };
    };
    errors.clear();
    collectReferringEntryErrors(tables, errors);
    EXPECT_EQ(errors,
        (TableErrors { rule(Type::laserSheetCuttingSpeed), rule(Type::laserSheetCuttingPierceTime),
            rule(Type::laserSheetCuttingMinArea) }));
}

TEST(ReferenceChecks, MissingTablesAreLoggedOncePerRuleAndRelation)
{
    struct Case {
        Type missing;
        Type checked;
        std::size_t lines;
    };
    // A type's check covers the relations and rules whose errors it would carry. Without
    // sheetMaterial, the check of sheetMaterial itself logs nothing, while the check of
    // sheetMaterialDensity logs two lines, one for its relation and one for its rule.
    const Case cases[] = {
        { Type::tube, Type::tube, 6 },
        { Type::laserSheetCuttingSpeed, Type::laserSheetCuttingSpeed, 4 },
        { Type::sheetMaterial, Type::sheetMaterial, 0 },
        { Type::sheetMaterial, Type::sheetMaterialDensity, 2 },
        { Type::packaging, Type::packaging, 0 },
    };
    for (const Case& c : cases) {
        LogCapture log;
        const auto errors = findErrors(c.checked, without(allEmptyTables(), c.missing));
        const auto lines = log.lines();
        EXPECT_EQ(lines.size(), c.lines) << rowapi::typeName(c.missing);
        const std::string expected
            = "findReferenceErrors(): Table missing: " + std::string(rowapi::typeName(c.missing));
        EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [&](const auto& l) { return l == expected; }));
    }

    // Without process, the eight relations to it each log once.
    LogCapture log;
    // All the remaining tables are empty, so no entry can lack a partner and the missing table
    // leaves its trace only in the log.
    EXPECT_TRUE(findErrors(without(allEmptyTables(), Type::process)).empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>(8, "findReferenceErrors(): Table missing: process"));

    // Both tables missing: only the first looked up is named.
    LogCapture both;
    rowapi::AnyTables none;
    EXPECT_TRUE((findReferenceErrors<Type::tube, Type::tubeMaterial>(none).empty()));
    EXPECT_EQ(both.lines(), std::vector<std::string> { "findReferenceErrors(): Table missing: tube" });
}

TEST(TableChecks, OneTableGivesItsFourKindsInOrder)
{
    // Materials B and C (rows 1 and 2) have no density row, "X" in density row 1 names no
    // material, the density 0.0 in row 2 is not positive, and row 2 repeats the "A" of row 0. That
    // gives the order referring, referred, value, collision.
    auto tables = allEmptyTables();
    table<Type::sheetMaterial>(tables) = { { "A", "", "" }, { "B", "", "" }, { "C", "", "" } };
    table<Type::sheetMaterialDensity>(tables) = { { "A", 1.0 }, { "X", 2.0 }, { "A", 0.0 } };
    LogCapture log;
    EXPECT_EQ(findErrors<Type::sheetMaterialDensity>(tables),
        (TableErrors { ReferringEntryMissingTableError { Type::sheetMaterialDensity, 0, Type::sheetMaterial, 1, 0 },
            ReferringEntryMissingTableError { Type::sheetMaterialDensity, 0, Type::sheetMaterial, 2, 0 },
            ReferredEntryMissingTableError { Type::sheetMaterialDensity, 1, 0, Type::sheetMaterial, 0, "X" },
            InvalidValueTableError { Type::sheetMaterialDensity, 2, 1 },
            UniqueMemberCollisionTableError { Type::sheetMaterialDensity, 2, 0, 0 } }));
    EXPECT_TRUE(log.lines().empty());
    // Type numbers run from 0 to 56, so 57 and -1 lie just outside the range; they give an empty
    // list.
    EXPECT_TRUE(findErrors(static_cast<Type>(57), tables).empty());
    EXPECT_TRUE(findErrors(static_cast<Type>(-1), tables).empty());
}

TEST(TableChecks, AllTablesByStageAndPerTypeSubsets)
{
    auto tables = allEmptyTables();
    // Two identical sheets give a missing price and a missing material each, but only one
    // collision, since the pair is reported once, at the later row, and the identifier is the only
    // unique column.
    table<Type::sheet>(tables)
        = { { "s", "S", "m", 1000.0, 500.0, 1.0, "" }, { "s", "S", "m", 1000.0, 500.0, 1.0, "" } };
    const TableErrors all = findErrors(tables);
    EXPECT_EQ(all,
        (TableErrors { ReferringEntryMissingTableError { Type::sheetPrice, 0, Type::sheet, 0, 0 },
            ReferringEntryMissingTableError { Type::sheetPrice, 0, Type::sheet, 1, 0 },
            ReferredEntryMissingTableError { Type::sheet, 0, 2, Type::sheetMaterial, 0, "m" },
            ReferredEntryMissingTableError { Type::sheet, 1, 2, Type::sheetMaterial, 0, "m" },
            UniqueMemberCollisionTableError { Type::sheet, 1, 0, 0 } }));

    // Without sheetMaterial the two referred errors go, with one log line each
    // for the relation and the rule that need it.
    LogCapture log;
    const auto lacking = findErrors(without(tables, Type::sheetMaterial));
    EXPECT_EQ(lacking, (TableErrors { all[0], all[1], all[4] }));
}

// Every type's check gives exactly its part of the all-table run, in order.
TEST(TableChecks, PerTypeRunsPartitionTheAllTableRun)
{
    // The rows are picked so that all four kinds of error occur: the material with an empty
    // identifier has no density row, "Z" names no material, -1.0 is no valid density, and "A"
    // occurs twice.
    auto tables = allEmptyTables();
    table<Type::sheetMaterial>(tables) = { { "A", "", "" }, { "", "", "" }, { "A", "", "" } };
    table<Type::sheetMaterialDensity>(tables) = { { "A", -1.0 }, { "Z", 1.0 } };
    table<Type::sheet>(tables) = { { "s", "", "A", 0.0, 1.0, 1.0, "" }, { "t", "", "Q", 1.0, 1.0, 1.0, "" } };
    table<Type::sheetPrice>(tables) = { { "t", -2.0 }, { "t", 1.0 } };
    table<Type::tubeCuttingProcess>(tables) = { { "c", "" } };
    table<Type::tubeCuttingSpeed>(tables) = { { "c", 1.0, 0.0 }, { "d", 1.0, 1.0 } };
    table<Type::bendDeduction>(tables)
        = { { "m", "u", "l", 1.0, 90.0, 1.0, 1.0 }, { "m", "u", "l", 1.0, 90.0, 2.0, 1.0 } };
    table<Type::upperDieGroup>(tables) = { { "g", "", "", 1.0 } };
    const TableErrors all = findErrors(tables);
    // Guards the comparison below, which would prove little on a short or empty list.
    ASSERT_GT(all.size(), 10U);

    TableErrors byType;
    for (int type = 0; type < 57; ++type) {
        const auto part = findErrors(static_cast<Type>(type), tables);
        EXPECT_TRUE(std::all_of(
            part.begin(), part.end(), [&](const auto& e) { return affected(e) == static_cast<Type>(type); }));
        byType.insert(byType.end(), part.begin(), part.end());
    }
    // The sort must be stable: it groups the errors by type but keeps the order the full run gave
    // within a type, and that is the order the single check has to reproduce.
    TableErrors regrouped = all;
    std::stable_sort(
        regrouped.begin(), regrouped.end(), [](const auto& a, const auto& b) { return affected(a) < affected(b); });
    EXPECT_EQ(byType, regrouped);
    // Grouped by kind.
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.index() < b.index(); }));
}

TEST(FindTable, SecondTableOfATypeIsNeverChecked)
{
    // The first sheetMaterial table is empty. The second would give two invalid identifiers and a
    // collision if it were looked at.
    auto tables = allEmptyTables();
    tables.emplace_back(rowapi::Rows<Type::sheetMaterial> { { "", "", "" }, { "", "", "" } });
    EXPECT_TRUE(findErrors(tables).empty());
}

} // namespace
