/*
 * Picks the cut technology for a program, or builds one from built-in tables when the program has
 * none. The tables are keyed by sheet thickness and split by gas and machine class. The generated
 * technology is assembled from the same default functions that callers can use one by one, and
 * lead-in radii in a program's LEAD_IN block take precedence over the tabulated approach.
 */
#include "manufacturer/trumpf/laser/thicknesskey.h"

#include <nkcam/manufacturer/trumpf/laser/approachsettings.h>
#include <nkcam/manufacturer/trumpf/laser/contourclass.h>
#include <nkcam/manufacturer/trumpf/laser/cuttechnologychoice.h>
#include <nkcam/manufacturer/trumpf/laser/lttentry.h>

namespace nkcam::manufacturer::trumpf::laser {

namespace {

using detail::KeyedValue;

// 1000 mm per 60 s.
constexpr double mPerMinToMmPerS = 16.666666666666668;

constexpr KeyedValue cuttingSpeed[] = { { 10, 15 }, { 20, 12 }, { 30, 8 }, { 40, 6.5 }, { 50, 4 }, { 60, 3.5 },
    { 80, 2 }, { 100, 1.3 }, { 120, 1.0 }, { 150, 0.8 } };

constexpr KeyedValue nozzleO2[] = { { 15, 0.35 }, { 25, 0.4 }, { 30, 0.5 }, { 40, 0.575 }, { 50, 0.675 } };
constexpr KeyedValue nozzleN2[] = { { 15, 0.7 }, { 25, 0.85 }, { 30, 1.0 }, { 40, 1.15 }, { 50, 1.35 } };
constexpr KeyedValue nozzleN2Class2[] = { { 15, 0.85 }, { 20, 1.0 }, { 25, 1.15 }, { 30, 1.35 }, { 50, 1.35 } };

constexpr KeyedValue kerfO2[] = { { 20, 0.3 }, { 40, 0.35 }, { 60, 0.4 }, { 100, 0.45 }, { 150, 0.5 }, { 250, 0.55 } };
constexpr KeyedValue kerfN2[] = { { 15, 0.25 }, { 30, 0.3 }, { 50, 0.35 }, { 80, 0.4 }, { 120, 0.45 } };
constexpr KeyedValue kerfO2Class2[] = { { 20, 0.25 }, { 30, 0.3 }, { 60, 0.35 }, { 100, 0.4 }, { 150, 0.45 } };
constexpr KeyedValue kerfN2Class2[] = { { 20, 0.2 }, { 30, 0.25 }, { 50, 0.3 }, { 250, 0.35 } };

// The lead-in radius of one approach record from the LEAD_IN block, when it
// is there, in mm or an inch unit, and within [0, 10] mm.
void overrideRadius(const Program& program, std::uint32_t number, ApproachSetting& setting)
{
    static const std::string leadIn = "LEAD_IN";
    const auto value = program.numberValue(leadIn, number, 0, 0);
    if (!value) {
        return;
    }
    const auto unit = program.unitOf(leadIn, number, 0);
    if (!unit) {
        return;
    }
    double mm = *value;
    if (isInchUnit(*unit)) {
        mm *= 25.4;
    } else if (*unit != "mm") {
        return;
    }
    // The limit applies after conversion: 0.25 inch becomes 6.35 mm and is taken, while 0.5 inch
    // becomes 12.7 mm and leaves the existing radius in place.
    if (mm >= 0.0 && mm <= 10.0) {
        setting.radius = mm;
    }
}

} // namespace

std::optional<CutTechnology> findCutTechnology(std::span<const CutTechnology> technologies, std::string_view name)
{
    // With duplicate names the first entry wins. The caller gets its own copy.
    for (const CutTechnology& technology : technologies) {
        if (technology.name == name) {
            return technology;
        }
    }
    return std::nullopt;
}

std::optional<CutTechnology> findCutTechnology(const LaserTechnology& technology, std::string_view name)
{
    return findCutTechnology(technology.cutTechnologies, name);
}

CutTechnology cutTechnology(const LaserTechnology& technology, std::string_view name)
{
    // Falls back in steps: the named technology, then the first one listed, then the generated
    // default. A name that matches nothing is passed over without any message.
    if (!name.empty()) {
        if (auto found = findCutTechnology(technology, name)) {
            return *std::move(found);
        }
    }
    if (technology.cutTechnologies.empty()) {
        return defaultCutTechnology(technology.sheet.thickness, technology.machine.name);
    }
    return technology.cutTechnologies.front();
}

CutTechnology defaultCutTechnology(double thickness, std::string_view machineType)
{
    const bool class2 = machineTypeIsClass2(machineType);
    CutTechnology result;
    result.gas = GasType::N2;
    // There is no program to read at this point, so an empty one is passed.
    result.approach = programApproachSettings(Program {}, thickness, "", GasType::N2, class2);
    const double kerf = defaultKerf(thickness, GasType::N2, class2);
    result.kerfs = { kerf, kerf, kerf, 0, 0, 0 };
    result.nozzleRadius = defaultNozzleRadius(thickness, class2, GasType::N2);
    result.nozzleDistance = 1.0;
    // The table is in m/min and the result in mm/s: 6.5 m/min becomes about 108.3 mm/s.
    const double speed = defaultCuttingSpeed(thickness) * mPerMinToMmPerS;
    result.cuttingSpeeds.fill(speed);
    // Only the first three slots get a reduced speed, matching the kerfs above; the full speed
    // fills all slots.
    result.reducedCuttingSpeeds = { speed, speed, speed, 0, 0, 0 };
    result.cuttingAccelerations.fill(10000.0);
    result.pierceTimes.fill(1.0);
    result.gasPressures.fill(20.0);
    return result;
}

double thickestTabulatedSheet()
{
    // Key 250: the last key of the kerf, approach, step length and contour size tables.
    return 25.0;
}

double defaultCuttingSpeed(double thickness)
{
    return detail::stepLookup(cuttingSpeed, thickness);
}

double defaultNozzleRadius(double thickness, bool class2, GasType gas)
{
    // Any gas that does not map to O2 uses the N2 tables. For O2 nozzles the machine class makes
    // no difference.
    if (detail::tableGas(gas) == GasType::O2) {
        return detail::stepLookup(nozzleO2, thickness);
    }
    return detail::stepLookup(class2 ? std::span<const KeyedValue>(nozzleN2Class2) : nozzleN2, thickness);
}

double defaultKerf(double thickness, GasType gas, bool class2)
{
    if (detail::tableGas(gas) == GasType::O2) {
        // The two arrays differ in length, so one side is cast to a span to give the conditional a
        // common type.
        return detail::stepLookup(class2 ? std::span<const KeyedValue>(kerfO2Class2) : kerfO2, thickness);
    }
    return detail::stepLookup(class2 ? std::span<const KeyedValue>(kerfN2Class2) : kerfN2, thickness);
}

ApproachSettings programApproachSettings(
    const Program& program, double thickness, std::string_view nozzle, GasType gas, bool class2)
{
    ApproachSettings approach = approachSettingsFor(thickness, nozzle, gas, class2 ? 1 : 0);
    if (program.hasBlock("LEAD_IN")) {
        overrideRadius(program, 200, approach[0]);
        // Record 220 supplies the radius for both remaining approaches; 200 serves only the first.
        // A record that is absent or unusable leaves the tabulated radius.
        overrideRadius(program, 220, approach[1]);
        overrideRadius(program, 220, approach[2]);
    }
    return approach;
}

} // namespace nkcam::manufacturer::trumpf::laser
