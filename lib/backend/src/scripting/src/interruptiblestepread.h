#pragma once
// STEP files read during a script run stop with the run: when its time limit
// fires (or Ctrl+C), the engine is interrupted, and the reading child with it.

#include <nkgeo/kit/stepguard.h>

#include <QJSEngine>

namespace kelo::backend {

// No stop for a null engine.
inline nkgeo::kit::StepReadControl interruptibleStepRead(QJSEngine* engine)
{
    nkgeo::kit::StepReadControl control;
    if (engine != nullptr) {
        // The engine lives longer than any native call of one of its runs.
        control.stopRequested = [engine] { return engine->isInterrupted(); };
    }
    return control;
}

} // namespace kelo::backend
