#include "data/usertables/defaults/defaultprocesstable.h"

#include "data/usertables/defaults/anytableof.h"

#include <kelo/base/documentgraph/translater.h>

#include <QCoreApplication>

namespace kelo {

using rowapi::Type;

namespace {

enum class Naming { typeName, withN2, withO2, ownProcess, commission };

struct DefaultProcess {
    const char* identifier;
    const char* parentIdentifier;
    ProcessType type;
    Naming naming;
    bool active;
};

using P = ProcessType;
using N = Naming;

// Depth-first pre-order. Scripts name these identifiers literally (the
// misspelled "comissioningId" included), and the first row of a type stands
// for that type, so neither texts nor order may change.
constexpr DefaultProcess defaultProcesses[] = {
    { "manufacturingId", "", P::manufacturing, N::typeName, false },
    { "formingId", "manufacturingId", P::forming, N::typeName, false },
    { "bendFormingId", "formingId", P::bendForming, N::typeName, false },
    { "sheetBendingId", "bendFormingId", P::sheetBending, N::typeName, false },
    { "dieBendingId", "sheetBendingId", P::dieBending, N::typeName, true },
    { "sheetMetalFoldingId", "sheetBendingId", P::sheetMetalFolding, N::typeName, false },
    { "cuttingId", "manufacturingId", P::cutting, N::typeName, false },
    { "removalOperationId", "cuttingId", P::removalOperation, N::typeName, false },
    { "sheetCuttingId", "removalOperationId", P::sheetCutting, N::typeName, false },
    { "laserSheetCuttingId", "sheetCuttingId", P::laserSheetCutting, N::typeName, true },
    { "plasmaSheetCuttingId", "sheetCuttingId", P::plasmaSheetCutting, N::typeName, false },
    { "waterJetSheetCuttingId", "sheetCuttingId", P::waterJetSheetCutting, N::typeName, false },
    { "tubeCuttingId", "removalOperationId", P::tubeCutting, N::typeName, false },
    { "tubeCuttingN2Id", "tubeCuttingId", P::tubeCutting, N::withN2, true },
    { "tubeCuttingO2Id", "tubeCuttingId", P::tubeCutting, N::withO2, true },
    { "machiningId", "cuttingId", P::machining, N::typeName, true },
    { "millingId", "machiningId", P::milling, N::typeName, true },
    { "turningId", "machiningId", P::turning, N::typeName, true },
    { "drillingId", "machiningId", P::drilling, N::typeName, true },
    { "threadingId", "machiningId", P::threading, N::typeName, true },
    { "sheetTappingId", "machiningId", P::sheetTapping, N::typeName, true },
    { "userDefinedMachiningId", "machiningId", P::userDefinedMachining, N::typeName, false },
    { "userDefinedThreadingId", "userDefinedMachiningId", P::userDefinedThreading, N::typeName, true },
    { "userDefinedCountersinkingId", "userDefinedMachiningId", P::userDefinedCountersinking, N::typeName, true },
    { "mechanicalDeburringId", "machiningId", P::mechanicalDeburring, N::typeName, false },
    { "automaticMechanicalDeburringId", "mechanicalDeburringId", P::automaticMechanicalDeburring, N::typeName, true },
    { "manualMechanicalDeburringId", "mechanicalDeburringId", P::manualMechanicalDeburring, N::typeName, true },
    { "slideGrindingId", "machiningId", P::slideGrinding, N::typeName, true },
    { "cleaningId", "cuttingId", P::cleaning, N::typeName, true },
    { "joiningId", "manufacturingId", P::joining, N::typeName, true },
    { "assemblingId", "joiningId", P::assembling, N::typeName, true },
    { "forceFittingId", "joiningId", P::forceFitting, N::typeName, true },
    { "joiningByWeldingId", "joiningId", P::joiningByWelding, N::typeName, true },
    { "autogenousWeldingId", "joiningByWeldingId", P::autogenousWelding, N::typeName, true },
    { "arcWeldingId", "joiningByWeldingId", P::arcWelding, N::typeName, true },
    { "gasShieldedWeldingId", "joiningByWeldingId", P::gasShieldedWelding, N::typeName, true },
    { "migWeldingId", "gasShieldedWeldingId", P::migWelding, N::typeName, true },
    { "magWeldingId", "gasShieldedWeldingId", P::magWelding, N::typeName, true },
    { "tigWeldingId", "gasShieldedWeldingId", P::tigWelding, N::typeName, true },
    { "plasmaWeldingId", "gasShieldedWeldingId", P::plasmaWelding, N::typeName, true },
    { "laserWeldingId", "joiningByWeldingId", P::laserWelding, N::typeName, true },
    { "weldingWithPressureId", "joiningByWeldingId", P::weldingWithPressure, N::typeName, true },
    { "resistanceWeldingId", "weldingWithPressureId", P::resistanceWelding, N::typeName, true },
    { "studWeldingId", "weldingWithPressureId", P::studWelding, N::typeName, true },
    { "joiningByBrazingId", "joiningId", P::joiningByBrazing, N::typeName, true },
    { "bondingId", "joiningId", P::bonding, N::typeName, true },
    { "coatingId", "manufacturingId", P::coating, N::typeName, true },
    { "sprayPaintingId", "coatingId", P::sprayPainting, N::typeName, true },
    { "powderCoatingId", "coatingId", P::powderCoating, N::typeName, true },
    { "ownProcessId", "manufacturingId", P::manufacturing, N::ownProcess, true },
    { "comissioningId", "ownProcessId", P::manufacturing, N::commission, true },
    { "transportId", "manufacturingId", P::transport, N::typeName, true },
    { "packagingId", "manufacturingId", P::packaging, N::typeName, true },
    { "semiManufacturedId", "", P::semiManufactured, N::typeName, true },
    { "externalPartId", "semiManufacturedId", P::externalPart, N::typeName, true },
    { "sheetId", "semiManufacturedId", P::sheet, N::typeName, true },
    { "tubeId", "semiManufacturedId", P::tube, N::typeName, true },
};

QString processName(const Translater& translater, const DefaultProcess& process)
{
    switch (process.naming) {
    case N::typeName:
        return translater.processTypeName(process.type);
    case N::withN2:
        return translater.processTypeName(process.type) + QStringLiteral(" N2");
    case N::withO2:
        return translater.processTypeName(process.type) + QStringLiteral(" O2");
    case N::ownProcess:
        return QCoreApplication::translate("kelo::Tables", "own_process");
    case N::commission:
        return QCoreApplication::translate("kelo::Tables", "commission");
    }
    return {};
}

} // namespace

rowapi::AnyTable defaultProcessTable()
{
    const Translater translater;
    rowapi::Rows<Type::process> rows;
    rows.reserve(std::size(defaultProcesses));
    for (const DefaultProcess& process : defaultProcesses) {
        rows.push_back({ QString::fromLatin1(process.identifier), QString::fromLatin1(process.parentIdentifier),
            process.type, processName(translater, process), QString(), process.active, true, QString() });
    }
    return detail::anyTableOf<Type::process>(std::move(rows));
}

} // namespace kelo
