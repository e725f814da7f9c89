#include "guards/failedallocation.h"

#include "guards/engineguards.h"

#include <QJSEngine>

namespace kelo::backend {

namespace {

// The engine whose step failed last in this thread, until its run reads it. A
// run of another engine inside a run (a hook's) is in the same thread and
// reads its own failure before the outer run goes on.
thread_local const QV4::ExecutionEngine* failedEngine = nullptr;

} // namespace

void endStepOutOfMemory(QV4::ExecutionEngine& engine, StepEntry entry)
{
    entry.giveBack(engine);
    failedEngine = &engine;
    // An exception without a value or a stack trace, which would allocate;
    // the interruption keeps every handler of the script from running.
    engine.isInterrupted.storeRelaxed(1);
    engine.hasException = true;
    *engine.exceptionValue = QV4::Encode::undefined();
}

bool takeFailedAllocation(QJSEngine& engine)
{
    if (failedEngine == nullptr || failedEngine != engine.handle()) {
        return false;
    }
    failedEngine = nullptr;
    return true;
}

} // namespace kelo::backend
