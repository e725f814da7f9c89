#pragma once
// String.prototype.replace by a global regular expression, walked.
//
// By a text, on a long text: the engine finds every match and fills the
// text in at each in a loop of its own, which nothing stops (a match for
// each character of a text of a hundred million took gigabytes past the
// run's memory limit). Here the matches are found as below and the text
// filled in as the engine fills it in, and both walks stop once the run is
// interrupted.
//
// By a function, walked as the engine walks it but for one thing. The engine hands the
// function, at each match, a new string of the whole text, and counts its
// size as memory of the heap until the next collection: every few matches of
// a long text set a collection off, each of which marks the whole heap (a
// program's heap is many times the bare engine's). Here the function is
// handed the text itself. Everything else is as the engine does it: every
// match found first, by the engine's own exec, from where the last one ended
// or one character on from the last search's start, the engine's last match
// (regexplastmatch.h) left as it was, the expression's lastIndex 0
// afterwards, the function called with no receiver, an error ending the
// walk.

#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4functionobject_p.h>
#include <QtQml/private/qv4string_p.h>

#include <optional>

namespace kelo::backend {

// Keeps the engine's own exec and getter of `global`, before a script can
// replace them.
void keepReplaceByFunction(QV4::ExecutionEngine* engine);

// The replacement of every match of `expression`, a regular expression
// object, in `text`; nothing (undefined, no error) where the walk does not
// take the expression: not global, or its lastIndex not writable (which the
// engine's own replace refuses with its TypeError).
// The replacement of every match of `expression`, a regular expression
// object, in `text` by `replacement` converted to a text, once every match is
// found; nothing where the walk does not take the expression, as below.
std::optional<QV4::ReturnedValue> replaceByText(
    QV4::ExecutionEngine* engine, QV4::Object* expression, const QV4::String* text, const QV4::Value& replacement);

std::optional<QV4::ReturnedValue> replaceByFunction(QV4::ExecutionEngine* engine, QV4::Object* expression,
    const QV4::String* text, const QV4::FunctionObject* replacement);

} // namespace kelo::backend
