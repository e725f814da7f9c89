#pragma once
// The choice of the cut technology to cut with, and the default technology
// made up from the sheet thickness and the machine type alone, with its step
// tables (cutting speed, nozzle radius, kerf).

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/program.h>

#include <optional>
#include <span>
#include <string_view>

namespace nkcam::manufacturer::trumpf::laser {

// A copy of the first technology of that exact name; none when there is none.
std::optional<CutTechnology> findCutTechnology(std::span<const CutTechnology> technologies, std::string_view name);
std::optional<CutTechnology> findCutTechnology(const LaserTechnology& technology, std::string_view name);
// The technology of that name, else the first one, else the default for the sheet and machine.
CutTechnology cutTechnology(const LaserTechnology& technology, std::string_view name);
CutTechnology defaultCutTechnology(double thickness, std::string_view machineType);

// The thickest sheet, in mm, that the built-in thickness-keyed tables (kerfs,
// nozzle radii, cutting speeds, approach settings, lead-outs, step lengths,
// contour sizes) tell apart: every thicker sheet reads the same entries.
double thickestTabulatedSheet();

// m/min.
double defaultCuttingSpeed(double thickness);
// mm. Gases other than O2 and N2 read the N2 tables, with a warning.
double defaultNozzleRadius(double thickness, bool class2, GasType gas);
double defaultKerf(double thickness, GasType gas, bool class2);

// The built-in approach settings, with the radii of a "LEAD_IN" block of the program where it gives them.
ApproachSettings programApproachSettings(
    const Program& program, double thickness, std::string_view nozzle, GasType gas, bool class2);

} // namespace nkcam::manufacturer::trumpf::laser
