/*
 * Gives each thread its own mutable depth counter, starting at zero.
 */
#include <nkcad/sheet/sheetsurfaceproperty.h>

namespace nkcad::detail {

int& surfaceReadDepth()
{
    thread_local int depth = 0;
    return depth;
}

} // namespace nkcad::detail
