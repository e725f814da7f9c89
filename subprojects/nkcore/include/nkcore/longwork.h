#pragma once
// Work that may take long (a model read, a nesting, a document): announced in
// the log at info level once it has run for a few seconds, and its end logged
// with its duration, so that a user sees that the program works.

#include <chrono>
#include <string>

namespace nkcore {

using LongWorkClock = std::chrono::steady_clock;

// How long work runs before it is announced; shorter work logs nothing.
inline constexpr std::chrono::seconds longWorkThreshold { 3 };

// The log lines of one piece of work, driven by the times it is given: it has
// no clock and no thread of its own.
class LongWorkLog {
public:
    // `what` names the work ("STEP model read"), `size` its size ("2048 bytes").
    LongWorkLog(std::string what, std::string size, LongWorkClock::time_point start,
        LongWorkClock::duration threshold = longWorkThreshold);

    // When the work is to be announced.
    LongWorkClock::time_point announceAt() const { return m_start + m_threshold; }
    bool announced() const { return m_announced; }

    // Announces the work once, when it has run for the threshold.
    void poll(LongWorkClock::time_point now);
    // Logs the end of work that was announced or ran for the threshold.
    void finish(LongWorkClock::time_point now);

private:
    std::string m_what;
    std::string m_size;
    LongWorkClock::time_point m_start;
    LongWorkClock::duration m_threshold;
    bool m_announced = false;
};

// The scope of one piece of long work. The program's long-work thread
// announces it when it has run for the threshold; its end is logged when the
// scope ends.
class LongWork {
public:
    LongWork(std::string what, std::string size, LongWorkClock::duration threshold = longWorkThreshold);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    LongWorkLog m_log;
};

} // namespace nkcore
