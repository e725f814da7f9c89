#include "searchworkers.h"

#include <utility>

namespace nknest::detail {

namespace {

// Between two generations the caller breeds the next one, which takes far
// less than an evaluation: a worker looks again a few times before it sleeps,
// and gives its core away each time it looks.
constexpr int spinsBeforeSleep = 64;

template <class T, class Done> void awaitChange(const std::atomic<T>& value, Done done)
{
    for (int spin = 0; spin < spinsBeforeSleep; ++spin) {
        if (done(value.load(std::memory_order_acquire))) {
            return;
        }
        std::this_thread::yield();
    }
    for (T now = value.load(std::memory_order_acquire); !done(now); now = value.load(std::memory_order_acquire)) {
        value.wait(now, std::memory_order_acquire);
    }
}

} // namespace

SearchWorkers::SearchWorkers(unsigned threads, Evaluation evaluation)
    : m_job { std::move(evaluation) }
{
    const std::size_t count = threads == 0 ? 1 : threads;
    for (std::size_t i = 0; i < count; ++i) {
        m_scratch.push_back(std::make_unique<EvaluationScratch>());
    }
    m_threads.reserve(count - 1);
    try {
        for (std::size_t i = 1; i < count; ++i) {
            m_threads.emplace_back([this, i] { workerLoop(*m_scratch[i]); });
        }
    } catch (...) {
        // The destructor does not run for a half-built team.
        m_stop.store(true, std::memory_order_release);
        m_batch.fetch_add(1, std::memory_order_release);
        m_batch.notify_all();
        for (auto& t : m_threads) {
            t.join();
        }
        throw;
    }
}

SearchWorkers::~SearchWorkers()
{
    m_stop.store(true, std::memory_order_release);
    m_batch.fetch_add(1, std::memory_order_release);
    m_batch.notify_all();
    for (auto& t : m_threads) {
        t.join();
    }
}

void SearchWorkers::evaluate(std::vector<Individual>& population)
{
    m_population = &population;
    m_next.store(0, std::memory_order_relaxed);
    const auto workers = static_cast<std::uint32_t>(m_threads.size());
    if (workers > 0) {
        m_busy.store(workers, std::memory_order_relaxed);
        m_batch.fetch_add(1, std::memory_order_release);
        m_batch.notify_all();
    }
    work(*m_scratch.front());
    if (workers > 0) {
        awaitChange(m_busy, [](std::uint32_t busy) { return busy == 0; });
    }
    m_population = nullptr;
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_failureMutex);
        failure = std::exchange(m_failure, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SearchWorkers::work(EvaluationScratch& scratch)
{
    std::vector<Individual>& population = *m_population;
    for (;;) {
        const std::size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= population.size()) {
            return;
        }
        Individual& individual = population[index];
        // An exception must not end a worker (std::terminate would take the
        // process down): the batch runs to its end and the caller rethrows.
        try {
            individual.fitness = m_job(individual, scratch);
        } catch (...) {
            std::lock_guard lock(m_failureMutex);
            if (!m_failure) {
                m_failure = std::current_exception();
            }
        }
    }
}

void SearchWorkers::workerLoop(EvaluationScratch& scratch)
{
    std::uint32_t seen = 0;
    for (;;) {
        awaitChange(m_batch, [seen](std::uint32_t batch) { return batch != seen; });
        seen = m_batch.load(std::memory_order_acquire);
        if (m_stop.load(std::memory_order_acquire)) {
            return;
        }
        work(scratch);
        if (m_busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            m_busy.notify_one();
        }
    }
}

} // namespace nknest::detail
