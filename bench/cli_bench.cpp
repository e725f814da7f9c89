// The program from the outside: from process start to the printed result of
// a trivial module function, and sequential script requests over loopback.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A home of its own for the program's settings and tables, with one module.
class Home {
public:
    Home()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelo-cli-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(m_path / "scripts");
        std::ofstream(m_path / "scripts" / "trivial.js")
            << "export function run(a, b) { return (a || 0) + (b || 0); }\n";
        ::setenv("HOME", m_path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
    ~Home() { std::filesystem::remove_all(m_path); }

    std::string scripts() const { return (m_path / "scripts").string(); }

private:
    std::filesystem::path m_path;
};

// Starts the program with its standard output on a pipe (or discarded).
pid_t spawn(const std::vector<std::string>& arguments, int* outputFd)
{
    std::vector<char*> argv;
    std::string program = KELOCLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = { -1, -1 };
    if (outputFd != nullptr && ::pipe(pipeFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outputFd != nullptr) {
        ::close(pipeFds[1]);
        *outputFd = pipeFds[0];
    }
    return pid;
}

std::string readAll(int fd)
{
    std::string text;
    std::array<char, 4096> buffer {};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

int connectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void BM_ModuleRunFromProcessStart(benchmark::State& state)
{
    const Home home;
    for (auto _ : state) {
        int output = -1;
        const pid_t pid = spawn({ "--script-dir", home.scripts(), "-c", "-m", "trivial.js" }, &output);
        const std::string result = readAll(output);
        ::close(output);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (result.find("\"type\":\"Success\"") == std::string::npos) {
            state.SkipWithError("the module run failed");
            break;
        }
    }
}
BENCHMARK(BM_ModuleRunFromProcessStart)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_SequentialPostsOnLoopback(benchmark::State& state)
{
    const Home home;
    const std::uint16_t port = freePort();
    const pid_t server = spawn({ "--script-dir", home.scripts(), "-s", "-c", "--port", std::to_string(port) }, nullptr);
    int probe = -1;
    for (int i = 0; i < 400 && (probe = connectLoopback(port)) < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (probe < 0) {
        state.SkipWithError("the server did not start");
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        return;
    }
    ::close(probe);

    const std::string body = R"({"modulePath":"trivial.js","functionName":"run","args":[2,3]})";
    const std::string request
        = "POST / HTTP/1.1\r\nHost: bench\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state) {
        const int fd = connectLoopback(port);
        if (fd < 0
            || ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            state.SkipWithError("the request could not be sent");
            break;
        }
        const std::string answer = readAll(fd);
        ::close(fd);
        if (answer.find("\"return\":5") == std::string::npos) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}
BENCHMARK(BM_SequentialPostsOnLoopback)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace
