/*
 * Exports under an unmangled name one static table of the module's STEP functions.
 */
#include "stepio.h"

extern "C" __attribute__((visibility("default"))) const nkgeo::kit::detail::StepIo* nkgeoKitStepIo()
{
    using namespace nkgeo::kit::detail;
    static const StepIo io { moduleReadStep, moduleTransferStep, moduleWriteStep, moduleWriteStepShapes };
    return &io;
}
