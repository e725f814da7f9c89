#include "stepio.h"

#include <nkgeo/kit/step.h>
#include <nkgeo/kit/stepguard.h>
#include <nkgeo/kit/stepinprocess.h>

namespace nkgeo::kit {

std::optional<StepModel> readStepText(const std::string& text)
{
    return readStepGuarded(text).model;
}

std::optional<StepModel> readStepTextInProcess(const std::string& text)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->read(text) : std::nullopt;
}

std::size_t transferStepOnly(const std::string& text)
{
    const detail::StepIo* io = detail::stepIo();
    return io != nullptr ? io->transfer(text) : 0;
}

} // namespace nkgeo::kit
