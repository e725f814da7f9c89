/*
 * Holds two lists that produce nothing until a user expands them with a macro X of its own, for
 * instance into a table of checks. Columns count from 0 in the order of the column texts in
 * tablevocabulary.cpp: column 2 of transportationCosts is its packaging, column 0 of packaging its
 * identifier. Type names are bare tokens, so X has to qualify them itself. Neither list contains
 * the other: the bendDeduction entries stand in the second alone, those of sheetModulus or
 * sheetStock in the first alone. A new reference therefore needs a decision for each list.
 */
#pragma once
// The references between user tables, as lists for code that must name each
// one: X(referring type, referring column, referred type, referred column).
//
// KELO_REFERRED_RELATIONS: every value in the referring column must name a
// row of the referred table; by referring type, then column.
// KELO_REFERRING_RULES: every value in the referred column must be named by
// some row of the referring table; in the order the checks report them.

#define KELO_REFERRED_RELATIONS(X)                                                                                     \
    X(sheetMaterialDensity, 0, sheetMaterial, 0)                                                                       \
    X(sheetCuttingMaterialMapping, 0, sheetMaterial, 0)                                                                \
    X(sheetCuttingMaterialMapping, 1, sheetCuttingMaterial, 0)                                                         \
    X(sheetBendingMaterialMapping, 0, sheetMaterial, 0)                                                                \
    X(sheetBendingMaterialMapping, 1, sheetBendingMaterial, 0)                                                         \
    X(bendTimeParameters, 0, sheetBendingMaterial, 0)                                                                  \
    X(bendRateParameters, 0, sheetBendingMaterial, 0)                                                                  \
    X(laserSheetCuttingSpeed, 0, sheetCuttingMaterial, 0)                                                              \
    X(laserSheetCuttingSpeed, 1, laserSheetCuttingGas, 0)                                                              \
    X(laserSheetCuttingPierceTime, 0, sheetCuttingMaterial, 0)                                                         \
    X(laserSheetCuttingPierceTime, 1, laserSheetCuttingGas, 0)                                                         \
    X(laserSheetCuttingRate, 0, sheetCuttingMaterial, 0)                                                               \
    X(laserSheetCuttingRate, 1, laserSheetCuttingGas, 0)                                                               \
    X(laserSheetCuttingMinArea, 0, sheetCuttingMaterial, 0)                                                            \
    X(laserSheetCuttingMinArea, 1, laserSheetCuttingGas, 0)                                                            \
    X(laserSheetCuttingMaxThickness, 0, sheetCuttingMaterial, 0)                                                       \
    X(laserSheetCuttingMaxThickness, 1, laserSheetCuttingGas, 0)                                                       \
    X(transportationCosts, 2, packaging, 0)                                                                            \
    X(processRate, 0, process, 0)                                                                                      \
    X(processSetupTimeFallback, 0, process, 0)                                                                         \
    X(processUnitTimeFallback, 0, process, 0)                                                                          \
    X(sheet, 2, sheetMaterial, 0)                                                                                      \
    X(sheetModulus, 0, sheet, 0)                                                                                       \
    X(sheetPrice, 0, sheet, 0)                                                                                         \
    X(automaticMechanicalDeburringParameters, 0, automaticMechanicalDeburringMaterial, 1)                              \
    X(dimensionConstraints, 0, process, 0)                                                                             \
    X(tappingTimeParameters, 0, process, 0)                                                                            \
    X(tappingTimeParameters, 1, screwThread, 0)                                                                        \
    X(tubeMaterialDensity, 0, tubeMaterial, 0)                                                                         \
    X(tube, 2, tubeMaterial, 0)                                                                                        \
    X(tube, 3, tubeProfile, 0)                                                                                         \
    X(tube, 4, tubeSpecification, 0)                                                                                   \
    X(upperDie, 2, upperDieGroup, 0)                                                                                   \
    X(lowerDie, 2, lowerDieGroup, 0)                                                                                   \
    X(upperDieUnit, 0, upperDie, 0)                                                                                    \
    X(lowerDieUnit, 0, lowerDie, 0)                                                                                    \
    X(processHandlingTime, 0, process, 0)                                                                              \
    X(sheetStock, 0, sheet, 0)                                                                                         \
    X(processIdlePeriod, 0, process, 0)                                                                                \
    X(sheetMaterialScrapValue, 0, sheetMaterial, 0)                                                                    \
    X(sheetPriority, 0, sheet, 0)                                                                                      \
    X(dieGroupPriority, 0, upperDieGroup, 0)                                                                           \
    X(dieGroupPriority, 1, lowerDieGroup, 0)                                                                           \
    X(dieGroupPriority, 2, sheetBendingMaterial, 0)                                                                    \
    X(tubeCuttingProcessMapping, 0, process, 0)                                                                        \
    X(tubeCuttingProcessMapping, 1, tubeMaterial, 0)                                                                   \
    X(tubeCuttingProcessMapping, 2, tubeCuttingProcess, 0)                                                             \
    X(tubeCuttingSpeed, 0, tubeCuttingProcess, 0)                                                                      \
    X(tubeCuttingPierceTime, 0, tubeCuttingProcess, 0)                                                                 \
    X(tubePrice, 0, tube, 0)                                                                                           \
    X(tubeStock, 0, tube, 0)                                                                                           \
    X(tubeMaterialScrapValue, 0, tubeMaterial, 0)

// Reads a pair from the other end than the list above. X(sheetPrice, 0, sheet, 0) there demands
// that a price belongs to a known sheet; here it demands that a sheet has a price. With sheets A
// and B and a single price for A, the first rule holds and this one reports B. Tables that may
// stay incomplete, such as sheetStock and sheetPriority, are left out, so a sheet without a stock
// row breaks no rule. Moving an entry changes the order of the reports. An entry added at the end
// needs a backslash on the line before it.
#define KELO_REFERRING_RULES(X)                                                                                        \
    X(sheetMaterialDensity, 0, sheetMaterial, 0)                                                                       \
    X(sheetCuttingMaterialMapping, 0, sheetMaterial, 0)                                                                \
    X(sheetBendingMaterialMapping, 0, sheetMaterial, 0)                                                                \
    X(laserSheetCuttingSpeed, 0, sheetCuttingMaterial, 0)                                                              \
    X(laserSheetCuttingSpeed, 1, laserSheetCuttingGas, 0)                                                              \
    X(laserSheetCuttingPierceTime, 0, sheetCuttingMaterial, 0)                                                         \
    X(laserSheetCuttingPierceTime, 1, laserSheetCuttingGas, 0)                                                         \
    X(laserSheetCuttingRate, 0, sheetCuttingMaterial, 0)                                                               \
    X(laserSheetCuttingRate, 1, laserSheetCuttingGas, 0)                                                               \
    X(laserSheetCuttingMinArea, 0, sheetCuttingMaterial, 0)                                                            \
    X(laserSheetCuttingMinArea, 1, laserSheetCuttingGas, 0)                                                            \
    X(transportationCosts, 2, packaging, 0)                                                                            \
    X(sheet, 2, sheetMaterial, 0)                                                                                      \
    X(sheetPrice, 0, sheet, 0)                                                                                         \
    X(bendDeduction, 0, sheetBendingMaterial, 0)                                                                       \
    X(bendDeduction, 1, upperDieGroup, 0)                                                                              \
    X(bendDeduction, 2, lowerDieGroup, 0)                                                                              \
    X(automaticMechanicalDeburringParameters, 0, automaticMechanicalDeburringMaterial, 1)                              \
    X(tubeMaterialDensity, 0, tubeMaterial, 0)                                                                         \
    X(tube, 2, tubeMaterial, 0)                                                                                        \
    X(tube, 3, tubeProfile, 0)                                                                                         \
    X(tube, 4, tubeSpecification, 0)                                                                                   \
    X(upperDieUnit, 0, upperDie, 0)                                                                                    \
    X(lowerDieUnit, 0, lowerDie, 0)                                                                                    \
    X(tubeCuttingProcessMapping, 1, tubeMaterial, 0)                                                                   \
    X(tubeCuttingSpeed, 0, tubeCuttingProcess, 0)                                                                      \
    X(tubeCuttingPierceTime, 0, tubeCuttingProcess, 0)                                                                 \
    X(tubePrice, 0, tube, 0)
