/*
 * Returns the checkout path that the build compiled in as KELO_TESTING_SOURCE_DIR.
 */
#include <kelo/testing/sourceroot.h>

namespace kelo::testing {

std::filesystem::path sourceRoot()
{
    return std::filesystem::path(KELO_TESTING_SOURCE_DIR);
}

} // namespace kelo::testing
