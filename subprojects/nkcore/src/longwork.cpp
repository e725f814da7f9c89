/*
 * Logs work that runs longer than a threshold, while it still runs and again when it ends. A
 * LongWork scope registers its log with one shared background thread, which sleeps until the
 * earliest announcement is due and polls the logs under a mutex. The scope's end first unregisters
 * the log and then writes the closing line.
 */
#include <nkcore/longwork.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace nkcore {

namespace {

double seconds(LongWorkClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The work in progress, and the one thread that announces it. Created on the
// first long work and never destroyed: the thread lasts as long as the program.
class LongWorkWatch {
public:
    static LongWorkWatch& instance()
    {
        static LongWorkWatch& watch = *new LongWorkWatch;
        return watch;
    }

    void add(LongWorkLog* log)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(log);
        if (!m_running) {
            try {
                // The new thread blocks on m_mutex until add returns, so it finds this log on its
                // first pass. If the start fails, m_running stays false and the next add tries
                // again.
                std::thread(&LongWorkWatch::watch, this).detach();
                m_running = true;
            } catch (const std::system_error&) {
                // Without the thread the work is logged at its end only.
            }
        }
        // The new work may be due before the time the thread is sleeping towards, so it has to
        // wake and compute its wait again.
        m_changed.notify_one();
    }

    // Once this returns, the thread no longer looks at the work.
    void remove(LongWorkLog* log)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_work.erase(std::remove(m_work.begin(), m_work.end(), log), m_work.end());
    }

private:
    LongWorkWatch() = default;

    [[noreturn]] void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const auto now = LongWorkClock::now();
            auto next = LongWorkClock::time_point::max();
            for (LongWorkLog* log : m_work) {
                log->poll(now);
                if (!log->announced()) {
                    next = std::min(next, log->announceAt());
                }
            }
            // No unannounced work is left, so only a new add can matter. Otherwise the thread
            // sleeps to the earliest due time: with work due at 3 s and 10 s it wakes at 3 s,
            // announces the first and waits for 10 s. A removal needs no wake-up, as waking early
            // or for nothing just repeats the pass.
            if (next == LongWorkClock::time_point::max()) {
                m_changed.wait(lock);
            } else {
                m_changed.wait_until(lock, next);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<LongWorkLog*> m_work;
    bool m_running = false;
};

} // namespace

LongWorkLog::LongWorkLog(
    std::string what, std::string size, LongWorkClock::time_point start, LongWorkClock::duration threshold)
    : m_what(std::move(what))
    , m_size(std::move(size))
    , m_start(start)
    , m_threshold(threshold)
{
}

void LongWorkLog::poll(LongWorkClock::time_point now)
{
    if (m_announced || now < announceAt()) {
        return;
    }
    m_announced = true;
    spdlog::info("{} ({}) started {:.1f} s ago and goes on", m_what, m_size, seconds(now - m_start));
}

void LongWorkLog::finish(LongWorkClock::time_point now)
{
    // The time is checked as well as the flag, because work can pass its threshold without a poll
    // noticing; its start line is then written here, so an end line never stands alone.
    if (!m_announced && now < announceAt()) {
        return;
    }
    if (!m_announced) {
        spdlog::info("{} ({}) started {:.1f} s ago", m_what, m_size, seconds(now - m_start));
    }
    spdlog::info("{} ({}) ended after {:.1f} s", m_what, m_size, seconds(now - m_start));
}

LongWork::LongWork(std::string what, std::string size, LongWorkClock::duration threshold)
    : m_log(std::move(what), std::move(size), LongWorkClock::now(), threshold)
{
    LongWorkWatch::instance().add(&m_log);
}

LongWork::~LongWork()
{
    // Must come before finish: the thread polls m_log through a plain pointer, and m_announced has
    // no lock of its own.
    LongWorkWatch::instance().remove(&m_log);
    m_log.finish(LongWorkClock::now());
}

} // namespace nkcore
