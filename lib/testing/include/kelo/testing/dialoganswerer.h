#pragma once
// Answers the dialogs a script asks for in the user's place, the way the
// interactive edition's front end does: it records each request, gives the
// result and wakes the waiting script.

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kelo::testing {

// Config and Result are the widget configuration and result variants; the
// answerer only stores and hands them on, so that this library needs none of
// the program's own types.
template <class Config, class Result> class DialogAnswerer {
public:
    // Given in order, one a request.
    std::deque<std::optional<Result>> answers;
    // Once the queue is empty: the answer `respond` gives for the request when
    // set, else `otherwise`; unset means a cancelled dialog.
    std::function<std::optional<Result>(const Config&)> respond;
    std::optional<Result> otherwise;
    std::vector<Config> requests;

    // Listens to a sender's request signal. The answer is given on the thread
    // that emits, so the sender must not hold the mutex there: an engine that
    // does not run threaded, or the backend, which relays the requests of its
    // engine's thread.
    template <class Sender, class Signal> bool listen(const Sender* sender, Signal signal)
    {
        return static_cast<bool>(QObject::connect(
            sender, signal, &m_context,
            [this](const Config& config, std::optional<Result>* resultOpt, QMutex* mutex,
                QWaitCondition* waitCondition) { answer(config, resultOpt, mutex, waitCondition); },
            Qt::DirectConnection));
    }

    void answer(const Config& config, std::optional<Result>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition)
    {
        requests.push_back(config);
        if (answers.empty()) {
            *resultOpt = respond ? respond(config) : otherwise;
        } else {
            *resultOpt = answers.front();
            answers.pop_front();
        }
        mutex->lock();
        waitCondition->wakeAll();
        mutex->unlock();
    }

private:
    QObject m_context;
};

} // namespace kelo::testing
