#pragma once
// The user-table types; a type's number is the alternative index of AnyTable.

#include <nkcore/nkenum/nkenum.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::rowapi {

enum class Type : std::int32_t {
    sheetMaterial,
    sheetMaterialDensity,
    sheetCuttingMaterialMapping,
    sheetBendingMaterialMapping,
    bendTime,
    bendTimeParameters,
    bendRateParameters,
    bendLineConstraint,
    laserSheetCuttingGas,
    laserSheetCuttingSpeed,
    laserSheetCuttingPierceTime,
    laserSheetCuttingRate,
    laserSheetCuttingMinArea,
    laserSheetCuttingMaxThickness,
    packaging,
    transportationCosts,
    surcharge,
    process,
    processRate,
    processSetupTimeFallback,
    processUnitTimeFallback,
    sheet,
    sheetModulus,
    sheetPrice,
    upperDieGroup,
    lowerDieGroup,
    bendDeduction,
    setting,
    automaticMechanicalDeburringMaterial,
    automaticMechanicalDeburringParameters,
    dimensionConstraints,
    screwThread,
    tappingTimeParameters,
    tubeMaterial,
    tubeMaterialDensity,
    tubeProfile,
    tubeSpecification,
    tube,
    upperDie,
    lowerDie,
    upperDieUnit,
    lowerDieUnit,
    processHandlingTime,
    sheetStock,
    processIdlePeriod,
    sheetMaterialScrapValue,
    sheetPriority,
    dieGroupPriority,
    sheetCuttingMaterial,
    sheetBendingMaterial,
    tubeCuttingProcess,
    tubeCuttingProcessMapping,
    tubeCuttingSpeed,
    tubeCuttingPierceTime,
    tubePrice,
    tubeStock,
    tubeMaterialScrapValue,
};

inline constexpr nkenum::Entry<Type> typeNames[] = {
    { Type::sheetMaterial, "sheetMaterial" },
    { Type::sheetMaterialDensity, "sheetMaterialDensity" },
    { Type::sheetCuttingMaterialMapping, "sheetCuttingMaterialMapping" },
    { Type::sheetBendingMaterialMapping, "sheetBendingMaterialMapping" },
    { Type::bendTime, "bendTime" },
    { Type::bendTimeParameters, "bendTimeParameters" },
    { Type::bendRateParameters, "bendRateParameters" },
    { Type::bendLineConstraint, "bendLineConstraint" },
    { Type::laserSheetCuttingGas, "laserSheetCuttingGas" },
    { Type::laserSheetCuttingSpeed, "laserSheetCuttingSpeed" },
    { Type::laserSheetCuttingPierceTime, "laserSheetCuttingPierceTime" },
    { Type::laserSheetCuttingRate, "laserSheetCuttingRate" },
    { Type::laserSheetCuttingMinArea, "laserSheetCuttingMinArea" },
    { Type::laserSheetCuttingMaxThickness, "laserSheetCuttingMaxThickness" },
    { Type::packaging, "packaging" },
    { Type::transportationCosts, "transportationCosts" },
    { Type::surcharge, "surcharge" },
    { Type::process, "process" },
    { Type::processRate, "processRate" },
    { Type::processSetupTimeFallback, "processSetupTimeFallback" },
    { Type::processUnitTimeFallback, "processUnitTimeFallback" },
    { Type::sheet, "sheet" },
    { Type::sheetModulus, "sheetModulus" },
    { Type::sheetPrice, "sheetPrice" },
    { Type::upperDieGroup, "upperDieGroup" },
    { Type::lowerDieGroup, "lowerDieGroup" },
    { Type::bendDeduction, "bendDeduction" },
    { Type::setting, "setting" },
    { Type::automaticMechanicalDeburringMaterial, "automaticMechanicalDeburringMaterial" },
    { Type::automaticMechanicalDeburringParameters, "automaticMechanicalDeburringParameters" },
    { Type::dimensionConstraints, "dimensionConstraints" },
    { Type::screwThread, "screwThread" },
    { Type::tappingTimeParameters, "tappingTimeParameters" },
    { Type::tubeMaterial, "tubeMaterial" },
    { Type::tubeMaterialDensity, "tubeMaterialDensity" },
    { Type::tubeProfile, "tubeProfile" },
    { Type::tubeSpecification, "tubeSpecification" },
    { Type::tube, "tube" },
    { Type::upperDie, "upperDie" },
    { Type::lowerDie, "lowerDie" },
    { Type::upperDieUnit, "upperDieUnit" },
    { Type::lowerDieUnit, "lowerDieUnit" },
    { Type::processHandlingTime, "processHandlingTime" },
    { Type::sheetStock, "sheetStock" },
    { Type::processIdlePeriod, "processIdlePeriod" },
    { Type::sheetMaterialScrapValue, "sheetMaterialScrapValue" },
    { Type::sheetPriority, "sheetPriority" },
    { Type::dieGroupPriority, "dieGroupPriority" },
    { Type::sheetCuttingMaterial, "sheetCuttingMaterial" },
    { Type::sheetBendingMaterial, "sheetBendingMaterial" },
    { Type::tubeCuttingProcess, "tubeCuttingProcess" },
    { Type::tubeCuttingProcessMapping, "tubeCuttingProcessMapping" },
    { Type::tubeCuttingSpeed, "tubeCuttingSpeed" },
    { Type::tubeCuttingPierceTime, "tubeCuttingPierceTime" },
    { Type::tubePrice, "tubePrice" },
    { Type::tubeStock, "tubeStock" },
    { Type::tubeMaterialScrapValue, "tubeMaterialScrapValue" },
};

constexpr std::span<const nkenum::Entry<Type>> enumEntries(Type)
{
    return typeNames;
}
constexpr std::string_view toString(Type value)
{
    return nkenum::nameIn(enumEntries(value), value);
}
// The type of a table-type name; throws nkenum::BadString for any other text.
inline Type typeFromString(std::string_view name)
{
    return nkenum::fromString<Type>(name);
}

// The table type's name; the empty view for a number outside the table.
constexpr std::string_view typeName(Type value)
{
    return nkenum::nameIn(enumEntries(value), value);
}

} // namespace kelo::rowapi
