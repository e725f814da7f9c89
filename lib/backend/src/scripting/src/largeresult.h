#pragma once
// Large results of plain records (drawings, their paths) cross into the script engine as JSON
// text read by the engine's JSON.parse. The engine's own conversion of a QVariant tree takes time
// quadratic in the number of its maps: every key it makes for a map is a string that turns to
// garbage at once, and each few kilobytes of it start a collection of the whole heap, which by
// then holds everything converted so far. JSON.parse makes the same values in linear time.

#include <QByteArray>
#include <QVariant>

#include <optional>

class QJSEngine;

namespace kelo::backend {

// The tree as JSON text; absent when it holds a value JSON does not carry as it is (a number
// that is not finite, an absent value, a buffer, a native object, any other type).
std::optional<QByteArray> plainJson(const QVariant& tree);

// What a script method returns for `tree`: the script value made by JSON.parse, wrapped in a
// QVariant, when the tree is plain and large; the tree itself otherwise (or without an engine).
QVariant largeResult(QJSEngine* engine, QVariant tree);

} // namespace kelo::backend
