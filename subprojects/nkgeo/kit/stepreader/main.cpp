// The reading child's program. The kit's start-up code (src/stepchild.cpp)
// takes over before main when the kit starts it as its child; started any
// other way, it only says what it is.
#include "stepchild.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Naming the flag links the child's entry into this program.
    std::fprintf(stderr, "%s: the geometry kit's STEP reading child, started by the kit only (%s)\n",
        argc > 0 ? argv[0] : "nkgeo_kit_stepreader", nkgeo::kit::detail::stepChildFlag());
    return 2;
}
