#pragma once
// The writing of a STEP file by the reading child: a model whose faces have
// very many edges is written there, where the run's stop ends it at once,
// since the kit's writer orders each loop of a face at a cost of the square of
// its edges and breaks off only between faces. The model and its bodies
// (checked body texts) go to the child as one request; the file text comes back.

#include <nkgeo/kit/body.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepwrite.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nkgeo::kit::detail {

// Loops of more edges than this are written in the child when the run can be stopped.
inline constexpr std::size_t stepWriteChildLoopEdges = 1000;

// The most edges in one loop of a face of the model's bodies.
std::size_t longestLoop(const StepWriteModel& model);

// Empty when a body cannot be written.
std::string writeStepWriteRequest(const StepWriteModel& model);

struct StepWriteRequest {
    // The bodies the records point to.
    std::vector<std::unique_ptr<Body>> bodies;
    StepWriteModel model;
};

// nullopt for anything that is not a complete request.
std::optional<StepWriteRequest> readStepWriteRequest(std::string_view request);

struct StepWriteOutcome {
    // False when no child could be started (the reason in `error`).
    bool started = false;
    std::optional<std::string> text;
    // Why there is no text; empty with one.
    std::string error;
};

// Writes the request (writeStepWriteRequest) in a child, which is killed at the
// control's deadline or stop.
StepWriteOutcome writeStepInChild(const std::string& request, const StepReadControl& control);

} // namespace nkgeo::kit::detail
