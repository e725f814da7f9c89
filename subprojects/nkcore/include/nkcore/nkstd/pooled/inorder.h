#pragma once
// Independent steps of one computation spread over worker threads, with the
// outcome a loop over them in order would have:
//
//     auto pieces = nkstd::pooled::inOrder(count, hardwareConcurrency(), [&](std::size_t i) { return cut(i); });
//
// Step i's result is at index i. Where steps fail, the failure of the lowest
// index is rethrown, whichever finished first. The workers take over the
// caller's run stop, so that the work below them still ends when the run is
// stopped. With one step, or one thread, the steps run in the calling thread
// and the first failure ends them.

#include <nkcore/deadline.h>
#include <nkcore/nkstd/pooled/pool.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace nkstd::pooled {

template <class F> auto inOrder(std::size_t count, std::size_t threads, F step)
{
    using Out = std::invoke_result_t<F&, std::size_t>;
    std::vector<Out> results;
    results.reserve(count);
    const std::size_t workers = std::min(count, threads);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            results.push_back(step(i));
        }
        return results;
    }
    struct Slot {
        std::optional<Out> value;
        std::exception_ptr failure;
    };
    const auto stop = nkcore::currentRunStop();
    const auto job = [&step, &stop](std::size_t i) {
        const nkcore::ScopedRunStop scoped(stop);
        Slot slot;
        try {
            slot.value.emplace(step(i));
        } catch (...) {
            slot.failure = std::current_exception();
        }
        return slot;
    };
    nkstd::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), std::size_t { 0 });
    nkstd::vector<Slot> outcomes;
    {
        Pool<std::size_t, Slot, decltype(job)> pool(workers, job);
        outcomes = pool.run(indices);
    }
    for (auto& slot : outcomes) {
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        results.push_back(std::move(*slot.value));
    }
    return results;
}

} // namespace nkstd::pooled
