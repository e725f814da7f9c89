#pragma once
// Starts work on Qt's global thread pool, priority 0, and returns its future.
//
// Qt hands a task's exception to the waiters only when it is a QException;
// any other arrives as a bare QUnhandledException without its text. The work's
// own exceptions (the NKexception family and std::exception) therefore reach
// the waiters as a TaskFailure that keeps their message.
//
// Under ThreadSanitizer the hand-over is made visible: Debian's Qt is not
// instrumented, and its pool queue orders through futexes the sanitizer
// cannot see, so a task's first read of what its launcher wrote would be
// reported. There each task waits until its launcher has published its
// ticket (through a mutex the sanitizer sees), which the launcher does as
// soon as Qt has taken the task. Other builds start the work directly.

#include <nkcore/nkexception.h>

#include <QException>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace nkqtbase {

// The failure of a pool task, with the message of the exception it threw.
class TaskFailure : public QException {
public:
    explicit TaskFailure(std::string message)
        : m_message(std::move(message))
    {
    }
    const char* what() const noexcept override { return m_message.c_str(); }
    void raise() const override { throw *this; }
    TaskFailure* clone() const override { return new TaskFailure(*this); }

private:
    std::string m_message;
};

namespace detail {

template <class Work> auto keepingFailureTexts(Work work)
{
    return [work = std::move(work)]() mutable -> std::invoke_result_t<Work&> {
        try {
            return work();
        } catch (const QException&) {
            throw;
        } catch (const NKexception& e) {
            throw TaskFailure(e.what());
        } catch (const std::exception& e) {
            throw TaskFailure(e.what());
        }
    };
}

} // namespace detail

#if defined(__SANITIZE_THREAD__)
namespace detail {

class TsanHandOver {
public:
    // Never destroyed: pool threads the sanitizer sees no join of may have
    // used it last, and its destruction at exit would race with them.
    static TsanHandOver& instance()
    {
        static auto* handOver = new TsanHandOver;
        return *handOver;
    }
    std::uint64_t next()
    {
        const std::lock_guard lock(m_mutex);
        return ++m_last;
    }
    void publish(std::uint64_t ticket)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_published.insert(ticket);
        }
        m_changed.notify_all();
    }
    void await(std::uint64_t ticket)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_published.count(ticket) != 0; });
        m_published.erase(ticket);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_last = 0;
    std::set<std::uint64_t> m_published;
};

} // namespace detail
#endif

template <class Work> QFuture<std::invoke_result_t<Work&>> runOnGlobalPool(Work work)
{
#if defined(__SANITIZE_THREAD__)
    auto& handOver = detail::TsanHandOver::instance();
    const std::uint64_t ticket = handOver.next();
    auto future = QtConcurrent::run(QThreadPool::globalInstance(), [work = std::move(work), ticket]() mutable {
        std::uint64_t mine = 0;
        __tsan_ignore_thread_begin();
        mine = ticket;
        __tsan_ignore_thread_end();
        detail::TsanHandOver::instance().await(mine);
        return detail::keepingFailureTexts(std::move(work))();
    });
    handOver.publish(ticket);
    return future;
#else
    return QtConcurrent::run(QThreadPool::globalInstance(), detail::keepingFailureTexts(std::move(work)));
#endif
}

} // namespace nkqtbase
