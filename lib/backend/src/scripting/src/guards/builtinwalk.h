#pragma once
// The stop of the guards' own walks of built-ins (scriptlengthguards.h,
// scriptmatchguards.h): every few thousand steps a walk asks whether the run
// was interrupted (its time limit, its memory limit, a stop), where the
// engine's loop would not ask. A stopped walk returns undefined with no
// error, as the engine's own loops do, and the run then ends with the reason
// it was interrupted.

#include <QString>
#include <QtQml/private/qv4engine_p.h>

namespace kelo::backend {

inline bool runStopping(const QV4::ExecutionEngine* engine)
{
    return engine->isInterrupted.loadAcquire();
}

// The error of a native step of an interrupted run (which no script's catch
// sees: the interruption stays set), unless an error is on its way already.
inline QV4::ReturnedValue stoppedRunError(QV4::ExecutionEngine& engine)
{
    if (engine.hasException) {
        return QV4::Encode::undefined();
    }
    return engine.throwError(QStringLiteral("Interrupted"));
}

class BuiltinWalk {
public:
    explicit BuiltinWalk(const QV4::ExecutionEngine* engine)
        : m_engine(engine)
    {
    }
    // True once the run was interrupted.
    bool stopped() { return ++m_steps % stopEvery == 0 && runStopping(m_engine); }

private:
    static constexpr unsigned stopEvery = 4096;
    const QV4::ExecutionEngine* m_engine;
    unsigned m_steps = 0;
};

} // namespace kelo::backend
