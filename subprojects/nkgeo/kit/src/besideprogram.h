#pragma once
// Files that go with the running program (the STEP module, the reading child's
// program): beside the program first, so that a copied program takes them
// along, else where the build put them; never by the loader's or the shell's
// search path. A reading child looks where the program that started it looks,
// before it looks beside itself: a module put beside a copied program is found
// by the child the copy starts from the build.

#include <string>
#include <vector>

namespace nkgeo::kit::detail {

// The directory of the running program, with its slash; empty when unknown.
std::string programDirectory();

// In a reading child: the directory of the program that started it (with its
// slash), looked in first. Set before the child looks for anything.
void setStartingProgramDirectory(std::string directory);

// The absolute path of `name` at the first of its places (below) that the
// process may access in `mode` (as access(2) takes it); empty when none.
std::string besideProgram(const char* name, const char* built, int mode);

// The places besideProgram looks at, in its order, each once: beside the
// program that started this child, beside the running program, then `built`.
std::vector<std::string> placesBesideProgram(const char* name, const char* built);

// The places as a message names them: "a", "a and b", "a, b and c".
std::string placesText(const std::vector<std::string>& places);

} // namespace nkgeo::kit::detail
