#pragma once
// The members of every row type in declaration order, which is the column
// order of the tables, and how many leading members identify a row. Orderings,
// collision scans and headers all walk this one description.

#include <kelo/base/data/usertables/anytable.h>

#include <cstddef>
#include <tuple>

namespace kelo::rowapi {

template <Type N> struct RowMembers;

#define KELO_ROW_MEMBERS(TYPE, UNIQUE, ...)                                                                            \
    template <> struct RowMembers<Type::TYPE> {                                                                        \
        using R = Row<Type::TYPE>;                                                                                     \
        static constexpr std::size_t uniqueCount = UNIQUE;                                                             \
        static constexpr auto members = std::tuple { __VA_ARGS__ };                                                    \
    };

KELO_ROW_MEMBERS(sheetMaterial, 1, &R::identifier, &R::name, &R::description)
KELO_ROW_MEMBERS(sheetMaterialDensity, 1, &R::sheetMaterialId, &R::density)
KELO_ROW_MEMBERS(sheetCuttingMaterialMapping, 1, &R::sheetMaterialId, &R::sheetCuttingMaterialId)
KELO_ROW_MEMBERS(sheetBendingMaterialMapping, 1, &R::sheetMaterialId, &R::sheetBendingMaterialId)
KELO_ROW_MEMBERS(bendTime, 1, &R::mass, &R::setupTime, &R::setupTimePerBend, &R::unitTime, &R::unitTimePerBend)
KELO_ROW_MEMBERS(bendTimeParameters, 3, &R::sheetBendingMaterialId, &R::thickness, &R::bendLineNetLength,
    &R::setupTimeFactor, &R::setupTimeDelta, &R::setupTimePerBendFactor, &R::setupTimePerBendDelta, &R::unitTimeFactor,
    &R::unitTimeDelta, &R::unitTimePerBendFactor, &R::unitTimePerBendDelta)
KELO_ROW_MEMBERS(bendRateParameters, 3, &R::sheetBendingMaterialId, &R::thickness, &R::bendLineNetLength,
    &R::hourlyRateFactor, &R::hourlyRateDelta)
KELO_ROW_MEMBERS(bendLineConstraint, 2, &R::sheetBendingMaterialId, &R::thickness, &R::maxNetLength)
KELO_ROW_MEMBERS(laserSheetCuttingGas, 1, &R::identifier, &R::name)
KELO_ROW_MEMBERS(
    laserSheetCuttingSpeed, 3, &R::sheetCuttingMaterialId, &R::laserSheetCuttingGasId, &R::thickness, &R::speed)
KELO_ROW_MEMBERS(
    laserSheetCuttingPierceTime, 3, &R::sheetCuttingMaterialId, &R::laserSheetCuttingGasId, &R::thickness, &R::time)
KELO_ROW_MEMBERS(laserSheetCuttingRate, 2, &R::sheetCuttingMaterialId, &R::laserSheetCuttingGasId, &R::rate)
KELO_ROW_MEMBERS(
    laserSheetCuttingMinArea, 3, &R::sheetCuttingMaterialId, &R::laserSheetCuttingGasId, &R::thickness, &R::area)
KELO_ROW_MEMBERS(laserSheetCuttingMaxThickness, 2, &R::sheetCuttingMaterialId, &R::laserSheetCuttingGasId,
    &R::maxThickness, &R::minThickness)
KELO_ROW_MEMBERS(packaging, 1, &R::identifier, &R::name, &R::dimX, &R::dimY, &R::dimZ, &R::maxWeight, &R::price, &R::tr,
    &R::tep, &R::tea, &R::packagingWeight)
KELO_ROW_MEMBERS(transportationCosts, 1, &R::identifier, &R::name, &R::packagingId, &R::fixedCosts, &R::minCosts,
    &R::kmKgFactor, &R::kmFactor, &R::minDistance, &R::maxDistance)
KELO_ROW_MEMBERS(surcharge, 3, &R::name, &R::type, &R::value, &R::description)
KELO_ROW_MEMBERS(process, 1, &R::identifier, &R::parentIdentifier, &R::type, &R::name, &R::costCenter, &R::active,
    &R::childrenActive, &R::description)
KELO_ROW_MEMBERS(processRate, 1, &R::processId, &R::rate)
KELO_ROW_MEMBERS(processSetupTimeFallback, 1, &R::processId, &R::time)
KELO_ROW_MEMBERS(processUnitTimeFallback, 1, &R::processId, &R::time)
KELO_ROW_MEMBERS(
    sheet, 1, &R::identifier, &R::name, &R::sheetMaterialId, &R::dimX, &R::dimY, &R::thickness, &R::description)
KELO_ROW_MEMBERS(sheetModulus, 1, &R::sheetId, &R::xModulus, &R::yModulus, &R::applyToAll)
KELO_ROW_MEMBERS(sheetPrice, 1, &R::sheetId, &R::pricePerSheet)
KELO_ROW_MEMBERS(upperDieGroup, 1, &R::identifier, &R::name, &R::exportIdentifier, &R::radius)
KELO_ROW_MEMBERS(lowerDieGroup, 1, &R::identifier, &R::name, &R::exportIdentifier, &R::openingWidth)
KELO_ROW_MEMBERS(bendDeduction, 5, &R::sheetBendingMaterialId, &R::upperDieGroupId, &R::lowerDieGroupId, &R::thickness,
    &R::bendAngle, &R::innerRadius, &R::sharpDeduction)
KELO_ROW_MEMBERS(setting, 1, &R::key, &R::value)
KELO_ROW_MEMBERS(
    automaticMechanicalDeburringMaterial, 1, &R::sheetMaterialId, &R::automaticMechanicalDeburringMaterialId)
KELO_ROW_MEMBERS(automaticMechanicalDeburringParameters, 1, &R::automaticMechanicalDeburringMaterialId, &R::maxDimY,
    &R::unitTimeBase, &R::speed)
KELO_ROW_MEMBERS(dimensionConstraints, 1, &R::processId, &R::minX, &R::minY, &R::minZ, &R::maxX, &R::maxY, &R::maxZ)
KELO_ROW_MEMBERS(screwThread, 1, &R::identifier, &R::name, &R::coreHoleDiameter, &R::minDepth, &R::symmetricTolerance)
KELO_ROW_MEMBERS(tappingTimeParameters, 2, &R::processId, &R::screwThreadId, &R::unitTimePerMm)
KELO_ROW_MEMBERS(tubeMaterial, 1, &R::identifier, &R::name, &R::description)
KELO_ROW_MEMBERS(tubeMaterialDensity, 1, &R::tubeMaterialId, &R::density)
KELO_ROW_MEMBERS(tubeProfile, 1, &R::identifier, &R::name, &R::description, &R::geometryJson)
KELO_ROW_MEMBERS(tubeSpecification, 1, &R::identifier, &R::name, &R::description)
KELO_ROW_MEMBERS(
    tube, 1, &R::identifier, &R::name, &R::tubeMaterialId, &R::tubeProfileId, &R::tubeSpecificationId, &R::dimX)
KELO_ROW_MEMBERS(upperDie, 1, &R::identifier, &R::name, &R::upperDieGroupId, &R::description)
KELO_ROW_MEMBERS(lowerDie, 1, &R::identifier, &R::name, &R::lowerDieGroupId, &R::description)
KELO_ROW_MEMBERS(upperDieUnit, 2, &R::upperDieId, &R::dimX, &R::multiplicity)
KELO_ROW_MEMBERS(lowerDieUnit, 2, &R::lowerDieId, &R::dimX, &R::multiplicity)
KELO_ROW_MEMBERS(processHandlingTime, 2, &R::processId, &R::mass, &R::setupTimeDelta, &R::unitTimeDelta)
KELO_ROW_MEMBERS(sheetStock, 1, &R::sheetId, &R::count)
KELO_ROW_MEMBERS(processIdlePeriod, 1, &R::processId, &R::time)
KELO_ROW_MEMBERS(sheetMaterialScrapValue, 1, &R::sheetMaterialId, &R::scrapValue)
KELO_ROW_MEMBERS(sheetPriority, 1, &R::sheetId, &R::priority)
KELO_ROW_MEMBERS(dieGroupPriority, 4, &R::upperDieGroupId, &R::lowerDieGroupId, &R::sheetBendingMaterialId,
    &R::sheetThickness, &R::priority)
KELO_ROW_MEMBERS(sheetCuttingMaterial, 1, &R::identifier, &R::name)
KELO_ROW_MEMBERS(sheetBendingMaterial, 1, &R::identifier, &R::name)
KELO_ROW_MEMBERS(tubeCuttingProcess, 1, &R::identifier, &R::name)
KELO_ROW_MEMBERS(tubeCuttingProcessMapping, 2, &R::processId, &R::tubeMaterialId, &R::tubeCuttingProcessId)
KELO_ROW_MEMBERS(tubeCuttingSpeed, 2, &R::tubeCuttingProcessId, &R::thickness, &R::speed)
KELO_ROW_MEMBERS(tubeCuttingPierceTime, 2, &R::tubeCuttingProcessId, &R::thickness, &R::time)
KELO_ROW_MEMBERS(tubePrice, 1, &R::tubeId, &R::pricePerTube)
KELO_ROW_MEMBERS(tubeStock, 1, &R::tubeId, &R::count)
KELO_ROW_MEMBERS(tubeMaterialScrapValue, 1, &R::tubeMaterialId, &R::scrapValue)

#undef KELO_ROW_MEMBERS

template <Type N> inline constexpr std::size_t memberCount = std::tuple_size_v<decltype(RowMembers<N>::members)>;

} // namespace kelo::rowapi
