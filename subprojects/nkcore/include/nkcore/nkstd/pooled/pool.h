#pragma once
// A fixed set of worker threads that applies one callable to every element of
// an input vector, batch after batch, keeping each result at its input's index.
//
//     auto fitness = [](const Individual& i) { return evaluate(i); };
//     nkstd::pooled::Pool<Individual, Fitness, decltype(fitness)> pool(threadCount, fitness);
//     nkstd::vector<Fitness> results = pool.run(population);
//
// The threads start with the pool and wait between batches; run() is called by
// the owner's thread only.

#include <nkcore/nkstd/pooled/detail/sharedstate.h>
#include <nkcore/nkstd/pooled/detail/threadobject.h>
#include <nkcore/nkstd/vector.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace nkstd::pooled {

template <class In, class Out, class F> class Pool {
public:
    // A count of 0 gives one worker. Each worker gets its own copy of the callable.
    Pool(std::size_t threadCount, F callable)
        : state(std::make_shared<detail::SharedState<In, Out>>())
    {
        const std::size_t count = std::max<std::size_t>(threadCount, 1);
        threads.reserve(count);
        try {
            for (std::size_t i = 0; i < count; ++i) {
                threads.emplace_back(detail::ThreadObject<In, Out, F>(state, callable));
            }
        } catch (...) {
            // The destructor does not run for a half-built pool; the threads
            // already started must not outlive it.
            stopAndJoin();
            throw;
        }
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    ~Pool() { stopAndJoin(); }

    // Returns one result per input element, at the element's index. If the
    // callable threw, the rest of the batch still runs and the first exception
    // is rethrown here; the pool stays usable.
    nkstd::vector<Out> run(const nkstd::vector<In>& inputs)
    {
        auto& s = *state;
        s.busyWorkers = threads.size();
        s.inputs = &inputs;
        s.results = nkstd::vector<Out>(inputs.size());
        {
            std::lock_guard lock(s.workMutex);
            ++s.batch;
        }
        s.workCondition.notify_all();

        std::exception_ptr failure;
        {
            std::unique_lock lock(s.doneMutex);
            s.doneCondition.wait(lock, [&] { return s.busyWorkers == 0; });
            failure = std::exchange(s.failure, nullptr);
        }
        s.nextInput.store(0, std::memory_order_relaxed);
        s.inputs = nullptr;
        nkstd::vector<Out> outputs = std::move(s.results);
        s.results = nkstd::vector<Out>();
        if (failure) {
            std::rethrow_exception(failure);
        }
        return outputs;
    }

private:
    void stopAndJoin()
    {
        {
            std::lock_guard lock(state->workMutex);
            state->stop = true;
        }
        state->workCondition.notify_all();
        for (auto& thread : threads) {
            thread.join();
        }
    }

    // Declared before the threads so that the threads are freed first.
    std::shared_ptr<detail::SharedState<In, Out>> state;
    nkstd::vector<std::thread> threads;
};

} // namespace nkstd::pooled
