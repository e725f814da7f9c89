// The default of every table type: its type, its size, that it is built afresh
// on each call, and that it survives its blob and its storage key.
#include "usertables_fixtures.h"

#include <kelo/base/data/usertables/defaults/defaulttable.h>
#include <kelo/base/data/usertables/tableblob.h>
#include <kelo/base/data/usertables/tablekeys.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

namespace {

using kelo::defaultTable;
using kelo::rowapi::AnyTable;
using kelo::rowapi::Type;
using kelo::rowapi::test::forEachType;
using kelo::rowapi::test::tableDifferences;

// The table is a variant holding one row container per table type. The generic visitor is
// instantiated for each alternative and counts the rows of the one in use, so no caller has to
// know the type.
std::size_t rowCount(const AnyTable& table)
{
    return std::visit([](const auto& rows) { return rows.size(); }, table);
}

TEST(DefaultTables, EveryTypeHasItsStatedSize)
{
    // Types not listed here have no default rows.
    const std::map<Type, std::size_t> sizes = {
        { Type::sheetMaterial, 4 },
        { Type::sheetMaterialDensity, 4 },
        { Type::sheetCuttingMaterialMapping, 4 },
        { Type::sheetBendingMaterialMapping, 4 },
        { Type::bendTime, 9 },
        { Type::laserSheetCuttingGas, 2 },
        { Type::laserSheetCuttingSpeed, 49 },
        { Type::laserSheetCuttingPierceTime, 49 },
        { Type::laserSheetCuttingRate, 4 },
        { Type::laserSheetCuttingMinArea, 54 },
        { Type::laserSheetCuttingMaxThickness, 1 },
        { Type::packaging, 9 },
        { Type::transportationCosts, 9 },
        { Type::surcharge, 3 },
        { Type::process, 57 },
        { Type::processRate, 39 },
        { Type::processSetupTimeFallback, 38 },
        { Type::processUnitTimeFallback, 32 },
        { Type::sheet, 50 },
        { Type::sheetPrice, 50 },
        { Type::upperDieGroup, 11 },
        { Type::lowerDieGroup, 20 },
        { Type::bendDeduction, 11029 },
        { Type::automaticMechanicalDeburringMaterial, 4 },
        { Type::automaticMechanicalDeburringParameters, 3 },
        { Type::screwThread, 7 },
        { Type::tappingTimeParameters, 7 },
        { Type::tubeMaterial, 3 },
        { Type::tubeMaterialDensity, 3 },
        { Type::tubeProfile, 150 },
        { Type::tubeSpecification, 3 },
        { Type::tube, 450 },
        { Type::sheetCuttingMaterial, 3 },
        { Type::sheetBendingMaterial, 4 },
        { Type::tubeCuttingProcess, 4 },
        { Type::tubeCuttingProcessMapping, 4 },
        { Type::tubeCuttingSpeed, 49 },
        { Type::tubeCuttingPierceTime, 49 },
        { Type::tubePrice, 450 },
    };
    int empty = 0;
    // The body runs with the type as a template argument. A failing ASSERT inside returns from the
    // lambda only, not from the test.
    forEachType([&]<Type N>() {
        const std::string name(kelo::rowapi::typeName(N));
        const AnyTable table = defaultTable(N);
        // The variant index has to equal the number of the enum value, because defaultRows takes
        // the rows out with std::get on that number.
        ASSERT_EQ(table.index(), static_cast<std::size_t>(N)) << name;
        const auto expected = sizes.find(N);
        EXPECT_EQ(rowCount(table), expected == sizes.end() ? 0 : expected->second) << name;
        // A type absent from the map is expected to be empty and is counted here. With 39 types
        // listed and 18 counted, 57 types are covered. A new type changes either the map or this
        // count.
        empty += expected == sizes.end() ? 1 : 0;
    });
    EXPECT_EQ(empty, 18);
}

TEST(DefaultTables, TwoCallsGiveEqualTables)
{
    // Both tables come from separate calls, and an empty difference text means that they are
    // equal.
    forEachType([&]<Type N>() {
        EXPECT_EQ(tableDifferences(defaultTable(N), defaultTable(N)), "") << kelo::rowapi::typeName(N);
    });
}

TEST(DefaultTables, EveryDefaultSurvivesItsBlobAndItsKey)
{
    forEachType([&]<Type N>() {
        const std::string name(kelo::rowapi::typeName(N));
        const AnyTable table = defaultTable(N);
        // The blob is read back under the same type. The result is an optional, so it is asserted
        // before it is dereferenced for the comparison.
        const QByteArray blob = kelo::anyTableToBlob(table);
        const auto back = kelo::anyTableFromBlob(N, blob);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(tableDifferences(*back, table), "") << name;

        // The key is written from the type and parsed again. The parsed parts must give back the
        // same type, major 0 and the current version of that table, so raising a table version
        // needs no edit here.
        const auto key = kelo::rowapi::parseTableKey(kelo::rowapi::tableKey<N>());
        ASSERT_TRUE(key.has_value()) << name;
        EXPECT_EQ(key->type, N) << name;
        EXPECT_EQ(key->major, 0) << name;
        EXPECT_EQ(static_cast<std::uint32_t>(key->version), kelo::rowapi::tableVersion(N)) << name;
    });
}

} // namespace
