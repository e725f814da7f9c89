#pragma once
// The cut technologies of an LST program, one per LTT entry: gas, nozzle,
// kerfs, speeds, accelerations, pierce times and gas pressures read from the
// entry, and defaults by sheet thickness, gas and machine class for whatever
// the entry does not say (each fill logged as a warning naming the LTT).

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/laser/lttentry.h>
#include <nkcam/manufacturer/trumpf/program.h>

#include <optional>
#include <span>
#include <vector>

namespace nkcam::manufacturer::trumpf::laser {

std::vector<CutTechnology> nozzleData(const Program& program, std::span<const LttEntry> entries, double thickness,
    MaterialClass material, bool class2, std::optional<GasType> gasOverride);

// From the gas codes of the entry, else its identifier, else the material;
// custom gas and air are cut as N2.
GasType getGas(const LttEntry& entry, MaterialClass material, std::optional<GasType> gasOverride);

} // namespace nkcam::manufacturer::trumpf::laser
