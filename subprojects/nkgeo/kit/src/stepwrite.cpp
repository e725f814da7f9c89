#include "runstopprogress.h"
#include "stepio.h"

#include <nkgeo/kit/stepwrite.h>

namespace nkgeo::kit {

std::optional<std::string> writeStep(const StepWriteModel& model)
{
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
