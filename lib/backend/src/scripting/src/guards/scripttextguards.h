#pragma once
// A check in the script engine's own entry of String.prototype.normalize,
// whose native work grows with the square of a run of characters it
// composes, decomposes or puts in order (a million pairs of a letter and a
// mark held the thread for minutes), in a loop that the run's time limit and
// stop do not reach. A short text is normalized as the engine normalizes
// it; a longer one piece by piece, cut where no character on one side can
// change one on the other (before a character that is a starter, no part of
// a composition but its first and, decomposed, begins with such a
// character), so that the pieces give what the whole gives, and the walk
// stops once the run is interrupted. A text with a run longer than a piece
// may be that holds no such place is refused with a RangeError.

class QJSEngine;

namespace kelo::backend {

void installTextGuards(QJSEngine& engine);

} // namespace kelo::backend
