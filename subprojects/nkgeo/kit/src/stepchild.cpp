#include "stepchild.h"

#include "besideprogram.h"
#include "stepanswer.h"
#include "stepio.h"
#include "stepwritejob.h"

#include <nkgeo/kit/stepinprocess.h>

#include <pthread.h>
#include <spdlog/spdlog.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace nkgeo::kit::detail {
namespace {

constexpr const char* flag = "--nkgeo-kit-step-reader-child";

// The sanitizers reserve far more address space than any limit would allow:
// their builds read without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressSpaceLimited = false;
#else
constexpr bool addressSpaceLimited = true;
#endif

struct Job {
    std::uint64_t kind = stepChildRead;
    std::string text;
    std::string answer;
    int exit = stepChildFailed;
    std::uint64_t memoryBytes = 0;
};

// The peak of the address space, from the kernel's account of this process.
std::uint64_t peakAddressSpace()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmPeak:") {
            std::uint64_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Writes the STEP file of a write request. Its bodies are the program's own,
// so the text goes back as the writer made it, without being read again.
void writeRequested(Job& job)
{
    const auto request = readStepWriteRequest(job.text);
    if (!request) {
        job.exit = stepChildBadRequest;
        return;
    }
    const StepIo* io = stepIo();
    auto text = io != nullptr ? io->write(request->model, nullptr) : std::nullopt;
    if (!text) {
        job.exit = stepChildFailed;
        return;
    }
    job.answer = std::move(*text);
    job.answer += stepChildWriteAnswerEnd;
    job.exit = stepChildAnswered;
}

void* runInThread(void* data)
{
    Job& job = *static_cast<Job*>(data);
    try {
        if (job.kind == stepChildWrite) {
            writeRequested(job);
            return nullptr;
        }
        StepTextRead read = readStepTextWithReasons(job.text);
        const auto& model = read.model;
        if (!model && !read.unavailable.empty()) {
            job.answer = std::move(read.unavailable);
            job.exit = stepChildNoModule;
            return nullptr;
        }
        if (!model && !read.refusal.empty()) {
            job.answer = std::move(read.refusal);
            job.exit = stepChildRefused;
            return nullptr;
        }
        if (!model) {
            // The kit turns its own allocation failures into a failed read.
            const bool exhausted
                = addressSpaceLimited && job.memoryBytes > 0 && peakAddressSpace() >= job.memoryBytes / 10 * 9;
            job.exit = exhausted ? stepChildOutOfMemory : stepChildUnreadable;
            return nullptr;
        }
        job.answer = writeStepAnswer(*model);
        job.exit = job.answer.empty() ? stepChildUnwritable : stepChildAnswered;
    } catch (const std::bad_alloc&) {
        job.exit = stepChildOutOfMemory;
    } catch (...) {
        job.exit = stepChildFailed;
    }
    return nullptr;
}

void limit(int resource, std::uint64_t soft, std::uint64_t hard)
{
    rlimit current {};
    if (getrlimit(resource, &current) != 0) {
        return;
    }
    rlimit wanted { static_cast<rlim_t>(soft), static_cast<rlim_t>(hard) };
    if (current.rlim_max != RLIM_INFINITY) {
        wanted.rlim_cur = std::min(wanted.rlim_cur, current.rlim_max);
        wanted.rlim_max = std::min(wanted.rlim_max, current.rlim_max);
    }
    setrlimit(resource, &wanted);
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

// The request and the file's descriptor; false when the parent closed the socket.
bool receive(StepChildRequest& request, int& file)
{
    msghdr message {};
    iovec part { &request, sizeof request };
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = ::recvmsg(0, &message, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        return false;
    }
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (n != static_cast<ssize_t>(sizeof request) || header == nullptr || header->cmsg_level != SOL_SOCKET
        || header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(sizeof(int))) {
        _exit(stepChildBadRequest);
    }
    std::memcpy(&file, CMSG_DATA(header), sizeof file);
    return true;
}

[[noreturn]] void runChild()
{
    // Nothing of the parent's (sockets, files) stays open here.
    ::close_range(stepChildAnswerDescriptor + 1, ~0U, 0);
    // A child ends with the thread that started it: one that lasts as long
    // as the program.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Standard output and error lead nowhere; the log would only cost time.
    spdlog::set_level(spdlog::level::off);
    // The kit readies its reader (protocol tables, document application)
    // before the file comes.
    readStepTextInProcess(std::string());

    StepChildRequest request;
    int file = -1;
    if (!receive(request, file)) {
        _exit(stepChildUnused);
    }
    if (request.tag != StepChildRequest {}.tag || request.stackBytes < (std::uint64_t(1) << 20)
        || (request.job != stepChildRead && request.job != stepChildWrite)) {
        _exit(stepChildBadRequest);
    }
    // A crash must not leave a core of up to the memory limit behind.
    limit(RLIMIT_CORE, 0, 0);
    if (request.cpuSeconds > 0) {
        // SIGXCPU at the soft limit, SIGKILL a little after.
        limit(RLIMIT_CPU, request.cpuSeconds, request.cpuSeconds + 2);
    }
    if (addressSpaceLimited && request.memoryBytes > 0) {
        limit(RLIMIT_AS, request.memoryBytes, request.memoryBytes);
    }

    Job job;
    job.kind = request.job;
    job.memoryBytes = request.memoryBytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            _exit(stepChildFailed);
        }
        if (n == 0) {
            break;
        }
        job.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(file);
    // The reader recurses along the file's references: its stack is the limit's.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, static_cast<std::size_t>(request.stackBytes));
    pthread_t thread {};
    if (pthread_create(&thread, &attributes, &runInThread, &job) != 0) {
        _exit(stepChildFailed);
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    const bool answers = job.exit == stepChildAnswered || job.exit == stepChildRefused || job.exit == stepChildNoModule;
    if (answers && !writeAll(stepChildAnswerDescriptor, job.answer)) {
        _exit(stepChildFailed);
    }
    // The parent takes a complete answer at once, before the kernel has torn
    // down this process. No destructors and no leak report of the kit's
    // process-wide state.
    ::close(stepChildAnswerDescriptor);
    _exit(job.exit);
}

// Runs before main: the child never starts the program it is part of. glibc
// hands constructors the program's arguments: the flag, then the directory of
// the program that started the child, where the child looks for the STEP
// module first.
__attribute__((constructor)) void enterStepChild(int argc, char** argv, char** /*environment*/)
{
    if ((argc == 2 || argc == 3) && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], flag) == 0) {
        if (argc == 3 && argv[2] != nullptr) {
            setStartingProgramDirectory(argv[2]);
        }
        runChild();
    }
}

} // namespace

const char* stepChildFlag()
{
    return flag;
}

} // namespace nkgeo::kit::detail
