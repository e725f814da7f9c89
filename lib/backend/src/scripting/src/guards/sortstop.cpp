/*
 * Keeps a per-thread chain of running sorts, so that a comparison, which is handed no sort object,
 * can find the innermost one and throw out of it to run(), which returns the interrupted run's
 * error.
 */
#include "guards/sortstop.h"

#include "guards/builtinwalk.h"

namespace kelo::backend {

namespace {

// The sorts in progress in this thread, the innermost first (a comparator
// may sort, an engine's run may run another engine's).
thread_local SortStop* innermost = nullptr;

} // namespace

SortStop::SortStop(QV4::ExecutionEngine& engine, const QV4::Value& order, const QV4::Value* comparator)
    : m_engine(engine)
    , m_entry(engine)
    , m_order(order.heapObject())
    , m_comparator(comparator)
    , m_outer(innermost)
{
    innermost = this;
}

SortStop::~SortStop()
{
    // Right only while sorts end in the reverse order they began, as locals do, also when one ends
    // by an exception.
    innermost = m_outer;
}

void SortStop::leaveIfStopped(const QV4::ExecutionEngine& engine, const QV4::FunctionObject& order)
{
    const SortStop* stop = innermost;
    if (stop != nullptr && &stop->m_engine == &engine && order.d() == stop->m_order
        && engine.currentStackFrame == stop->m_entry.frame && runStopping(&engine)) {
        throw Left {};
    }
}

const QV4::FunctionObject* SortStop::comparator(const QV4::ExecutionEngine& engine)
{
    const SortStop* stop = innermost;
    // An outer sort of this engine is not looked for behind another engine's.
    if (stop == nullptr || &stop->m_engine != &engine || stop->m_comparator == nullptr) {
        return nullptr;
    }
    return stop->m_comparator->as<QV4::FunctionObject>();
}

QV4::ReturnedValue SortStop::left()
{
    // Before the error is made, so that it is raised in the state the sort was entered with.
    m_entry.giveBack(m_engine);
    return stoppedRunError(m_engine);
}

} // namespace kelo::backend
