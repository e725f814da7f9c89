#pragma once

namespace nkgeo::kit::detail {

// Sizes Open CASCADE's own worker pool to the cores the process may use, once
// and before an algorithm first runs in parallel.
void useProgramThreads();

} // namespace nkgeo::kit::detail
