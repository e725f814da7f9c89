#pragma once
// The threads that evaluate one generation of the nesting search: the calling
// thread and `threads - 1` workers take the individuals one at a time from one
// shared counter and run the fitness job on each, so the caller works instead
// of waiting, and no thread waits for another until the counter has run past
// the last one. Each thread keeps its own evaluation scratch from one
// generation to the next.

#include "evaluationscratch.h"
#include "fitnesscallable.h"
#include "genetic.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nknest::detail {

class SearchWorkers {
public:
    using Evaluation = std::function<SearchResult(const ga::Chromosome&, EvaluationScratch&)>;

    // A count of 0 counts as 1: the caller alone, no thread started.
    SearchWorkers(unsigned threads, Evaluation evaluation);
    SearchWorkers(const SearchWorkers&) = delete;
    SearchWorkers& operator=(const SearchWorkers&) = delete;
    ~SearchWorkers();

    // Gives every individual the fitness the job hands back for it: its own
    // where it has one, else the evaluation of its chromosome. If an
    // evaluation threw, the rest still run and the first exception is
    // rethrown here.
    void evaluate(std::vector<Individual>& population);

private:
    void work(EvaluationScratch& scratch);
    void workerLoop(EvaluationScratch& scratch);

    nkalgorithm::genetic::detail::FitnessCallableObject<Evaluation> m_job;
    // One per thread, the caller's first.
    std::vector<std::unique_ptr<EvaluationScratch>> m_scratch;
    std::vector<std::thread> m_threads;

    // Counts batches; workers wait for it to change. Its increment publishes
    // the population and the reset counter to them.
    std::atomic<std::uint32_t> m_batch { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_next { 0 };
    // Workers not yet through the current batch; the last one out wakes the caller.
    std::atomic<std::uint32_t> m_busy { 0 };
    std::vector<Individual>* m_population = nullptr;

    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

} // namespace nknest::detail
