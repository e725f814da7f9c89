#pragma once
// Registration of the embedded resource trees.

namespace kelo {

// Registers every embedded resource tree. The trees register themselves before
// main already; calling this from code that uses them makes sure the linker
// keeps them. A tree that is registered already stays registered once.
void initResourceTrees();

} // namespace kelo
