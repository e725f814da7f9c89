#include <nkcore/nkstd/pooled/hardwareconcurrency.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace nkstd::pooled {

unsigned hardwareConcurrency()
{
    // The kernel refuses a mask smaller than its own with EINVAL: grow it
    // until the mask fits (machines with more than 1024 CPUs).
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
        if (set == nullptr) {
            break;
        }
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        CPU_ZERO_S(size, set);
        const int status = sched_getaffinity(0, size, set);
        const int error = errno;
        const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (status == 0) {
            return static_cast<unsigned>(std::max(count, 1));
        }
        if (error != EINVAL) {
            break;
        }
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace nkstd::pooled
