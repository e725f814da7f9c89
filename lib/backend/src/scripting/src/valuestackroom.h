#pragma once
// Whether the script engine's value stack holds what a native step keeps on
// it without a check of its own, by the engine's own condition: the stack's
// top against its limit. The engine keeps room past the limit for the frames
// of its own steps, so that a step of fewer values than the slack always
// fits; a larger one must fit below the limit with the slack to spare.

#include <QtGlobal>
#include <QtQml/private/qv4engine_p.h>

#include <algorithm>

namespace kelo::backend {

inline constexpr qint64 valueStackSlack = 4096;

// The most values a native step may keep on the stack now.
inline qint64 valueStackRoom(const QV4::ExecutionEngine* engine)
{
    return std::max(
        valueStackSlack - 1, static_cast<qint64>(engine->jsStackLimit - engine->jsStackTop) - valueStackSlack);
}

inline bool valueStackHolds(const QV4::ExecutionEngine* engine, qint64 values)
{
    return values <= valueStackRoom(engine);
}

} // namespace kelo::backend
