#pragma once
// The groups that capture of a regular expression object, read without
// running script: the number of values its matches hold besides the match.

#include <QString>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4value_p.h>

namespace kelo::backend {

bool isRegularExpression(const QV4::Value& value);

// The groups of a regular expression object's source: its opening
// parentheses outside character classes that are not escaped and not
// followed by a question mark.
qint64 capturingGroups(const QString& source);

// The groups of `expression`, a regular expression object, by its source as
// the engine's own getter of RegExp.prototype.source gives it.
qint64 captureCount(QV4::ExecutionEngine* engine, const QV4::Value& expression);

// Keeps the engine's getter for captureCount, before a script can replace it.
void keepCaptureCounting(QV4::ExecutionEngine* engine);

} // namespace kelo::backend
