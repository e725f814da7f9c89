#pragma once
// The depth check of every script method's arguments, made where the engine
// hands them to native code (the meta-call of a script object's method),
// before any conversion of the method reads them: an argument whose arrays and
// objects nest deeper than the conversions take is refused there, whatever
// the method does with it.

#include <QMetaMethod>

namespace kelo::backend::detail {

// Throws NestedTooDeep where an argument of the meta-call of `method`
// (`arguments[1]` on, as the meta-call has them) nests arrays and objects
// deeper than the conversions take. Reads stored members only: no getter or
// proxy runs, and what one gives is checked by the conversion that reads it.
void checkArgumentDepths(const QMetaMethod& method, void* const* arguments);

} // namespace kelo::backend::detail
