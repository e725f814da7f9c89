#pragma once
// The kit's STEP reader in this very process. A hostile file can end or stall
// the process here: only the reading child (stepguard.h) and the cost
// reference of the guarded import use it.

#include <nkgeo/kit/step.h>

#include <cstddef>
#include <optional>
#include <string>

namespace nkgeo::kit {

// As readStepText, without a child process.
std::optional<StepModel> readStepTextInProcess(const std::string& text);

// The kit's read and transfer alone, without tree, bodies or colours: the
// number of free shapes (0 on failure). A reference for the cost of an import.
std::size_t transferStepOnly(const std::string& text);

} // namespace nkgeo::kit
