#pragma once
// An allocation that fails inside a native step of a run (a std::bad_alloc of
// a Qt container past its size or of a failed malloc, in the engine's code, a
// built-in's or the API's) ends the run where the engine entered the step: it
// never unwinds into a frame of script code, since the code the engine's JIT
// compiler makes has no unwind tables, and an exception that reaches it ends
// the program. The step returns as the engine's interruption, which no script
// catches; the run that owns the engine reads the failure
// (takeFailedAllocation, engineguards.h) and builds the engine anew.

#include <QtQml/private/qv4engine_p.h>

#include <new>
#include <stdexcept>

namespace kelo::backend {

// What a native step may leave behind when an exception skips its frames:
// the engine's frame, value stack and call depth as the step found them.
struct StepEntry {
    explicit StepEntry(const QV4::ExecutionEngine& engine)
        : frame(engine.currentStackFrame)
        , stackTop(engine.jsStackTop)
        , callDepth(engine.callDepth)
    {
    }

    // Gives the engine back this state: the frames an exception skipped
    // were not unwound, and the engine's pointers would point into them.
    void giveBack(QV4::ExecutionEngine& engine) const
    {
        engine.currentStackFrame = frame;
        engine.jsStackTop = stackTop;
        engine.callDepth = callDepth;
    }

    QV4::CppStackFrame* frame;
    QV4::Value* stackTop;
    qint32 callDepth;
};

// Gives the engine back the state of `entry`, records the failure for the
// engine's run and interrupts it; allocates nothing.
void endStepOutOfMemory(QV4::ExecutionEngine& engine, StepEntry entry);

// `step()`, or the run ended as above where an allocation in it fails;
// `failed` is then what the step returns.
template <class Result, class Step>
[[gnu::always_inline]] inline Result endingRunOnFailedAllocation(QV4::ExecutionEngine& engine, Result failed, Step step)
{
    const StepEntry entry(engine);
    try {
        return step();
    } catch (const std::bad_alloc&) {
        endStepOutOfMemory(engine, entry);
    } catch (const std::length_error&) {
        // A standard container past its largest size.
        endStepOutOfMemory(engine, entry);
    }
    return failed;
}

} // namespace kelo::backend
