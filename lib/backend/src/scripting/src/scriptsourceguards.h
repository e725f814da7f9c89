#pragma once
// A width check in front of every way a script compiles source at run time:
// eval (called by any name: a direct call of it then evaluates in the global
// scope, as an indirect one does) and the constructors of functions and
// generator functions (Function, `new Function`, `f.constructor`,
// Reflect.construct). A source wider than the limit (sourcewidth.h) is
// refused with a RangeError before the compiler sees it, one with a yield
// outside a generator's own body with a SyntaxError.

#include <QtGlobal>

class QJSEngine;

namespace kelo::backend {

void installSourceGuards(QJSEngine& engine, qint64 maxWidth);

} // namespace kelo::backend
