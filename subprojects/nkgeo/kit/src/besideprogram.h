#pragma once
// Files that go with the running program (the STEP module, the reading child's
// program): beside the program first, so that a copied program takes them
// along, else where the build put them; never by the loader's or the shell's
// search path.

#include <string>
#include <vector>

namespace nkgeo::kit::detail {

// The absolute path of `name` beside the running program, else `built`,
// whichever the process may access in `mode` (as access(2) takes it);
// empty when neither.
std::string besideProgram(const char* name, const char* built, int mode);

// The places besideProgram looks at, in its order.
std::vector<std::string> placesBesideProgram(const char* name, const char* built);

} // namespace nkgeo::kit::detail
