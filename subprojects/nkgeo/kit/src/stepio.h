#pragma once
// STEP reading and writing live in a module of their own, loaded on first use:
// the data-exchange libraries they need (document framework, visualisation
// services, image codecs) cost a run that reads no STEP a third of its start.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepwrite.h>

#include <Message_ProgressIndicator.hxx>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nkgeo::kit::detail {

// An entity of the file that the kit's reader could not read, as the reader
// reports it.
struct StepUnreadEntity {
    // The file's id of the entity and its type as the file spells it.
    std::uint64_t id = 0;
    std::string type;
    // The reader's first failure on it; empty for an entity of a type the
    // reader does not know.
    std::string failure;
    // The entities it refers to whose type the reader does not know: their
    // ids and their types as the file spells them.
    std::vector<std::pair<std::uint64_t, std::string>> unknown;
};

struct StepModuleRead {
    // None when the file gives no model, or is refused.
    std::optional<StepModel> model;
    // Entities of the file's bodies (geometry and topology) do not read: the
    // bodies would be built without them, so the file gives no model.
    bool refused = false;
    // The first entity that does not read, in the file's order: one of the
    // bodies' where the file is refused, else any, where the file gives no
    // model. How many there are of that kind.
    std::optional<StepUnreadEntity> unread;
    std::size_t unreadCount = 0;
    // The reader's first failure of the text as a whole (its syntax).
    std::string textFailure;
};

struct StepIo {
    StepModuleRead (*read)(const std::string& text);
    std::size_t (*transfer)(const std::string& text);
    // The progress (null for none) breaks the transfer off when it asks to.
    std::optional<std::string> (*write)(
        const StepWriteModel& model, const Handle(Message_ProgressIndicator) & progress);
    std::optional<std::string> (*writeShapes)(const std::vector<const Body*>& bodies);
};

// The module's functions; null when it cannot be loaded (logged once).
const StepIo* stepIo();

// Why stepIo() gives no module: the module is not there (and where it was
// looked for), or cannot be loaded. Empty while the module is there.
std::string stepIoUnavailable();

// The module's side; it resolves the kit's own functions from the program.
StepModuleRead moduleReadStep(const std::string& text);
std::size_t moduleTransferStep(const std::string& text);
std::optional<std::string> moduleWriteStep(
    const StepWriteModel& model, const Handle(Message_ProgressIndicator) & progress);
std::optional<std::string> moduleWriteStepShapes(const std::vector<const Body*>& bodies);

} // namespace nkgeo::kit::detail

// The one symbol the module exports.
extern "C" const nkgeo::kit::detail::StepIo* nkgeoKitStepIo();
