#include "stepio.h"

#include <nkgeo/kit/stepwrite.h>

namespace nkgeo::kit {

std::optional<std::string> writeStep(const StepWriteModel& model)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->write(model) : std::nullopt;
}

std::optional<std::string> writeStepShapesOnly(const std::vector<const Body*>& bodies)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->writeShapes(bodies) : std::nullopt;
}

} // namespace nkgeo::kit
