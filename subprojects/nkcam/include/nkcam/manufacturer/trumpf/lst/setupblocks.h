#pragma once
// The set-up program of a sheet layout: the five blocks that tell the laser
// machine how to set up for the job (set-up plan, sheet technology, sheet
// load, laser technology table, micro-joints), with their fixed field tables.

#include <nkcam/manufacturer/trumpf/program.h>

#include <cstdint>
#include <string>

namespace nkcam::manufacturer::trumpf::lst {

enum class TrumpfLoadingSystem : std::int32_t {
    manual = 0,
    paletteChange = 1,
    paletteChangeLiftMaster = 2,
    onePalette = 3,
    paletteChangeLiftMasterSort = 4,
    paletteChangeLiftMasterSortPullingDevice = 5,
};

enum class SheetCorner : std::int32_t {
    lowerLeft = 0,
    upperLeft = 1,
    lowerRight = 2,
    upperRight = 3,
};

struct SetupBlockParameters {
    std::string programName;
    std::string machine;
    std::string sheetMaterial;
    double sheetSizeX = 0.0; // mm
    double sheetSizeY = 0.0; // mm
    double sheetThickness = 0.0; // mm
    std::string lttIdentifier;
    TrumpfLoadingSystem loadingSystem = TrumpfLoadingSystem::manual;
    bool measureSheet = false;
    bool nanoJointProgramActive = false;
    std::int32_t programRuns = 1;
    SheetCorner measuringCorner = SheetCorner::lowerLeft;
    SheetCorner sheetMetalStop = SheetCorner::lowerRight;
};

// The machine's codes of the loading devices and sheet corners.
std::int32_t loadingDeviceCode(TrumpfLoadingSystem system);
std::int32_t cornerCode(SheetCorner corner);

ProgramBlock setupPlanInfoBlock(
    std::string programName, const std::string& machine, std::string sheetMaterial, std::int32_t programRuns);
ProgramBlock sheetTechBlock(std::string sheetMaterial, double sheetSizeX, double sheetSizeY, double sheetThickness);
ProgramBlock sheetLoadBlock(
    TrumpfLoadingSystem loadingSystem, bool measureSheet, SheetCorner measuringCorner, SheetCorner sheetMetalStop);
ProgramBlock microjointBlock(bool nanoJointProgramActive);

// A metric program holding exactly EINRICHTEPLAN_INFO, LTT_CALLS, MICROJOINT,
// SHEET_LOAD and SHEET_TECH, one instance of one row each; streams unset.
Program createSetupProgram(const SetupBlockParameters& parameters);

} // namespace nkcam::manufacturer::trumpf::lst
