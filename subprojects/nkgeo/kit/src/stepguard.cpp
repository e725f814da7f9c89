#include "stepanswer.h"
#include "stepchild.h"
#include "stepprescan.h"

#include <nkgeo/kit/stepguard.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nkgeo::kit {
namespace {

using Clock = std::chrono::steady_clock;

// How often a running child's stop request is asked.
constexpr std::chrono::milliseconds stopPollInterval { 20 };
// The answer may hold more text than the file; beyond this it is refused.
constexpr std::uint64_t minimalAnswerCap = std::uint64_t(256) << 20;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

std::string systemError(const char* what)
{
    return fmt::format("the STEP reader could not be started ({}: {})", what, std::strerror(errno));
}

// Above the standard descriptors and the answer's, so that the child's
// redirections cannot overwrite one another.
int raised(int fd)
{
    if (fd < 0) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class Spawned {
public:
    pid_t pid = -1;
    Descriptor answer;
    bool reaped = false;
    int status = 0;
    rusage usage {};

    ~Spawned()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }

    void wait()
    {
        while (!reaped) {
            const pid_t done = ::wait4(pid, &status, 0, &usage);
            if (done == pid || (done < 0 && errno != EINTR)) {
                reaped = true;
                if (done < 0) {
                    // Someone else reaped it (SIGCHLD ignored): judge by the answer alone.
                    status = 0;
                }
            }
        }
    }
};

std::string exitError(int status, const rusage& usage, const StepReadLimits& limits)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const auto cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1;
        if (signal == SIGXCPU || (signal == SIGKILL && limits.cpuSeconds > 0 && cpuSeconds >= limits.cpuSeconds)) {
            return fmt::format("the STEP reader used up its CPU time of {} s", limits.cpuSeconds);
        }
        return fmt::format("the STEP reader crashed on the file (signal {}: {})", signal, ::strsignal(signal));
    }
    if (!WIFEXITED(status)) {
        return "the STEP reader ended abnormally";
    }
    switch (WEXITSTATUS(status)) {
    case detail::stepChildUnreadable:
        return "the file cannot be read as STEP";
    case detail::stepChildOutOfMemory:
        return fmt::format("the STEP reader ran out of its memory of {} bytes", limits.memoryBytes);
    case detail::stepChildBadArguments:
        return "the STEP reader was started wrongly";
    case detail::stepChildUnwritable:
        return "a body of the file cannot be passed on";
    default:
        return fmt::format("the STEP reader failed (exit code {})", WEXITSTATUS(status));
    }
}

} // namespace

StepReadOutcome readStepGuarded(const std::string& text, const StepReadLimits& limits, const StepReadControl& control)
{
    StepReadOutcome outcome;
    if (auto refused = detail::prescanStepText(text, limits.maxNumberMagnitude); !refused.empty()) {
        outcome.error = "the file is refused: " + refused;
        return outcome;
    }

    // The text goes to the child through an anonymous file, so that neither
    // side waits for the other while it is handed over.
    Descriptor input(raised(::memfd_create("nkgeo-step", MFD_CLOEXEC)));
    if (input.get() < 0) {
        outcome.error = systemError("memfd_create");
        return outcome;
    }
    if (!writeAll(input.get(), text) || ::lseek(input.get(), 0, SEEK_SET) != 0) {
        outcome.error = systemError("write");
        return outcome;
    }
    int pipeEnds[2] = { -1, -1 };
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        outcome.error = systemError("pipe");
        return outcome;
    }
    Spawned child;
    child.answer.reset(raised(pipeEnds[0]));
    Descriptor answerEnd(raised(pipeEnds[1]));
    if (child.answer.get() < 0 || answerEnd.get() < 0) {
        outcome.error = systemError("fcntl");
        return outcome;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.get(), 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answerEnd.get(), detail::stepChildAnswerDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : { SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGTERM, SIGINT, SIGHUP }) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The running program itself, whatever its name or folder; no shell, and
    // the file goes by descriptor, never by name.
    std::string executable = "/proc/self/exe";
    std::string flag = detail::stepChildFlag();
    std::string cpu = std::to_string(limits.cpuSeconds);
    std::string memory = std::to_string(limits.memoryBytes);
    std::string stack = std::to_string(std::max<std::uint64_t>(limits.stackBytes, std::uint64_t(1) << 20));
    char* arguments[] = { executable.data(), flag.data(), cpu.data(), memory.data(), stack.data(), nullptr };
    const int spawned = ::posix_spawn(&child.pid, executable.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    input.reset();
    answerEnd.reset();
    if (spawned != 0) {
        child.pid = -1;
        errno = spawned;
        outcome.error = systemError("posix_spawn");
        return outcome;
    }

    const std::uint64_t answerCap = std::max<std::uint64_t>(minimalAnswerCap, limits.memoryBytes);
    std::string answer;
    char buffer[1 << 16];
    bool complete = false;
    while (!complete) {
        const auto now = Clock::now();
        if (control.deadline && now >= *control.deadline) {
            outcome.error = "the STEP reader was stopped at the time limit";
            return outcome;
        }
        if (control.stopRequested && control.stopRequested()) {
            outcome.error = "the STEP reader was stopped";
            return outcome;
        }
        auto wait = stopPollInterval;
        if (!control.stopRequested) {
            wait = std::chrono::milliseconds(1000);
        }
        if (control.deadline) {
            wait = std::min(wait,
                std::chrono::duration_cast<std::chrono::milliseconds>(*control.deadline - now)
                    + std::chrono::milliseconds(1));
        }
        pollfd watched { child.answer.get(), POLLIN, 0 };
        const int ready = ::poll(&watched, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno != EINTR) {
            outcome.error = systemError("poll");
            return outcome;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::read(child.answer.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            complete = true;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > answerCap) {
            outcome.error = "the STEP reader's answer is too large";
            return outcome;
        }
    }
    // The answer is closed when the child ends; it may still be on its way out.
    child.wait();
    if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != detail::stepChildAnswered) {
        outcome.error = exitError(child.status, child.usage, limits);
        outcome.unreadable = WIFEXITED(child.status) && WEXITSTATUS(child.status) == detail::stepChildUnreadable;
        return outcome;
    }
    outcome.model = detail::readStepAnswer(answer);
    if (!outcome.model) {
        outcome.error = "the STEP reader's answer is malformed";
    }
    return outcome;
}

} // namespace nkgeo::kit
