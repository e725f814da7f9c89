#pragma once
// The cutting speed and pierce time that the built-in laser cutting tables
// hold for the sheet of an LST program, as LST creation takes them.

#include <nkcam/manufacturer/trumpf/laser/lasertechnology.h>
#include <nkcam/manufacturer/trumpf/lst/createlst.h>

#include <optional>

namespace kelo::backend {

// From the default cutting speed and pierce time tables: the rows of the
// material's cutting material and the gas, and of those the first whose
// thickness reaches the sheet's. None when the tables have no such rows, or
// none thick enough.
std::optional<cam::TabulatedCutValues> builtInCutValues(nkcam::manufacturer::trumpf::laser::MaterialClass material,
    nkcam::manufacturer::trumpf::laser::GasType gas, double thickness);

} // namespace kelo::backend
