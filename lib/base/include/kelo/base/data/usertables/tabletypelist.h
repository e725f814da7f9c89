#pragma once
// The 57 table types as a list for code that must name each one (explicit
// instantiations, class-version registrations): KELO_ROWAPI_TABLE_TYPES(X)
// expands X(name) once per type, in type-number order.

#define KELO_ROWAPI_TABLE_TYPES(X)                                                                                     \
    X(sheetMaterial)                                                                                                   \
    X(sheetMaterialDensity)                                                                                            \
    X(sheetCuttingMaterialMapping)                                                                                     \
    X(sheetBendingMaterialMapping)                                                                                     \
    X(bendTime)                                                                                                        \
    X(bendTimeParameters)                                                                                              \
    X(bendRateParameters)                                                                                              \
    X(bendLineConstraint)                                                                                              \
    X(laserSheetCuttingGas)                                                                                            \
    X(laserSheetCuttingSpeed)                                                                                          \
    X(laserSheetCuttingPierceTime)                                                                                     \
    X(laserSheetCuttingRate)                                                                                           \
    X(laserSheetCuttingMinArea)                                                                                        \
    X(laserSheetCuttingMaxThickness)                                                                                   \
    X(packaging)                                                                                                       \
    X(transportationCosts)                                                                                             \
    X(surcharge)                                                                                                       \
    X(process)                                                                                                         \
    X(processRate)                                                                                                     \
    X(processSetupTimeFallback)                                                                                        \
    X(processUnitTimeFallback)                                                                                         \
    X(sheet)                                                                                                           \
    X(sheetModulus)                                                                                                    \
    X(sheetPrice)                                                                                                      \
    X(upperDieGroup)                                                                                                   \
    X(lowerDieGroup)                                                                                                   \
    X(bendDeduction)                                                                                                   \
    X(setting)                                                                                                         \
    X(automaticMechanicalDeburringMaterial)                                                                            \
    X(automaticMechanicalDeburringParameters)                                                                          \
    X(dimensionConstraints)                                                                                            \
    X(screwThread)                                                                                                     \
    X(tappingTimeParameters)                                                                                           \
    X(tubeMaterial)                                                                                                    \
    X(tubeMaterialDensity)                                                                                             \
    X(tubeProfile)                                                                                                     \
    X(tubeSpecification)                                                                                               \
    X(tube)                                                                                                            \
    X(upperDie)                                                                                                        \
    X(lowerDie)                                                                                                        \
    X(upperDieUnit)                                                                                                    \
    X(lowerDieUnit)                                                                                                    \
    X(processHandlingTime)                                                                                             \
    X(sheetStock)                                                                                                      \
    X(processIdlePeriod)                                                                                               \
    X(sheetMaterialScrapValue)                                                                                         \
    X(sheetPriority)                                                                                                   \
    X(dieGroupPriority)                                                                                                \
    X(sheetCuttingMaterial)                                                                                            \
    X(sheetBendingMaterial)                                                                                            \
    X(tubeCuttingProcess)                                                                                              \
    X(tubeCuttingProcessMapping)                                                                                       \
    X(tubeCuttingSpeed)                                                                                                \
    X(tubeCuttingPierceTime)                                                                                           \
    X(tubePrice)                                                                                                       \
    X(tubeStock)                                                                                                       \
    X(tubeMaterialScrapValue)
