#pragma once
// Whether a value is data that JSON.stringify can serialise as it is, without
// the depth guard's copy: ordinary objects and arrays of data members only, no
// deeper than the limit, with no toJSON method, getter, proxy or object of any
// other kind on the way (each of those may run script while the built-in
// serialises, so the guard copies such values first). The walk reads the
// engine's own object layout and runs no script.

#include <QJSValue>

class QJSEngine;

namespace kelo::backend {

// A native function `plainValues(value, maxDepth)` of the engine: the values
// JSON.stringify writes of `value`, itself counted, where it is a primitive
// or plain data nested at most maxDepth - 1 levels; -1 where it is not,
// which says nothing about the value, only that the guard must look (as
// where the run was interrupted during the walk). It runs no script.
QJSValue jsonPlainValuesFunction(QJSEngine& engine);

// A native function `kind(value)` of the engine: 1 for a Number object, 2 for
// a String object, 3 for a Boolean object (by the object's type, whatever its
// prototype), 4 for an array or a list a native method returned, 5 for a
// proxy, 0 for anything else. It runs no script.
QJSValue jsonKindFunction(QJSEngine& engine);

// A native function `keys(object)` of the engine: the enumerable own string
// keys of an ordinary object, in their order, or undefined for any other
// object (a proxy, an array, a wrapped native object). It runs no script.
QJSValue jsonKeysFunction(QJSEngine& engine);

// A native function `pieceEnd(container, keys, start, most, maxDepth)` of
// the engine, for plain data (isShallowPlainData): from member `start` of an
// array (keys undefined) or of an ordinary object (its members `keys`), the
// end of the run of members that together hold at most `most` values, each
// member counted with every value inside it; `start` where that member alone
// holds more. It runs no script.
QJSValue jsonPieceEndFunction(QJSEngine& engine);

} // namespace kelo::backend
