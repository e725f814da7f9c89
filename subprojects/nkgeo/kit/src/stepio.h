#pragma once
// STEP reading and writing live in a module of their own, loaded on first use:
// the data-exchange libraries they need (document framework, visualisation
// services, image codecs) cost a run that reads no STEP a third of its start.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepwrite.h>

#include <Message_ProgressIndicator.hxx>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nkgeo::kit::detail {

struct StepIo {
    std::optional<StepModel> (*read)(const std::string& text);
    std::size_t (*transfer)(const std::string& text);
    // The progress (null for none) breaks the transfer off when it asks to.
    std::optional<std::string> (*write)(
        const StepWriteModel& model, const Handle(Message_ProgressIndicator) & progress);
    std::optional<std::string> (*writeShapes)(const std::vector<const Body*>& bodies);
};

// The module's functions; null when it cannot be loaded (logged once).
const StepIo* stepIo();

// The module's side; it resolves the kit's own functions from the program.
std::optional<StepModel> moduleReadStep(const std::string& text);
std::size_t moduleTransferStep(const std::string& text);
std::optional<std::string> moduleWriteStep(
    const StepWriteModel& model, const Handle(Message_ProgressIndicator) & progress);
std::optional<std::string> moduleWriteStepShapes(const std::vector<const Body*>& bodies);

} // namespace nkgeo::kit::detail

// The one symbol the module exports.
extern "C" const nkgeo::kit::detail::StepIo* nkgeoKitStepIo();
