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

struct StepTextRead {
    std::optional<StepModel> model;
    // Why the file gives no model where the reader's report says it: the
    // first entity that does not read, with its line and the entities of an
    // unknown type it refers to. A file whose bodies hold such an entity is
    // refused: its bodies would be built without it.
    std::string refusal;
    // Why no file can be read here: the STEP module is not there (and where
    // it was looked for), or cannot be loaded.
    std::string unavailable;
};

// As readStepTextInProcess, with the reasons when there is no model.
StepTextRead readStepTextWithReasons(const std::string& text);

// The kit's read and transfer alone, without tree, bodies or colours: the
// number of free shapes (0 on failure). A reference for the cost of an import.
std::size_t transferStepOnly(const std::string& text);

} // namespace nkgeo::kit
