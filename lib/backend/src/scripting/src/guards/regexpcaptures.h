#pragma once
// The groups that capture of a regular expression object, read without
// running script: the number of values its matches hold besides the match.

#include <QString>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4value_p.h>

namespace kelo::backend {

bool isRegularExpression(const QV4::Value& value);

// The groups of `expression`, a regular expression object, by its source as
// the engine's own getter of RegExp.prototype.source gives it, counted by
// the engine's own parser; -1, with the engine's exception pending, where
// they cannot be counted (the stacks full). The engine's last match
// (regexplastmatch.h) is left as it was.
qint64 captureCount(QV4::ExecutionEngine* engine, const QV4::Value& expression);

// Keeps the engine's getter and exec for captureCount, before a script can
// replace them.
void keepCaptureCounting(QV4::ExecutionEngine* engine);

} // namespace kelo::backend
