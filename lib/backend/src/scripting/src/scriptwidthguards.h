#pragma once
// Width checks in front of the JavaScript engine's steps that keep one slot of
// its value stack per element of a wide value: JSON.parse keeps one for every
// element of the arrays it is inside, and a spread call (`f(...a)`,
// `f(...arguments)`), Reflect.apply, Reflect.construct and a call of a bound
// function one for every argument. The value stack has a fixed size and the
// engine does not check it there: a wide enough value writes past its end and
// ends the program. These checks refuse such a value with a RangeError, as
// Function.prototype.apply refuses a wide argument array. JSON.parse also
// reads the numbers beyond a double's range that the engine's parser refuses.

class QJSEngine;

namespace kelo::backend {

// Replaces JSON.parse, Reflect.apply, Reflect.construct and the iterator
// methods a spread goes through by guarded versions, and guards the call
// entries of every function Function.prototype.bind makes. A text or a spread is refused only when the value stack
// has no room for it, which the guards ask the engine's own check in
// Function.prototype.apply.
void installWidthGuards(QJSEngine& engine);

} // namespace kelo::backend
