#include "besideprogram.h"
#include "stepanswer.h"
#include "stepchild.h"
#include "stepprescan.h"
#include "stepwritejob.h"

#include <nkgeo/kit/stepguard.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace nkgeo::kit {
namespace {

// The reading child's program, built beside the STEP module.
constexpr const char* readerName = "nkgeo_kit_stepreader";

using Clock = std::chrono::steady_clock;

// How often a running child's stop request is asked, how long a child
// without one is waited for at a time, and how often a child whose answer is
// complete is looked at until it has ended.
constexpr std::chrono::milliseconds stopPollInterval { 20 };
constexpr std::chrono::milliseconds idlePollInterval { 1000 };
constexpr std::chrono::milliseconds exitPollInterval { 1 };
// How often the children that have answered are looked at until they have ended.
constexpr std::chrono::milliseconds retiredPollInterval { 5 };
// The answer may hold more text than the file (bodies of mirrored
// instances), but not without end: beyond this it is refused.
constexpr std::uint64_t minimalAnswerCap = std::uint64_t(256) << 20;
constexpr std::uint64_t answerCapPerFileByte = 16;
// The last line of every answer.
constexpr std::string_view answerLastLine = "\nend\n";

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

bool writeAll(int fd, std::string_view bytes)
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

// A started child, its request socket and its answer pipe.
class Child {
public:
    pid_t pid = -1;
    Descriptor request;
    Descriptor answer;
    bool reaped = false;
    int status = 0;
    rusage usage {};

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }

    void wait() { reap(0); }

    // False while the child still runs.
    bool tryWait() { return reap(WNOHANG); }

private:
    bool reap(int options)
    {
        while (!reaped) {
            const pid_t done = ::wait4(pid, &status, options, &usage);
            if (done == 0) {
                return false;
            }
            if (done == pid || (done < 0 && errno != EINTR)) {
                reaped = true;
                if (done < 0) {
                    // Someone else reaped it (SIGCHLD ignored): judge by the answer alone.
                    status = 0;
                }
            }
        }
        return true;
    }
};

// The kit's reading program; empty, and said once, when it is in none of its places.
std::string readingProgram()
{
    std::string reader = detail::besideProgram(readerName, NKGEO_KIT_STEPREADER_PATH, X_OK);
    if (reader.empty()) {
        spdlog::info("Geometry kit: the STEP reading program {} is not there (looked for {}): the program reads STEP "
                     "files in a copy of itself",
            readerName, detail::placesText(detail::placesBesideProgram(readerName, NKGEO_KIT_STEPREADER_PATH)));
    }
    return reader;
}

// Empty with the reason in `error` when no child could be started.
std::unique_ptr<Child> spawnChild(std::string& error)
{
    int sockets[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        error = systemError("socketpair");
        return nullptr;
    }
    auto child = std::make_unique<Child>();
    child->request.reset(raised(sockets[0]));
    Descriptor requestEnd(raised(sockets[1]));
    int pipeEnds[2] = { -1, -1 };
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = systemError("pipe");
        return nullptr;
    }
    child->answer.reset(raised(pipeEnds[0]));
    Descriptor answerEnd(raised(pipeEnds[1]));
    if (child->request.get() < 0 || requestEnd.get() < 0 || child->answer.get() < 0 || answerEnd.get() < 0) {
        error = systemError("fcntl");
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requestEnd.get(), 0);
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
    // The kit's own reading program where it is there: it loads the kit and
    // its libraries only, so that it is ready far sooner than the whole
    // program. Else the running program itself, whatever its name or folder.
    // No shell, and the file goes by descriptor, never by name.
    static const std::string reader = readingProgram();
    std::string flag = detail::stepChildFlag();
    // The child looks for the STEP module beside this program first.
    static const std::string directory = detail::programDirectory();
    std::string starter = directory;
    int spawned = ENOENT;
    for (std::string executable : { reader, std::string("/proc/self/exe") }) {
        if (executable.empty()) {
            continue;
        }
        char* arguments[] = { executable.data(), flag.data(), starter.empty() ? nullptr : starter.data(), nullptr };
        spawned = ::posix_spawn(&child->pid, executable.c_str(), &actions, &attributes, arguments, environ);
        if (spawned == 0) {
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        child->pid = -1;
        errno = spawned;
        error = systemError("posix_spawn");
        return nullptr;
    }
    return child;
}

// Children are started by one thread that lasts as long as the program. A
// child ends with the thread that started it (so that none outlives the
// program), and files are read on threads that come and go: a child started
// ahead by one of them and taken by another would die under its reader.
class ChildStarter {
public:
    static ChildStarter& instance()
    {
        static ChildStarter& starter = *new ChildStarter;
        return starter;
    }

    std::unique_ptr<Child> start(std::string& error)
    {
        Request request;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_running) {
            lock.unlock();
            return spawnChild(error);
        }
        m_requests.push_back(&request);
        m_wake.notify_one();
        m_done.wait(lock, [&] { return request.done; });
        error = std::move(request.error);
        return std::move(request.child);
    }

private:
    struct Request {
        std::unique_ptr<Child> child;
        std::string error;
        bool done = false;
    };

    ChildStarter()
    {
        try {
            std::thread(&ChildStarter::serve, this).detach();
            m_running = true;
        } catch (const std::system_error&) {
            // Without the thread each caller starts its own children.
        }
    }

    [[noreturn]] void serve()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return !m_requests.empty(); });
            Request* request = m_requests.front();
            m_requests.erase(m_requests.begin());
            lock.unlock();
            std::string error;
            std::unique_ptr<Child> child = spawnChild(error);
            lock.lock();
            request->child = std::move(child);
            request->error = std::move(error);
            request->done = true;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Request*> m_requests;
    bool m_running = false;
};

std::unique_ptr<Child> startChild(std::string& error)
{
    return ChildStarter::instance().start(error);
}

// One child started ahead for the next file: starting the program and
// readying the kit's reader then overlaps the reading of the file before.
// Never destroyed: a waiting child ends with the program (its socket closes).
class SpareChild {
public:
    static SpareChild& instance()
    {
        static SpareChild& spare = *new SpareChild;
        return spare;
    }

    // The waiting child, or a new one; a new one waits afterwards.
    std::unique_ptr<Child> take(std::string& error)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::unique_ptr<Child> taken = std::move(m_spare);
        if (!taken) {
            taken = startChild(error);
        }
        std::string ignored;
        m_spare = startChild(ignored);
        reapEnded();
        return taken;
    }

    // A waiting child where none waits yet.
    void ready()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_spare) {
            std::string ignored;
            m_spare = startChild(ignored);
        }
    }

    // A child that has answered and is on its way out: reaped as soon as it
    // has ended, so that no ended child stays behind for the rest of the run.
    void retire(std::unique_ptr<Child> child)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        reapEnded();
        if (child->tryWait()) {
            return;
        }
        m_ending.push_back(std::move(child));
        if (!m_reaperRunning) {
            try {
                std::thread(&SpareChild::reapRetired, this).detach();
                m_reaperRunning = true;
            } catch (const std::system_error&) {
                // Without the thread the next read reaps it.
            }
        }
        m_retired.notify_one();
    }

private:
    SpareChild() = default;

    // Lasts as long as the program; looks at the retired children only while
    // there are any.
    [[noreturn]] void reapRetired()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_retired.wait(lock, [&] { return !m_ending.empty(); });
            reapEnded();
            if (!m_ending.empty()) {
                m_retired.wait_for(lock, retiredPollInterval);
            }
        }
    }

    void reapEnded()
    {
        m_ending.erase(std::remove_if(m_ending.begin(), m_ending.end(),
                           [](const std::unique_ptr<Child>& child) { return child->tryWait(); }),
            m_ending.end());
    }

    std::mutex m_mutex;
    std::condition_variable m_retired;
    std::unique_ptr<Child> m_spare;
    std::vector<std::unique_ptr<Child>> m_ending;
    bool m_reaperRunning = false;
};

bool sendRequest(const Child& child, const detail::StepChildRequest& request, int file)
{
    msghdr message {};
    iovec part { const_cast<detail::StepChildRequest*>(&request), sizeof request };
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &file, sizeof file);
    ssize_t n = 0;
    do {
        n = ::sendmsg(child.request.get(), &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof request);
}

// The reason a child gave, as one line of printable text of reasonable
// length: the child is no more trusted than its file.
std::string childReason(std::string_view answer)
{
    constexpr std::size_t longest = 1000;
    std::string reason;
    for (const char c : answer.substr(0, longest)) {
        reason += c >= ' ' && c <= '~' ? c : '?';
    }
    if (answer.size() > longest) {
        reason += "...";
    }
    return reason;
}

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
    case detail::stepChildBadRequest:
    case detail::stepChildUnused:
        return "the STEP reader did not get the file";
    case detail::stepChildUnwritable:
        return "a body of the file cannot be passed on";
    case detail::stepChildRefused:
        return "the file cannot be read as STEP";
    case detail::stepChildNoModule:
        return "the STEP reader has no STEP module";
    default:
        return fmt::format("the STEP reader failed (exit code {})", WEXITSTATUS(status));
    }
}

// How a child's job ended: with an answer that `complete` took, with the
// child's exit (status and usage) after an answer it did not take, or with
// the reason in `error` (no child, stopped, a failing call, too long an answer).
struct ChildRun {
    // The request reached a child.
    bool started = false;
    bool answered = false;
    bool ended = false;
    int status = 0;
    rusage usage {};
    std::string answer;
    std::string error;
};

// Hands `input` to a child as an anonymous file, so that neither side waits
// for the other while it is handed over, and collects the answer; `what`
// names the child's work in the errors.
ChildRun runChildJob(std::string_view input, const detail::StepChildRequest& request, std::uint64_t answerCap,
    const StepReadControl& control, std::string_view what, const std::function<bool(const std::string&)>& complete)
{
    ChildRun run;
    Descriptor file(raised(::memfd_create("nkgeo-step", MFD_CLOEXEC)));
    if (file.get() < 0) {
        run.error = systemError("memfd_create");
        return run;
    }
    if (!writeAll(file.get(), input) || ::lseek(file.get(), 0, SEEK_SET) != 0) {
        run.error = systemError("write");
        return run;
    }
    std::unique_ptr<Child> taken = SpareChild::instance().take(run.error);
    // A waiting child may have ended meanwhile: then a new one.
    if (taken && !sendRequest(*taken, request, file.get())) {
        taken = startChild(run.error);
        if (taken && !sendRequest(*taken, request, file.get())) {
            run.error = systemError("sendmsg");
            return run;
        }
    }
    if (!taken) {
        return run;
    }
    file.reset();
    run.started = true;
    Child& child = *taken;

    std::string& answer = run.answer;
    char buffer[1 << 16];
    // The answer is closed when the child ends; it may still be on its way out then.
    bool closed = false;
    for (;;) {
        const auto now = Clock::now();
        if (control.deadline && now >= *control.deadline) {
            run.error = fmt::format("the {} was stopped at the time limit", what);
            return run;
        }
        if (control.stopRequested && control.stopRequested()) {
            run.error = fmt::format("the {} was stopped", what);
            return run;
        }
        if (closed && child.tryWait()) {
            break;
        }
        auto wait = closed ? exitPollInterval : control.stopRequested ? stopPollInterval : idlePollInterval;
        if (control.deadline) {
            wait = std::min(wait,
                std::chrono::duration_cast<std::chrono::milliseconds>(*control.deadline - now)
                    + std::chrono::milliseconds(1));
        }
        if (closed) {
            ::poll(nullptr, 0, static_cast<int>(wait.count()));
            continue;
        }
        pollfd watched { child.answer.get(), POLLIN, 0 };
        const int ready = ::poll(&watched, 1, static_cast<int>(wait.count()));
        if (ready < 0 && errno != EINTR) {
            run.error = systemError("poll");
            return run;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = ::read(child.answer.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            closed = true;
            // A complete answer needs no exit status: the child is left to end.
            if (complete(answer)) {
                run.answered = true;
                SpareChild::instance().retire(std::move(taken));
                return run;
            }
            continue;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > answerCap) {
            run.error = fmt::format("the {}'s answer is too large", what);
            return run;
        }
    }
    run.ended = true;
    run.status = child.status;
    run.usage = child.usage;
    return run;
}

bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void readyStepReader()
{
    try {
        SpareChild::instance().ready();
    } catch (const std::exception&) {
        // The first file starts its own child.
    }
}

StepReadOutcome readStepGuarded(const std::string& file, const StepReadLimits& limits, const StepReadControl& control)
{
    StepReadOutcome outcome;
    const std::string_view text = detail::withoutByteOrderMark(file);
    // Uploads of any kind are classified by trying the readers: a text that
    // does not open as STEP needs no child to say so.
    if (!detail::opensAsStepText(text)) {
        outcome.error = "the file cannot be read as STEP";
        outcome.unreadable = true;
        return outcome;
    }
    if (auto refused = detail::prescanStepText(text, limits.maxNumberMagnitude); !refused.empty()) {
        // A text without its sections is no STEP model, as the reader would find.
        outcome.unreadable = refused == detail::stepHeaderMissing || refused == detail::stepDataMissing;
        outcome.error = (outcome.unreadable ? "the file cannot be read as STEP: " : "the file is refused: ") + refused;
        return outcome;
    }

    detail::StepChildRequest request;
    request.cpuSeconds = limits.cpuSeconds;
    request.memoryBytes = limits.memoryBytes;
    request.stackBytes = std::max<std::uint64_t>(limits.stackBytes, std::uint64_t(1) << 20);
    const std::uint64_t answerCap
        = std::max<std::uint64_t>(minimalAnswerCap, answerCapPerFileByte * static_cast<std::uint64_t>(text.size()));
    const ChildRun run = runChildJob(text, request, answerCap, control, "STEP reader", [&](const std::string& answer) {
        if (endsWith(answer, answerLastLine)) {
            outcome.model = detail::readStepAnswer(answer);
        }
        return outcome.model.has_value();
    });
    if (run.answered) {
        return outcome;
    }
    if (!run.ended) {
        outcome.error = run.error;
        return outcome;
    }
    const int exit = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    if ((exit == detail::stepChildRefused || exit == detail::stepChildNoModule) && !run.answer.empty()) {
        const std::string reason = childReason(run.answer);
        outcome.error = exit == detail::stepChildRefused ? "the file cannot be read as STEP: " + reason : reason;
        return outcome;
    }
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != detail::stepChildAnswered) {
        outcome.error = exitError(run.status, run.usage, limits);
        outcome.unreadable = WIFEXITED(run.status) && WEXITSTATUS(run.status) == detail::stepChildUnreadable;
        return outcome;
    }
    outcome.model = detail::readStepAnswer(run.answer);
    if (!outcome.model) {
        outcome.error = "the STEP reader's answer is malformed";
    }
    return outcome;
}

namespace detail {

StepWriteOutcome writeStepInChild(const std::string& request, const StepReadControl& control)
{
    StepWriteOutcome outcome;
    StepChildRequest childRequest;
    childRequest.job = stepChildWrite;
    childRequest.stackBytes = StepReadLimits {}.stackBytes;
    // The file holds more text than the bodies' own, but not without end.
    const std::uint64_t answerCap
        = std::max<std::uint64_t>(minimalAnswerCap, 64 * static_cast<std::uint64_t>(request.size()));
    const std::string_view end = stepChildWriteAnswerEnd;
    const ChildRun run = runChildJob(request, childRequest, answerCap, control, "STEP writer",
        [&](const std::string& answer) { return endsWith(answer, end); });
    outcome.started = run.started;
    if (run.answered
        || (run.ended && WIFEXITED(run.status) && WEXITSTATUS(run.status) == stepChildAnswered
            && endsWith(run.answer, end))) {
        outcome.text = run.answer.substr(0, run.answer.size() - end.size());
        return outcome;
    }
    if (!run.ended) {
        outcome.error = run.error;
        return outcome;
    }
    if (WIFSIGNALED(run.status)) {
        outcome.error = fmt::format(
            "the STEP writer crashed (signal {}: {})", WTERMSIG(run.status), ::strsignal(WTERMSIG(run.status)));
    } else {
        outcome.error = fmt::format(
            "the STEP writer failed (exit code {})", WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1);
    }
    return outcome;
}

} // namespace detail

} // namespace nkgeo::kit
