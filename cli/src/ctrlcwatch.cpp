/*
 * Carries Ctrl+C from the signal handler into the Qt event loop through a pipe. The handler writes
 * a byte, the notifier wakes up and drains the pipe, and pressed() is emitted if the watch is
 * armed. The pipe is shared by the whole process and created once by the first watch.
 */
#include "ctrlcwatch.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace kelo::cli {

namespace {

// The handler may only write to a pipe; the notifier reads it in the event loop.
int watchPipe[2] = { -1, -1 };

void onSignal(int /*signal*/)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(watchPipe[1], &byte, 1);
}

} // namespace

CtrlCWatch::CtrlCWatch(QObject* parent)
    : QObject(parent)
{
    // Both ends are non-blocking: the handler must not hang on a full pipe, and the draining loop
    // below ends when the pipe is empty. If creation fails, there is no notifier and arm() does
    // nothing.
    if (watchPipe[0] < 0 && ::pipe2(watchPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        watchPipe[0] = watchPipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(watchPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        // Several quick presses may be waiting as several bytes; they are read together and
        // reported as one signal.
        while (::read(watchPipe[0], buffer, sizeof(buffer)) > 0) { }
        if (m_armed) {
            emit pressed();
        }
    });
}

CtrlCWatch::~CtrlCWatch()
{
    disarm();
}

void CtrlCWatch::arm()
{
    if (m_armed || m_notifier == nullptr) {
        return;
    }
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Keeps the earlier handling of SIGINT for disarm(). The early return above matters here:
    // arming twice would overwrite it with our own handler.
    m_armed = ::sigaction(SIGINT, &action, &m_previous) == 0;
}

void CtrlCWatch::disarm()
{
    if (m_armed) {
        ::sigaction(SIGINT, &m_previous, nullptr);
        m_armed = false;
    }
}

} // namespace kelo::cli
