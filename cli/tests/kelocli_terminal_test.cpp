// The shell on a terminal, driven through tmux (prompt, completion, Ctrl+C and
// the end of input) and through a pseudo-terminal of its own (type-ahead).
#include "kelocliprocess.h"

#include <kelo/testing/timefactor.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::waitFor;

QString quoted(const QString& text)
{
    return QStringLiteral("'%1'").arg(text);
}

class Tmux {
public:
    explicit Tmux(const Kelocli& kelocli)
        : m_socket("kelo-cli-test-" + std::to_string(QCoreApplication::applicationPid()))
    {
        QString command = QStringLiteral("env");
        const QProcessEnvironment environment = kelocli.environment();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" }) {
            command
                += QStringLiteral(" %1=%2").arg(QLatin1String(name), quoted(environment.value(QLatin1String(name))));
        }
        // The pane stays after the program's end, for the test to read its
        // exit code (the session is killed with the test's end).
        command += QStringLiteral(" LANG=C.UTF-8 %1 -c; echo EXITED $?; sleep %2")
                       .arg(quoted(QStringLiteral(KELOCLI_PATH)))
                       .arg(kelo::testing::scaledSeconds(30));
        run("new-session -d -s shell -x 150 -y 50 " + quoted(command).toStdString());
    }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;
    ~Tmux() { run("kill-server"); }

    void send(const std::string& keys) { run("send-keys -t shell " + keys); }
    // Trailing blanks of each line are not part of the capture.
    std::string screen() { return run("capture-pane -p -t shell"); }

    // Generous (waitFor stretches it by the build's time factor): under a
    // loaded machine the program may take long to answer.
    bool waitForScreen(const std::string& part)
    {
        return waitFor([&] { return screen().find(part) != std::string::npos; }, 30000);
    }

private:
    std::string run(const std::string& arguments)
    {
        std::string output;
        const std::string command = "tmux -L " + m_socket + " " + arguments + " 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        char buffer[4096];
        while (pipe && std::fgets(buffer, sizeof(buffer), pipe.get()) != nullptr) {
            output += buffer;
        }
        return output;
    }

    std::string m_socket;
};

// Ctrl+C and Ctrl+D go only to a drawn prompt: before the editor draws it the
// terminal is in its own mode, where Ctrl+C is a signal to whatever the
// program is doing at that moment (a run that may already have ended).
TEST(KelocliTerminal, TheShellEditsLinesOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) {
        GTEST_SKIP() << "tmux is missing";
    }
    Kelocli kelocli;
    Tmux tmux(kelocli);
    ASSERT_TRUE(tmux.waitForScreen("Kelo >")) << tmux.screen();

    tmux.send("'6 * 7' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"({"error":"","return":42,"runId":"1","type":"Success"})")) << tmux.screen();

    // Tab completes a help topic without its parameter list and adds nothing.
    tmux.send("':help kelo.sharedData.scriptA' Tab");
    ASSERT_TRUE(tmux.waitForScreen(":help kelo.sharedData.scriptArgs")) << tmux.screen();
    tmux.send("Enter");
    ASSERT_TRUE(tmux.waitForScreen("Return values submitted via `--script-arg` command-line option\n\nKelo >"))
        << tmux.screen();

    // Ctrl+C drops the line being edited and keeps the program: the next line
    // is the second run. The dropped text may stay on the screen.
    tmux.send("'dropped line' C-c");
    tmux.send("'1 + 1' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"("return":2,"runId":"2")")) << tmux.screen();

    // An open function shows its text above the prompt. Ctrl+C drops the
    // line being edited and nothing else: the function stays open, and the
    // next line closes it.
    tmux.send("'function f() {' Enter");
    ASSERT_TRUE(tmux.waitForScreen("Kelo > function f() {\nfunction f() {\n\nKelo >")) << tmux.screen();
    tmux.send("'  dropped(' C-c");
    tmux.send("'  return 2 + 2; }' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"({"error":"","return":null,"runId":"4","type":"Success"})"
                                   "\n\nKelo >"))
        << tmux.screen();
    tmux.send("'f()' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"({"error":"","return":4,"runId":"5","type":"Success"})"
                                   "\n\nKelo >"))
        << tmux.screen();

    // Ctrl+D on an empty line ends the program with the codes gathered (the
    // incomplete line counts as a failed one).
    tmux.send("C-d");
    ASSERT_TRUE(tmux.waitForScreen("EXITED 4")) << tmux.screen();

    const QStringList history
        = QSettings(kelocli.iniFile(), QSettings::IniFormat).value("StringListCommandLineHistory/lines").toStringList();
    EXPECT_EQ(history, (QStringList { "6 * 7", "1 + 1", "function f() {", "  return 2 + 2; }", "f()" }));
}

// A user at the console is told once, above the first prompt, where help is
// and how to leave; the prompts after it come without it.
TEST(KelocliTerminal, TheShellGreetsWithWhereHelpIsAndHowToLeave)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) {
        GTEST_SKIP() << "tmux is missing";
    }
    const std::string greeting = ":help lists the topics of the script API; Ctrl-D or kelo.quit() leaves the shell.";
    Kelocli kelocli;
    Tmux tmux(kelocli);
    ASSERT_TRUE(tmux.waitForScreen(greeting + "\n\nKelo >")) << tmux.screen();
    tmux.send("'6 * 7' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"("return":42,"runId":"1","type":"Success"})")) << tmux.screen();
    const std::string screen = tmux.screen();
    EXPECT_EQ(screen.find(greeting), screen.rfind(greeting)) << screen;
    tmux.send("'kelo.quit()' Enter");
    ASSERT_TRUE(tmux.waitForScreen("EXITED 0")) << tmux.screen();
}

TEST(KelocliTerminal, HistoryOfEarlierRunsIsRecalled)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) {
        GTEST_SKIP() << "tmux is missing";
    }
    Kelocli kelocli;
    QSettings(kelocli.iniFile(), QSettings::IniFormat)
        .setValue("StringListCommandLineHistory/lines", QStringList { "40 + 2", "'older'" });
    Tmux tmux(kelocli);
    ASSERT_TRUE(tmux.waitForScreen("Kelo >")) << tmux.screen();
    tmux.send("Up Up Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"({"error":"","return":42,"runId":"1","type":"Success"})"
                                   "\n\nKelo >"))
        << tmux.screen();
    tmux.send("C-d");
    ASSERT_TRUE(tmux.waitForScreen("EXITED 0")) << tmux.screen();
}

// The program on a pseudo-terminal of this test, with SIGINT blocked: a
// signal that is handled late (as under load) never arrives, so only Ctrl+C
// as a key in the input can drop the line, and the keys after it must survive.
class PseudoTerminal {
public:
    explicit PseudoTerminal(const Kelocli& kelocli)
    {
        // Everything the child needs is made before fork(): after it, only
        // async-signal-safe calls.
        QStringList environment = kelocli.environment().toStringList();
        environment << QStringLiteral("LANG=C.UTF-8") << QStringLiteral("TERM=xterm");
        for (const QString& entry : environment) {
            m_environment.push_back(entry.toStdString());
        }
        std::vector<char*> envp;
        for (std::string& entry : m_environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = KELOCLI_PATH;
        std::string option = "-c";
        std::string home = kelocli.home().toStdString();
        char* argv[] = { program.data(), option.data(), nullptr };
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        winsize size {};
        size.ws_row = 40;
        size.ws_col = 120;
        m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
        if (m_pid == 0) {
            ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
            if (::chdir(home.c_str()) != 0) {
                ::_exit(126);
            }
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0) {
            ::close(m_master);
        }
    }

    bool started() const { return m_pid > 0 && m_master >= 0; }
    void type(const std::string& keys)
    {
        ASSERT_EQ(::write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    const std::string& output() const { return m_output; }

    // Reads what the program has written within `ms`.
    void drainOutput(int ms)
    {
        pollfd fd { m_master, POLLIN, 0 };
        if (::poll(&fd, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(m_master, buffer, sizeof(buffer));
            if (got > 0) {
                m_output.append(buffer, static_cast<std::size_t>(got));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
        }
    }

    // Reads the program's output until it holds `part` after `from` (for at
    // most 30 s, stretched by the build's time factor).
    bool waitForOutput(const std::string& part, std::size_t from = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + kelo::testing::scaled(std::chrono::seconds(30));
        while (m_output.find(part, from) == std::string::npos) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd fd { m_master, POLLIN, 0 };
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(m_master, buffer, sizeof(buffer));
            if (got <= 0) {
                return m_output.find(part, from) != std::string::npos; // the program has gone
            }
            m_output.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // The exit code, or -1 when the program did not end normally within
    // `seconds` (it is then left to the destructor).
    int waitForExit(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended < 0 || std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
            drainOutput(100);
        }
    }

    // Ends the input at a drawn prompt and waits for the program's end: its
    // exit code, or -1. An end-of-input key that arrives while the terminal
    // is still in its cooked mode between two lines can end up in the new
    // line as a character; a user then empties the line (Ctrl+A, Ctrl+K) and
    // presses it again, and so does this. Each attempt waits a second for
    // the end, stretched by the build's time factor.
    int endInput()
    {
        int exitCode = -1;
        for (int attempt = 0; attempt < 30 && exitCode < 0; ++attempt) {
            type(attempt == 0 ? "\x04" : "\x01\x0b\x04");
            exitCode = waitForExit(kelo::testing::scaledSeconds(1));
        }
        return exitCode;
    }

private:
    std::vector<std::string> m_environment;
    int m_master = -1;
    pid_t m_pid = -1;
    bool m_exited = false;
    std::string m_output;
};

TEST(KelocliTerminal, KeysTypedRightAfterCtrlCGoToTheNewLine)
{
    Kelocli kelocli;
    PseudoTerminal terminal(kelocli);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForOutput("o > ")) << terminal.output();
    // The editor has the line; then Ctrl+C and the next line arrive in one
    // write, as a fast typist's keys do.
    terminal.type("'dropped' + ");
    ASSERT_TRUE(terminal.waitForOutput("'dropped' + ")) << terminal.output();
    terminal.type("\x03"
                  "6 * 7\r");
    ASSERT_TRUE(terminal.waitForOutput(R"("runId":"1")")) << terminal.output();
    EXPECT_NE(terminal.output().find(R"({"error":"","return":42,"runId":"1","type":"Success"})"), std::string::npos)
        << terminal.output();
    ASSERT_TRUE(terminal.waitForOutput("o > ", terminal.output().find(R"("runId":"1")"))) << terminal.output();
    EXPECT_EQ(terminal.endInput(), 0) << terminal.output();
    EXPECT_EQ(terminal.output().find("dropped' + 6"), std::string::npos);
}

// A NUL key leaves no line of the shell open: the editor takes no NUL into a
// line, so the line is run at Enter as it stands without it.
TEST(KelocliTerminal, ANulKeyLeavesTheLineToRunAtEnter)
{
    Kelocli kelocli;
    PseudoTerminal terminal(kelocli);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForOutput("o > ")) << terminal.output();
    terminal.type(std::string("var y = 1; y + 41\0 + 1\r", 23));
    ASSERT_TRUE(terminal.waitForOutput(R"("runId":"1")")) << terminal.output();
    EXPECT_NE(terminal.output().find(R"({"error":"","return":43,"runId":"1","type":"Success"})"), std::string::npos)
        << terminal.output();
    ASSERT_TRUE(terminal.waitForOutput("o > ", terminal.output().find(R"("runId":"1")"))) << terminal.output();
    EXPECT_EQ(terminal.endInput(), 0) << terminal.output();
}

} // namespace
} // namespace kelo::cli
