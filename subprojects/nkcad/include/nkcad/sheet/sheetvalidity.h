#pragma once
// Whether a detected sheet describes one coherent sheet-metal part.

#include <nkcad/sheet/sheet.h>

namespace nkcad {

// One connected graph per side with equal counts, every upper vertex facing a
// lower one, no face use in two classes, and the same cycle structure on both
// sides. Exceptions of the queries it uses (a face use missing from the
// relations) pass on.
bool isValidSheet(const Sheet& sheet);

} // namespace nkcad
