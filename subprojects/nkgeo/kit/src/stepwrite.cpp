#include "runstopprogress.h"
#include "stepio.h"
#include "stepwritejob.h"

#include <nkcore/deadline.h>
#include <nkgeo/kit/stepwrite.h>

#include <spdlog/spdlog.h>

namespace nkgeo::kit {

std::optional<std::string> writeStep(const StepWriteModel& model)
{
    // The kit orders each loop of a face at a cost of the square of its edges
    // and breaks off only between faces: in a run that can be stopped, a body
    // with loops of very many edges is written in a child, which the stop ends
    // at once.
    if (const auto stop = nkcore::currentRunStop();
        stop && detail::longestLoop(model) > detail::stepWriteChildLoopEdges) {
        const std::string request = detail::writeStepWriteRequest(model);
        if (!request.empty()) {
            StepReadControl control;
            control.deadline = stop->deadline();
            control.stopRequested = [&stop] { return stop->stopRequested(); };
            auto outcome = detail::writeStepInChild(request, control);
            detail::checkRunStop();
            if (outcome.started) {
                if (!outcome.text) {
                    spdlog::error("STEP writing failed: {}", outcome.error);
                }
                return std::move(outcome.text);
            }
            spdlog::warn("STEP writing stays in this process: {}", outcome.error);
        }
    }
    const detail::StepIo* io = detail::stepIo();
    if (io == nullptr) {
        return std::nullopt;
    }
    // The transfer of a body of many faces and edges is long: the run's stop breaks it off.
    auto text = io->write(model, detail::runStopProgress());
    detail::checkRunStop();
    return text;
}

std::optional<std::string> writeStepShapesOnly(const std::vector<const Body*>& bodies)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->writeShapes(bodies) : std::nullopt;
}

} // namespace nkgeo::kit
