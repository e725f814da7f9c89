/*
 * Maps a table type to a freshly built default table. defaultTable turns the type into an index
 * into an array of function pointers and calls the entry found there. The entries are builders
 * from the neighbouring sources, the small builders defined here, or emptyTable for types without
 * default rows. The position in the array is the only link between a type and its builder, so the
 * order must follow the numbers of the types. The small tables also refer to each other by
 * identifier, so a renamed material has to change in each table that uses it.
 */
#include "data/usertables/defaults/anytableof.h"
#include "data/usertables/defaults/defaultdiegroups.h"
#include "data/usertables/defaults/defaultlasercutting.h"
#include "data/usertables/defaults/defaultpackagings.h"
#include "data/usertables/defaults/defaultprocesstable.h"
#include "data/usertables/defaults/defaultprocesstimes.h"
#include "data/usertables/defaults/defaultsheetcosts.h"
#include "data/usertables/defaults/defaultsheets.h"
#include "data/usertables/defaults/defaulttransportandthreads.h"
#include "data/usertables/defaults/defaulttubematerials.h"
#include "data/usertables/defaults/defaulttubetables.h"

#include <kelo/base/data/usertables/defaults/defaultbenddeductions.h>
#include <kelo/base/data/usertables/defaults/defaulttable.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kelo {

using detail::anyTableOf;
using rowapi::Type;

namespace {

// The small tables that have no builder of their own. Identifiers are never
// translated: the other default tables refer to them by these texts.
rowapi::AnyTable sheetMaterials()
{
    return anyTableOf<Type::sheetMaterial>({
        { "global-1.0038", "1.0038", QString() },
        { "global-1.4301", "1.4301", QString() },
        { "global-QStE380TM", "QStE380TM", QString() },
        { "global-AlMg3", "AlMg3", QString() },
    });
}

// One density for each identifier of sheetMaterials. The values for 1.0038, 1.4301 and AlMg3 equal
// those of the default tube materials, which are kept in a separate table without the "global-"
// prefix.
rowapi::AnyTable sheetMaterialDensities()
{
    return anyTableOf<Type::sheetMaterialDensity>({
        { "global-1.0038", 7850 },
        { "global-1.4301", 7900 },
        { "global-QStE380TM", 7850 },
        { "global-AlMg3", 2660 },
    });
}

// Here QStE380TM keeps a bending material of its own, unlike in the cutting and deburring
// mappings, where it shares 1.0038. The right-hand texts must be identifiers from
// sheetBendingMaterials.
rowapi::AnyTable sheetBendingMaterialMappings()
{
    return anyTableOf<Type::sheetBendingMaterialMapping>({
        { "global-1.0038", "1.0038" },
        { "global-1.4301", "1.4301" },
        { "global-QStE380TM", "QStE380TM" },
        { "global-AlMg3", "AlMg3" },
    });
}

rowapi::AnyTable bendTimes()
{
    return anyTableOf<Type::bendTime>({
        { 1.5, 8, 0.8, 0, 0.2 },
        { 3, 8, 1.0, 0, 0.3 },
        { 7, 8, 1.5, 0, 0.6 },
        { 10, 8, 2.0, 0, 0.75 },
        { 15, 8, 3.0, 0, 1.2 },
        { 20, 8, 5.0, 0, 2.0 },
        { 30, 8, 7.0, 0, 2.5 },
        { 40, 8, 10.0, 0, 5.0 },
        { 60, 8, 15.0, 0, 12.0 },
    });
}

// The laser cutting rates and the maximum thickness row name their gas by these identifiers.
rowapi::AnyTable laserSheetCuttingGases()
{
    return anyTableOf<Type::laserSheetCuttingGas>({ { "N2", "N2" }, { "O2", "O2" } });
}

// A single row, for 1.0038 with N2; the other material and gas pairs have no entry.
rowapi::AnyTable laserSheetCuttingMaxThicknesses()
{
    return anyTableOf<Type::laserSheetCuttingMaxThickness>({ { "1.0038", "N2", 6.0, 0.0 } });
}

rowapi::AnyTable deburringMaterials()
{
    // QStE380TM is deburred like 1.0038.
    return anyTableOf<Type::automaticMechanicalDeburringMaterial>({
        { "global-1.0038", "1.0038" },
        { "global-1.4301", "1.4301" },
        { "global-QStE380TM", "1.0038" },
        { "global-AlMg3", "AlMg3" },
    });
}

// Keyed by the right-hand texts of deburringMaterials. Three rows serve four sheet materials,
// since QStE380TM arrives here as 1.0038.
rowapi::AnyTable deburringParameters()
{
    return anyTableOf<Type::automaticMechanicalDeburringParameters>({
        { "1.0038", 2000, 0.25, 2.0 },
        { "1.4301", 2000, 0.25, 1.8 },
        { "AlMg3", 2000, 0.25, 3.0 },
    });
}

// The possible targets of the default cutting material mapping. QStE380TM is absent because that
// mapping sends it to 1.0038.
rowapi::AnyTable sheetCuttingMaterials()
{
    return anyTableOf<Type::sheetCuttingMaterial>(
        { { "1.0038", "1.0038" }, { "1.4301", "1.4301" }, { "AlMg3", "AlMg3" } });
}

rowapi::AnyTable sheetBendingMaterials()
{
    return anyTableOf<Type::sheetBendingMaterial>(
        { { "1.0038", "1.0038" }, { "1.4301", "1.4301" }, { "QStE380TM", "QStE380TM" }, { "AlMg3", "AlMg3" } });
}

// Selects alternative N of the variant explicitly, so that the table has no rows but still carries
// its type. A default-constructed AnyTable would hold alternative 0 instead, and findTable, which
// goes by the alternative, would not find it under type N. N must therefore equal the entry's
// position in builders, as with emptyTable<5> for bendTimeParameters, number 5.
template <std::size_t N> rowapi::AnyTable emptyTable()
{
    return rowapi::AnyTable(std::in_place_index<N>);
}

using Builder = rowapi::AnyTable (*)();

// Indexed by the type's number.
constexpr auto builders = std::to_array<Builder>({
    sheetMaterials, // sheetMaterial
    sheetMaterialDensities, // sheetMaterialDensity
    defaultSheetCuttingMaterialMappingTable, // sheetCuttingMaterialMapping
    sheetBendingMaterialMappings, // sheetBendingMaterialMapping
    bendTimes, // bendTime
    emptyTable<5>, // bendTimeParameters
    emptyTable<6>, // bendRateParameters
    emptyTable<7>, // bendLineConstraint
    laserSheetCuttingGases, // laserSheetCuttingGas
    defaultLaserSheetCuttingSpeedTable, // laserSheetCuttingSpeed
    defaultLaserSheetCuttingPierceTimeTable, // laserSheetCuttingPierceTime
    defaultLaserSheetCuttingRateTable, // laserSheetCuttingRate
    defaultLaserSheetCuttingMinAreaTable, // laserSheetCuttingMinArea
    laserSheetCuttingMaxThicknesses, // laserSheetCuttingMaxThickness
    defaultPackagingTable, // packaging
    defaultTransportationCostsTable, // transportationCosts
    defaultSurchargeTable, // surcharge
    defaultProcessTable, // process
    defaultProcessRateTable, // processRate
    defaultProcessSetupTimeFallbackTable, // processSetupTimeFallback
    defaultProcessUnitTimeFallbackTable, // processUnitTimeFallback
    defaultSheetTable, // sheet
    emptyTable<22>, // sheetModulus
    defaultSheetPriceTable, // sheetPrice
    defaultUpperDieGroupTable, // upperDieGroup
    defaultLowerDieGroupTable, // lowerDieGroup
    defaultBendDeductionTable, // bendDeduction
    emptyTable<27>, // setting
    deburringMaterials, // automaticMechanicalDeburringMaterial
    deburringParameters, // automaticMechanicalDeburringParameters
    emptyTable<30>, // dimensionConstraints
    defaultScrewThreadTable, // screwThread
    defaultTappingTimeParametersTable, // tappingTimeParameters
    defaultTubeMaterialTable, // tubeMaterial
    defaultTubeMaterialDensityTable, // tubeMaterialDensity
    defaultTubeProfileTable, // tubeProfile
    defaultTubeSpecificationTable, // tubeSpecification
    defaultTubeTable, // tube
    emptyTable<38>, // upperDie
    emptyTable<39>, // lowerDie
    emptyTable<40>, // upperDieUnit
    emptyTable<41>, // lowerDieUnit
    emptyTable<42>, // processHandlingTime
    emptyTable<43>, // sheetStock
    emptyTable<44>, // processIdlePeriod
    emptyTable<45>, // sheetMaterialScrapValue
    emptyTable<46>, // sheetPriority
    emptyTable<47>, // dieGroupPriority
    sheetCuttingMaterials, // sheetCuttingMaterial
    sheetBendingMaterials, // sheetBendingMaterial
    defaultTubeCuttingProcessTable, // tubeCuttingProcess
    defaultTubeCuttingProcessMappingTable, // tubeCuttingProcessMapping
    defaultTubeCuttingSpeedTable, // tubeCuttingSpeed
    defaultTubeCuttingPierceTimeTable, // tubeCuttingPierceTime
    defaultTubePriceTable, // tubePrice
    emptyTable<55>, // tubeStock
    emptyTable<56>, // tubeMaterialScrapValue
});
// Catches a missing or surplus entry, but not two swapped ones: the count stays right while a type
// gets the rows of another. A new table type needs its builder at the position of its number.
static_assert(builders.size() == rowapi::tableTypeCount, "one builder per table type");

} // namespace

rowapi::AnyTable defaultTable(Type type)
{
    // The detour through a signed integer makes one comparison enough for both ends of the range:
    // a type of -1 becomes the largest std::size_t and fails the check below just as a number past
    // the end does.
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(type));
    if (index >= builders.size()) {
        // Callers pass one of the table types; anything else gets no rows.
        return rowapi::AnyTable();
    }
    // The builder runs on each call, so the caller receives a table of its own. Callers that need
    // one repeatedly should keep it, as some builders compute hundreds of rows.
    return builders[index]();
}

} // namespace kelo
