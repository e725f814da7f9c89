#pragma once
// The process types of the process hierarchy and of graph nodes.

#include <nkcore/nkenum/nkenum.h>

#include <QMetaType>

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo {

enum class ProcessType : std::int32_t {
    undefined,
    manufacturing,
    semiManufactured,
    sheetCutting,
    laserSheetCutting,
    joining,
    externalPart,
    sheet,
    userDefinedBaseType,
    assembling,
    forceFitting,
    joiningByWelding,
    joiningByBrazing,
    bonding,
    autogenousWelding,
    arcWelding,
    gasShieldedWelding,
    migWelding,
    magWelding,
    tigWelding,
    plasmaWelding,
    laserWelding,
    weldingWithPressure,
    resistanceWelding,
    studWelding,
    forming,
    bendForming,
    bendingWithoutTool,
    dieBending,
    sheetMetalFolding,
    cutting,
    removalOperation,
    plasmaSheetCutting,
    waterJetSheetCutting,
    machining,
    milling,
    turning,
    drilling,
    threading,
    mechanicalDeburring,
    cleaning,
    coating,
    sprayPainting,
    powderCoating,
    sheetBending,
    transport,
    packaging,
    automaticMechanicalDeburring,
    manualMechanicalDeburring,
    userDefinedMachining,
    userDefinedThreading,
    userDefinedCountersinking,
    slideGrinding,
    sheetTapping,
    userDefinedTube,
    tube,
    tubeCutting,
};

inline constexpr nkenum::Entry<ProcessType> processTypeNames[] = {
    { ProcessType::undefined, "undefined" },
    { ProcessType::manufacturing, "manufacturing" },
    { ProcessType::semiManufactured, "semiManufactured" },
    { ProcessType::sheetCutting, "sheetCutting" },
    { ProcessType::laserSheetCutting, "laserSheetCutting" },
    { ProcessType::joining, "joining" },
    { ProcessType::externalPart, "externalPart" },
    { ProcessType::sheet, "sheet" },
    { ProcessType::userDefinedBaseType, "userDefinedBaseType" },
    { ProcessType::assembling, "assembling" },
    { ProcessType::forceFitting, "forceFitting" },
    { ProcessType::joiningByWelding, "joiningByWelding" },
    { ProcessType::joiningByBrazing, "joiningByBrazing" },
    { ProcessType::bonding, "bonding" },
    { ProcessType::autogenousWelding, "autogenousWelding" },
    { ProcessType::arcWelding, "arcWelding" },
    { ProcessType::gasShieldedWelding, "gasShieldedWelding" },
    { ProcessType::migWelding, "migWelding" },
    { ProcessType::magWelding, "magWelding" },
    { ProcessType::tigWelding, "tigWelding" },
    { ProcessType::plasmaWelding, "plasmaWelding" },
    { ProcessType::laserWelding, "laserWelding" },
    { ProcessType::weldingWithPressure, "weldingWithPressure" },
    { ProcessType::resistanceWelding, "resistanceWelding" },
    { ProcessType::studWelding, "studWelding" },
    { ProcessType::forming, "forming" },
    { ProcessType::bendForming, "bendForming" },
    { ProcessType::bendingWithoutTool, "bendingWithoutTool" },
    { ProcessType::dieBending, "dieBending" },
    { ProcessType::sheetMetalFolding, "sheetMetalFolding" },
    { ProcessType::cutting, "cutting" },
    { ProcessType::removalOperation, "removalOperation" },
    { ProcessType::plasmaSheetCutting, "plasmaSheetCutting" },
    { ProcessType::waterJetSheetCutting, "waterJetSheetCutting" },
    { ProcessType::machining, "machining" },
    { ProcessType::milling, "milling" },
    { ProcessType::turning, "turning" },
    { ProcessType::drilling, "drilling" },
    { ProcessType::threading, "threading" },
    { ProcessType::mechanicalDeburring, "mechanicalDeburring" },
    { ProcessType::cleaning, "cleaning" },
    { ProcessType::coating, "coating" },
    { ProcessType::sprayPainting, "sprayPainting" },
    { ProcessType::powderCoating, "powderCoating" },
    { ProcessType::sheetBending, "sheetBending" },
    { ProcessType::transport, "transport" },
    { ProcessType::packaging, "packaging" },
    { ProcessType::automaticMechanicalDeburring, "automaticMechanicalDeburring" },
    { ProcessType::manualMechanicalDeburring, "manualMechanicalDeburring" },
    { ProcessType::userDefinedMachining, "userDefinedMachining" },
    { ProcessType::userDefinedThreading, "userDefinedThreading" },
    { ProcessType::userDefinedCountersinking, "userDefinedCountersinking" },
    { ProcessType::slideGrinding, "slideGrinding" },
    { ProcessType::sheetTapping, "sheetTapping" },
    { ProcessType::userDefinedTube, "userDefinedTube" },
    { ProcessType::tube, "tube" },
    { ProcessType::tubeCutting, "tubeCutting" },
};

constexpr std::span<const nkenum::Entry<ProcessType>> enumEntries(ProcessType)
{
    return processTypeNames;
}
constexpr std::string_view toString(ProcessType value)
{
    return nkenum::nameIn(enumEntries(value), value);
}
// The process type of an identifier; throws nkenum::BadString for any other text.
inline ProcessType processTypeFromString(std::string_view identifier)
{
    return nkenum::fromString<ProcessType>(identifier);
}

} // namespace kelo

Q_DECLARE_METATYPE(kelo::ProcessType)
