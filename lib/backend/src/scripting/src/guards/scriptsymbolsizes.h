#pragma once
// The engine counts the text of its strings as memory it holds outside its
// heap, and runs a collection once that count passes a limit. A symbol's
// description is left out of the count when the symbol is made, but taken
// off it when the symbol is collected: every symbol collected lowers the
// count by its description's size, for the engine's life, until the count
// wraps below zero and every allocation runs a full collection (a join of
// 700,000 numbers then takes a minute, in every run that follows).

class QJSEngine;

namespace kelo::backend {

// Makes the collection of a symbol leave the count as the symbol's making
// left it, in every engine of the process. Before any script runs.
void installSymbolSizes(QJSEngine& engine);

} // namespace kelo::backend
