/*
 * Lets ordinary code run on SIGTERM or SIGINT before the process ends by that same signal. The
 * handler only writes the signal's number to a pipe; a detached thread blocked on the other end
 * reads it, calls the given function and then ends the process. That function therefore runs
 * beside the other threads, free of the limits on signal handlers.
 */
#include "terminationsignals.h"

#include "processexit.h"

#include <fcntl.h>
#include <pthread.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

namespace kelo::cli {

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code might be about to read.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = saved;
}

const char* signalName(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}

[[noreturn]] void endBy(int signal)
{
    flushOutput();
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // A signal left blocked would stay pending after raise(), and the process would exit with a
    // code instead, 143 for SIGTERM.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Where the shell took the signal back meanwhile, the code the shells
    // give a process ended by it.
    ::_exit(128 + signal);
}

} // namespace

void endOnTerminationSignals(std::function<void(const char* signalName)> end)
{
    if (signalPipe[0] >= 0) {
        return; // one end per program
    }
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) {
        spdlog::warn("SIGTERM and SIGINT keep their default action: {}", std::strerror(errno));
        return;
    }
    std::thread([end = std::move(end)] {
        for (;;) {
            unsigned char number = 0;
            const ssize_t got = ::read(signalPipe[0], &number, 1);
            if (got == 1) {
                end(signalName(number));
                endBy(number);
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
    }).detach();
    // Installed last, since onSignal needs the pipe to exist.
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A read of the main thread that the signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGINT }) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace kelo::cli
