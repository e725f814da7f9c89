#pragma once
// The loop that every worker thread of a pool runs.

#include <nkcore/nkstd/pooled/detail/sharedstate.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace nkstd::pooled::detail {

template <class In, class Out, class F> class ThreadObject {
public:
    ThreadObject(std::shared_ptr<SharedState<In, Out>> state, F callable)
        : m_state(std::move(state))
        , m_callable(std::move(callable))
    {
    }

    void operator()()
    {
        SharedState<In, Out>& state = *m_state;
        std::uint32_t seen = 0;
        for (;;) {
            std::uint32_t batch = 0;
            {
                std::unique_lock lock(state.workMutex);
                state.workCondition.wait(lock, [&] { return state.stop || state.batch != seen; });
                if (state.stop) {
                    return;
                }
                batch = state.batch;
            }

            processBatch(state);
            seen = batch;

            // Every worker reports once per batch, also one that found nothing
            // left to take, so a batch ends only when all are back waiting.
            {
                std::lock_guard lock(state.doneMutex);
                --state.busyWorkers;
            }
            state.doneCondition.notify_one();
        }
    }

private:
    void processBatch(SharedState<In, Out>& state)
    {
        const auto& inputs = *state.inputs;
        for (;;) {
            const std::uint64_t index = state.nextInput.fetch_add(1, std::memory_order_relaxed);
            if (index >= inputs.size()) {
                return;
            }
            // An exception must not end the thread (std::terminate would take
            // the whole process down): the batch runs to its end and the owner
            // rethrows the first failure from run().
            try {
                state.results[index] = m_callable(inputs[index]);
            } catch (...) {
                std::lock_guard lock(state.doneMutex);
                if (!state.failure) {
                    state.failure = std::current_exception();
                }
            }
        }
    }

    std::shared_ptr<SharedState<In, Out>> m_state;
    F m_callable;
};

} // namespace nkstd::pooled::detail
