// The hardware concurrency follows the CPU set the thread may run on, not the
// number of cores the machine has.
#include <nkcore/nkstd/pooled/hardwareconcurrency.h>

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace {

// The CPUs of the calling thread's mask, in ascending order.
std::vector<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

// What hardwareConcurrency() says on a thread pinned to the first `count` allowed CPUs.
unsigned concurrencyOnCpus(const std::vector<int>& cpus, std::size_t count)
{
    unsigned seen = 0;
    std::thread pinned([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < count; ++i) {
            CPU_SET(cpus[i], &set);
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        seen = nkstd::pooled::hardwareConcurrency();
    });
    pinned.join();
    return seen;
}

TEST(HardwareConcurrency, CountsTheCoresOfTheAffinityMask)
{
    const auto cpus = allowedCpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(nkstd::pooled::hardwareConcurrency(), cpus.size());
    EXPECT_EQ(concurrencyOnCpus(cpus, 1), 1u);
    if (cpus.size() < 2) {
        GTEST_SKIP() << "this process may run on one core only";
    }
    EXPECT_EQ(concurrencyOnCpus(cpus, 2), 2u);
    // The thread that was not pinned keeps its own mask.
    EXPECT_EQ(nkstd::pooled::hardwareConcurrency(), cpus.size());
}

} // namespace
