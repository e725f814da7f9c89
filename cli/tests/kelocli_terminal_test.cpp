// The shell on a terminal, driven through tmux: prompt, completion, Ctrl+C
// and the end of input.
#include "kelocliprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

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
        command += QStringLiteral(" LANG=C.UTF-8 %1 -c; echo EXITED $?; sleep 30")
                       .arg(quoted(QStringLiteral(KELOCLI_PATH)));
        run("new-session -d -s shell -x 150 -y 50 " + quoted(command).toStdString());
    }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;
    ~Tmux() { run("kill-server"); }

    void send(const std::string& keys) { run("send-keys -t shell " + keys); }
    // Trailing blanks of each line are not part of the capture.
    std::string screen() { return run("capture-pane -p -t shell"); }

    bool waitForScreen(const std::string& part)
    {
        return waitFor([&] { return screen().find(part) != std::string::npos; }, 20000);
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
    ASSERT_TRUE(tmux.waitForScreen("Return values submitted via `--script-arg` command-line option")) << tmux.screen();

    // Ctrl+C drops the line being edited and keeps the program.
    tmux.send("'dropped line' C-c");
    tmux.send("'1 + 1' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"("return":2,"runId":"2")")) << tmux.screen();

    // An open function shows its text above the prompt; Ctrl+C gives it up.
    tmux.send("'function f() {' Enter");
    ASSERT_TRUE(tmux.waitForScreen("function f() {\n\nKelo >")) << tmux.screen();
    tmux.send("C-c");
    tmux.send("'2 + 2' Enter");
    ASSERT_TRUE(tmux.waitForScreen(R"("return":4,"runId":"4")")) << tmux.screen();

    // Ctrl+D on an empty line ends the program with the codes gathered (the
    // incomplete line counts as a failed one).
    tmux.send("C-d");
    ASSERT_TRUE(tmux.waitForScreen("EXITED 4")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("dropped line\n"), std::string::npos);

    const QStringList history
        = QSettings(kelocli.iniFile(), QSettings::IniFormat).value("StringListCommandLineHistory/lines").toStringList();
    EXPECT_EQ(history, (QStringList { "6 * 7", "1 + 1", "function f() {", "2 + 2" }));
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
    ASSERT_TRUE(tmux.waitForScreen(R"("return":42,"runId":"1")")) << tmux.screen();
    tmux.send("C-d");
    ASSERT_TRUE(tmux.waitForScreen("EXITED 0")) << tmux.screen();
}

} // namespace
} // namespace kelo::cli
