#pragma once
// Width checks in front of the JavaScript engine's steps that copy a list of
// values onto its value stack without a check of their own: JSON.parse keeps
// one slot for every element of the arrays it is inside, and a call of a
// bound function, Reflect.apply and Reflect.construct copy their lists of
// arguments. The value stack has a fixed size: a wide enough list writes past
// its end and ends the program. These checks refuse such a list with a
// RangeError where it does not fit (scriptstackcheck.h), as
// Function.prototype.apply refuses a wide argument array. JSON.parse also
// reads the numbers beyond a double's range that the engine's parser refuses.

class QJSEngine;

namespace kelo::backend {

// Guards JSON.parse, Reflect.apply, Reflect.construct and the call and
// construct entries of every function Function.prototype.bind makes, the
// engine's own functions in place (JSON.parse by a native replacement).
// After the stack guards.
void installWidthGuards(QJSEngine& engine);

} // namespace kelo::backend
