#pragma once
// The border of the script engine: arguments of a run become script values,
// the value or error a run produces becomes a ScriptResult.

#include <kelo/scripting/scriptengineresult.h>
#include <kelo/scripting/scriptvaluelimits.h>

#include <QJSValue>
#include <QVariant>
#include <QVariantList>

class QJSEngine;

namespace kelo::backend {

// Values nested deeper than this are refused rather than converted: every
// conversion (ours and the engine's) recurses once per level.
inline constexpr int maxConversionDepth = 1000;

// The limits that results of the engine's runs are held to from now on.
void fixValueLimits(QJSEngine& engine, const ScriptValueLimits& limits);

// True when an argument nests lists and maps deeper than maxConversionDepth.
bool nestedTooDeep(const QVariantList& arguments);

// One script value per argument, in order. An argument of a type that has no
// script form is logged and becomes undefined; the run goes on.
QJSValueList processArgumentList(QJSEngine& engine, const QVariantList& arguments);

QJSValue toQJSValue(QJSEngine& engine, const QVariant& value);

// A copy without null array elements and without null or undefined object
// members, at every depth. Dates, regular expressions, array buffers and
// wrapped native values are kept as they are.
QJSValue cleanResultValue(QJSEngine& engine, const QJSValue& value);

// cleanResultValue(engine, value).toVariant(), without making the copy: the
// form every run's result takes.
QVariant cleanResultVariant(QJSEngine& engine, const QJSValue& value);

// Success or Error for the value a run produced; an error object
// counts as an error whether it was thrown or returned. A result above the
// limits, a promise, or one whose getter throws is an Error.
ScriptResult processResult(
    QJSEngine& engine, const QString& runId, const QJSValue& value, const QString& documentGraphId);

// The result of a run that threw the value: an Error also when the value is
// no error object.
ScriptResult processThrownValue(
    QJSEngine& engine, const QString& runId, const QJSValue& value, const QString& documentGraphId);

} // namespace kelo::backend
