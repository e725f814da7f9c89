#pragma once
// How many worker threads "the machine's hardware concurrency" is: the cores
// this process may run on. A CPU set (taskset, a container's cpuset, a
// scheduler's allotment) leaves fewer than the machine has, and workers
// beyond it only take turns on the same cores.

namespace nkstd::pooled {

// The number of cores in the calling thread's affinity mask, at least 1.
// Where the mask cannot be read, the number of cores the machine reports.
unsigned hardwareConcurrency();

} // namespace nkstd::pooled
