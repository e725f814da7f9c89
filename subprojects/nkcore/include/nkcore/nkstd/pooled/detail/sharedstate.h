#pragma once
// The state that a pool and its worker threads share.

#include <nkcore/nkstd/vector.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

namespace nkstd::pooled::detail {

template <class In, class Out> struct SharedState {
    // The work mutex guards the start of a batch and the stop, the done mutex
    // its end. No thread ever holds both.
    std::mutex workMutex;
    std::condition_variable workCondition;
    std::mutex doneMutex;
    std::condition_variable doneCondition;

    // The number of the current batch. Unsigned so that a long-lived pool
    // wraps around instead of overflowing; workers only compare it for
    // inequality.
    std::uint32_t batch = 0;
    bool stop = false;

    // Workers that have not yet finished the current batch.
    std::uint64_t busyWorkers = 0;
    // The first exception that escaped the callable in the current batch;
    // guarded by the done mutex.
    std::exception_ptr failure;

    // The only value written per element; indices are claimed, not locked.
    std::atomic<std::uint64_t> nextInput = 0;

    // Written by the owner while every worker waits; the increment of
    // batch under the work mutex publishes them.
    const nkstd::vector<In>* inputs = nullptr;
    nkstd::vector<Out> results;
};

} // namespace nkstd::pooled::detail
