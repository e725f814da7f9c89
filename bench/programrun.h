#pragma once
// The program run from the outside by a benchmark: a home of its own for its
// settings, tables and modules, and runs with the printed answer read back.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace kelo::bench {

// A temporary home with the given modules in its script folder; the program
// run while it lives finds its settings and data there.
class ProgramHome {
public:
    ProgramHome(const char* prefix, std::initializer_list<std::pair<const char*, const char*>> modules)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(m_path / "scripts");
        for (const auto& [name, text] : modules) {
            std::ofstream(m_path / "scripts" / name) << text;
        }
        ::setenv("HOME", m_path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    ~ProgramHome() { std::filesystem::remove_all(m_path); }

    std::string scripts() const { return (m_path / "scripts").string(); }

private:
    std::filesystem::path m_path;
};

// Starts a program with its standard output on a pipe (or discarded when
// `outputFd` is null), its standard error discarded and its standard input
// read from `inputPath`; -1 when it could not be started.
inline pid_t spawnProgram(std::string program, const std::vector<std::string>& arguments, int* outputFd,
    const std::string& inputPath = "/dev/null")
{
    std::vector<char*> argv;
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
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outputFd != nullptr) {
        if (pipeFds[1] >= 0) {
            ::close(pipeFds[1]);
        }
        *outputFd = pipeFds[0];
    }
    return spawned == 0 ? pid : -1;
}

inline std::string readAll(int fd)
{
    std::string text;
    std::array<char, 4096> buffer {};
    ssize_t got = 0;
    while (fd >= 0 && (got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

struct ProgramOutput {
    std::string out;
    // The wait status; -1 when the program did not start.
    int status = -1;
};

// Runs a program to its exit.
inline ProgramOutput runProgram(
    const std::string& program, const std::vector<std::string>& arguments, const std::string& inputPath = "/dev/null")
{
    int output = -1;
    const pid_t pid = spawnProgram(program, arguments, &output, inputPath);
    ProgramOutput result;
    result.out = readAll(output);
    if (output >= 0) {
        ::close(output);
    }
    if (pid > 0) {
        ::waitpid(pid, &result.status, 0);
    }
    return result;
}

} // namespace kelo::bench
