// The program as a whole: options, start-up, module runs and the shell on
// piped input, each run as its own process in a temporary home.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "returncode.h"
#include "scriptserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

using testing::Kelocli;
using testing::RunResult;

int countOf(const QByteArray& text, const QByteArray& part)
{
    return text.count(part);
}

class KelocliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(QStringLiteral("m.js"),
            "export function run() { return { a: 1, b: [1, \"x\"] }; }\n"
            "export function fail() { kelo.throwError(\"failed on purpose\"); }\n"
            "export function args() { return [kelo.sharedData.positionalArguments(), "
            "kelo.sharedData.scriptArgs()]; }\n"
            "export function stop() { kelo.quit(); return 1; }\n");
    }

    RunResult run(QStringList arguments, const QByteArray& input = {}) const
    {
        arguments.prepend(kelocli.scriptDir());
        arguments.prepend(QStringLiteral("--script-dir"));
        return kelocli.run(arguments, input);
    }

    Kelocli kelocli;
};

TEST_F(KelocliTest, VersionAndHelpEndTheProgramBeforeLogging)
{
    const RunResult version = kelocli.run({ QStringLiteral("--version") });
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Kelocli 1.16.3\n");
    EXPECT_EQ(version.err, "");

    const RunResult help = kelocli.run({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    const int description = help.out.indexOf("\n\nKelo 1.16.3\n\nModes:\n");
    EXPECT_GT(description, 0);
    EXPECT_EQ(help.out.indexOf("Usage: "), 0);
    EXPECT_NE(help.out.indexOf("\t0x00  Success\n\t0x01  Error parsing command line options\n"), -1);
    EXPECT_NE(help.out.indexOf("Set ScriptResult JSON Ouput to compact"), -1);
    EXPECT_NE(help.out.indexOf("Positional arguments"), -1);
}

TEST_F(KelocliTest, CommandLineErrorsEndWithCodeOne)
{
    struct Case {
        QStringList arguments;
        QByteArray message;
    };
    const std::vector<Case> cases {
        { { "-n" }, "Kelocli: Missing value after '-n'.\n" },
        { { "--bogus" }, "Kelocli: Unknown option 'bogus'.\n" },
        { { "--server=x" }, "Kelocli: Unexpected value after '--server'.\n" },
        { { "-s", "-m", "m.js" }, "Kelocli: Options \"s / server\" and \"m / module\" are mutually exclusive.\n" },
        // A server must not listen anywhere but where it was asked to.
        { { "-s", "--port", "99999" },
            "Kelocli: Invalid usage of option \"port\". Expecting a port number from 1 to 65535. Got 99999.\n" },
        { { "-s", "--port", "http" },
            "Kelocli: Invalid usage of option \"port\". Expecting a port number from 1 to 65535. Got http.\n" },
        // A negative number is read as options: the message says how to give it.
        { { "-m", "m.js", "--function", "args", "-1" },
            "Kelocli: Unknown option '1'.\nKelocli: An argument that begins with \"-\" is read as options, a negative "
            "number too: give it after \"--\", which ends the options (kelocli -m job.js -- -1)\n" },
        // A long option after one dash is its letters, each an option.
        { { "-m", "m.js", "-function", "run" },
            "Kelocli: Unknown options: f, u.\nKelocli: \"-function\" with one dash is read as one-letter options: the "
            "option \"--function\" takes two dashes\n" },
        { { "-script-dir=x", "-m", "m.js" },
            "Kelocli: Unexpected value after '-script-dir'.\nKelocli: \"-script-dir=x\" with one dash is read as "
            "one-letter options: the option \"--script-dir\" takes two dashes\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult result = kelocli.run(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(KelocliTest, ModuleRunPrintsItsResultOnce)
{
    const RunResult result = run({ QStringLiteral("-m"), QStringLiteral("m.js") });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
        "{\n    \"error\": \"\",\n    \"return\": {\n        \"a\": 1,\n        \"b\": [\n"
        "            1,\n            \"x\"\n        ]\n    },\n    \"runId\": \"\",\n"
        "    \"type\": \"Success\"\n}\n");
    EXPECT_NE(result.err.indexOf("[info] Kelocli (1.16.3)"), -1);
    EXPECT_NE(result.err.indexOf("[info] Using language: English"), -1);
    EXPECT_NE(result.err.indexOf("[info] Database server online"), -1);
    EXPECT_NE(result.err.indexOf("Using default function name \"run\""), -1);
    EXPECT_EQ(countOf(result.err, "[info] quitting"), 1);
}

// The profile is written by the script engine's thread; the program ends only
// once it is out.
TEST_F(KelocliTest, TheFunctionCallProfileIsOutBeforeTheProgramEnds)
{
    for (int round = 0; round < 3; ++round) {
        const RunResult result = run({ "-c", "-m", "m.js", "--function", "args", "--profile" });
        EXPECT_EQ(result.exitCode, 0);
        const int table = result.err.indexOf("Function call profile of invokables:");
        ASSERT_NE(table, -1) << result.err.toStdString();
        EXPECT_NE(result.err.indexOf("positionalArguments", table), -1) << result.err.toStdString();
        EXPECT_LT(result.err.indexOf("[info] quitting"), table);
    }
}

TEST_F(KelocliTest, ModuleRunOutcomesAndExitCodes)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;
        QByteArray log;
    };
    const std::vector<Case> cases {
        { { "-c", "-m", "m.js", "--function", "args", "first", "--script-arg", "{\"type\":\"t\"}", "second" }, 0,
            "{\"error\":\"\",\"return\":[[\"first\",\"second\"],[\"{\\\"type\\\":\\\"t\\\"}\"]],\"runId\":\"\","
            "\"type\":\"Success\"}\n",
            "" },
        { { "-c", "-m", "m.js", "--function", "fail" }, 4, "\"type\":\"Error\"}\n", "failed on purpose" },
        { { "-c", "-m", "m.js", "--function", "nothing" }, 4, "\"type\":\"ModuleInvalid\"}\n", "" },
        { { "-m", "none.js" }, 0x08, "", "[error] Script module not found: none.js" },
        { { "-m", "m.js", "-m", "m.js" }, 0x20, "", "[error] Expecting exactly one module path. Got 2" },
        // The quit request ends the run; the result that follows is dropped.
        { { "-m", "m.js", "--function", "stop" }, 0, "", "[info] quitting" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.out.isEmpty()) {
            EXPECT_EQ(result.out, "");
        } else {
            EXPECT_TRUE(result.out.endsWith(c.out)) << result.out.toStdString();
            EXPECT_EQ(result.out.count('\n'), 1);
        }
        EXPECT_NE(result.err.indexOf(c.log), -1) << result.err.toStdString();
        EXPECT_EQ(countOf(result.err, "[info] quitting"), 1);
    }
}

// Every code that --help lists is the code of the members named for it, and
// each code that a run can end with is what the process returns for a run
// that ends that way. A code listed in the help without a row here fails.
TEST_F(KelocliTest, EveryReturnCodeTheHelpListsIsWhatTheProgramReturns)
{
    // A port held by this test: a server asked to listen there cannot start.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost));
    const QString busyPort = QString::number(busy.serverPort());
    struct Case {
        int code;
        QByteArray helpText;
        ReturnCode member;
        // A run that ends with this code alone; none where no run of this
        // program gathers the code (the table storage's internal error and
        // the file error have no cause a test can give).
        std::optional<QStringList> arguments;
        QByteArray log;
    };
    const std::vector<Case> cases {
        { 0x00, "Success", ReturnCode::Success, QStringList { "-m", "m.js" }, "[info] quitting" },
        { 0x01, "Error parsing command line options", ReturnCode::CommandLineError, QStringList { "--bogus" },
            "Unknown option 'bogus'" },
        { 0x02, "Network related error", ReturnCode::NetworkError, QStringList { "-s", "--port", busyPort },
            "[error] Cannot start server using port " + busyPort.toUtf8() },
        { 0x04, "Error occured in script evaluation", ReturnCode::ScriptError,
            QStringList { "-m", "m.js", "--function", "fail" }, "failed on purpose" },
        { 0x08, "File not found / readable", ReturnCode::FileError, QStringList { "-m", "none.js" },
            "[error] Script module not found: none.js" },
        { 0x10, "Internal error", ReturnCode::InternalError, std::nullopt, {} },
        { 0x20, "Unspecified error", ReturnCode::UnspecifiedError, QStringList { "-m", "m.js", "-m", "m.js" },
            "[error] Expecting exactly one module path. Got 2" },
    };

    const RunResult help = kelocli.run({ QStringLiteral("--help") });
    ASSERT_EQ(help.exitCode, 0);
    const QByteArray head = "\nReturn codes:\n";
    const int listAt = help.out.indexOf(head);
    ASSERT_NE(listAt, -1) << help.out.toStdString();
    // The list ends with the description, at the first empty line.
    QByteArrayList listed;
    for (const QByteArray& line : help.out.mid(listAt + head.size()).split('\n')) {
        if (line.isEmpty()) {
            break;
        }
        listed << line;
    }
    ASSERT_EQ(listed.size(), static_cast<int>(cases.size())) << help.out.toStdString();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.helpText.toStdString());
        EXPECT_EQ(listed[static_cast<int>(i)],
            "\t0x" + QByteArray::number(c.code, 16).rightJustified(2, '0') + "  " + c.helpText);
        EXPECT_EQ(exitCode(ReturnCodes { c.member }), c.code);
        if (!c.arguments) {
            continue;
        }
        const RunResult result = c.code == 0x01 ? kelocli.run(*c.arguments) : run(*c.arguments);
        EXPECT_EQ(result.exitCode, c.code) << result.err.toStdString();
        EXPECT_NE(result.err.indexOf(c.log), -1) << result.err.toStdString();
    }
    // Codes combine: each member adds its own bit.
    ReturnCodes all;
    int allCodes = 0;
    for (const Case& c : cases) {
        all |= c.member;
        allCodes |= c.code;
    }
    EXPECT_EQ(exitCode(all), allCodes);
}

// An option that the mode given does not use is named in a warning, and so
// is a folder option that names no folder; the run goes on as without it.
// Options the mode uses are named in none.
TEST_F(KelocliTest, OptionsTheModeDoesNotUseAreNamedInAWarning)
{
    const QString home = kelocli.home();
    const QString missing = QDir(home).filePath(QStringLiteral("missing"));
    const QString file = QDir(kelocli.scriptDir()).filePath(QStringLiteral("m.js"));
    const QByteArray request = R"({"modulePath":"m.js","functionName":"run"})"
                               "\n";
    const auto ignored = [](const char* option, const char* mode, const char* where) {
        return "[warning] Option \"" + QByteArray(option) + "\" is used only with \"" + mode + "\": it is ignored "
            + where + ".";
    };
    const QByteArray server = "s / server";
    struct Case {
        QStringList arguments;
        QByteArray input;
        QByteArrayList warnings;
        QByteArray out;
    };
    const std::vector<Case> cases {
        { { "-m", "m.js", "--port", "9000" }, {}, { ignored("port", server, "in a module run") },
            "\"type\":\"Success\"" },
        { { "-m", "m.js", "--io-stream", "--pass-through" }, {},
            { ignored("io-stream", server, "in a module run"), ignored("pass-through", server, "in a module run") },
            "\"type\":\"Success\"" },
        { { "-m", "m.js", "--listen-address", "0.0.0.0", "--server-root", home }, {},
            { ignored("listen-address", server, "in a module run"), ignored("server-root", server, "in a module run") },
            "\"type\":\"Success\"" },
        { { "--port", "9000" }, "1+1\n", { ignored("port", server, "in the interactive shell") }, "\"return\":2" },
        { { "--function", "run" }, "1+1\n", { ignored("function", "m / module", "in the interactive shell") },
            "\"return\":2" },
        { { "-s", "--io-stream", "--function", "run", "--server-root", home }, request,
            { ignored("function", "m / module", "by the server"),
                "[warning] Option \"server-root\" is not used with \"io-stream\", whose requests are script calls "
                "only: "
                "it is ignored." },
            "\"type\":\"Success\"" },
        { { "--script-dir", missing }, "1+1\n",
            { "[warning] Option \"script-dir\": \"" + missing.toUtf8()
                + "\" does not exist: no script module is found there." },
            "\"return\":2" },
        { { "--script-dir", file }, "1+1\n",
            { "[warning] Option \"script-dir\": \"" + file.toUtf8()
                + "\" is no folder: no script module is found there." },
            "\"return\":2" },
        // The options of each mode, used.
        { { "-m", "m.js", "--function", "run" }, {}, {}, "\"type\":\"Success\"" },
        { { "-s", "--io-stream", "--pass-through" }, "1+1\n", {}, "\"return\":2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QStringList arguments = c.arguments;
        arguments.prepend(QStringLiteral("-c"));
        if (!arguments.contains(QStringLiteral("--script-dir"))) {
            arguments << QStringLiteral("--script-dir") << kelocli.scriptDir();
        }
        const RunResult result = kelocli.run(arguments, c.input);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_NE(result.out.indexOf(c.out), -1) << result.out.toStdString();
        for (const QByteArray& warning : c.warnings) {
            EXPECT_NE(result.err.indexOf(warning), -1) << warning.toStdString() << "\n" << result.err.toStdString();
        }
        EXPECT_EQ(countOf(result.err, "[warning] Option "), static_cast<int>(c.warnings.size()))
            << result.err.toStdString();
    }
}

// A server told to read standard input and to listen on a socket cannot do
// both: the program ends before it starts, as for two modes.
TEST_F(KelocliTest, AServerGivenBothTransportsIsRefused)
{
    for (const QStringList& socket :
        { QStringList { "--port", "9000" }, QStringList { "--listen-address", "0.0.0.0" } }) {
        SCOPED_TRACE(socket.join(' ').toStdString());
        const RunResult result = kelocli.run(QStringList { "-s", "--io-stream" } + socket, "1+1\n");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
            "Kelocli: Options \"" + socket.front().mid(2).toUtf8() + "\" and \"io-stream\" are mutually exclusive.\n");
    }
}

// A module is looked up below --script-dir and in the embedded tree only, so
// a file given by its own path is not found: the message says where the
// program looked and what names the folder.
TEST_F(KelocliTest, AModuleNotFoundSaysWhereItWasLookedFor)
{
    const QString absolute = QDir(kelocli.scriptDir()).filePath(QStringLiteral("m.js"));
    ASSERT_TRUE(QFileInfo::exists(absolute));
    struct Case {
        QStringList arguments;
        QByteArray log;
    };
    const std::vector<Case> cases {
        { { "--script-dir", kelocli.scriptDir(), "-m", absolute },
            "[error] Script module not found: " + absolute.toUtf8() + " (looked at \"" + kelocli.scriptDir().toUtf8()
                + "/" + absolute.toUtf8() + "\", \":/js/" + absolute.toUtf8()
                + "\"; --script-dir names the folder of script modules, and the module path is read relative to "
                  "it)" },
        { { "-m", absolute },
            "[error] Script module not found: " + absolute.toUtf8() + " (looked at \":/js/" + absolute.toUtf8()
                + "\"; no --script-dir was given, which names the folder of script modules)" },
        // Given twice, or empty, the option names no folder: the module of
        // the folder is not found, and the message says why.
        { { "--script-dir", kelocli.scriptDir(), "--script-dir", kelocli.scriptDir(), "-m", "m.js" },
            "[error] Script module not found: m.js (looked at \":/js/m.js\"; --script-dir was given 2 times, so no "
            "folder of script modules is used: it takes one folder)" },
        { { "--script-dir=", "-m", "m.js" },
            "[error] Script module not found: m.js (looked at \":/js/m.js\"; --script-dir was given empty, so no "
            "folder of script modules is used)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult result = kelocli.run(c.arguments);
        EXPECT_EQ(result.exitCode, 0x08);
        EXPECT_NE(result.err.indexOf(c.log), -1) << result.err.toStdString();
    }
}

TEST_F(KelocliTest, AFailingConfigurationEndsTheRun)
{
    kelocli.writeScript(
        QStringLiteral("configuration.js"), "export function run() { kelo.throwError(\"no configuration\"); }\n");
    const RunResult result = run({ QStringLiteral("-m"), QStringLiteral("m.js") });
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.indexOf("[error] Error reading configuration"), -1);
}

TEST_F(KelocliTest, StartUpOptionsOfMain)
{
    struct Case {
        QStringList arguments;
        QByteArray log;
    };
    const std::vector<Case> cases {
        { { "-l", "de_DE" }, "[info] Using language: German" },
        { { "-l", "de_DE", "-l", "fr" },
            "[error] Invalid usage of option \"l / locale\". Only one value can be passed for this option. Got 2 "
            "values. "
            "Using default locale." },
        { { "-l", "xx_YY" }, "[info] Using language: C" },
        { { "-j", "abc" }, "[warning] Job option value invalid. Expecting integer. Got \"abc\"" },
        { { "-y", "-j", "2" }, "[info] quitting" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QStringList arguments = c.arguments;
        arguments << QStringLiteral("-m") << QStringLiteral("m.js") << QStringLiteral("-c");
        const RunResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.err.indexOf(c.log), -1) << result.err.toStdString();
        EXPECT_TRUE(result.out.endsWith("\"type\":\"Success\"}\n"));
    }
}

TEST_F(KelocliTest, ResetWipesBothSettingsStoresAndGoesOn)
{
    const QString cacheFile = QDir(kelocli.home()).filePath(QStringLiteral("cache/Korvalia/Kelocli/table_cache.ini"));
    {
        QDir().mkpath(QFileInfo(cacheFile).path());
        QFile cache(cacheFile);
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write("[General]\nstale=cached before the reset\n");
    }
    {
        QSettings ini(kelocli.iniFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("StringListCommandLineHistory/lines"), QStringList { "old" });
        QSettings native(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        native.setValue(QStringLiteral("String/database_table_cache_checksum"), QStringLiteral("x"));
    }
    const RunResult result
        = run({ QStringLiteral("-r"), QStringLiteral("-c"), QStringLiteral("-m"), QStringLiteral("m.js") });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.endsWith("\"type\":\"Success\"}\n"));
    EXPECT_FALSE(QSettings(kelocli.iniFile(), QSettings::IniFormat).contains("StringListCommandLineHistory/lines"));
    EXPECT_FALSE(QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
                     .contains("String/database_table_cache_checksum"));
    // The table cache goes with the settings; a run may write a new one.
    EXPECT_FALSE(QSettings(cacheFile, QSettings::IniFormat).contains("stale"));
}

TEST_F(KelocliTest, ShellOnPipedInput)
{
    const RunResult result = run({ QStringLiteral("-c") },
        "var a = 1\n"
        "function f() {\n"
        "  return a + 1;\n"
        "}\n"
        ":help kelo.sharedData.scriptArgs\n"
        "f()\n"
        "throw new Error('x')\n");
    EXPECT_EQ(result.exitCode, 4);
    const QList<QByteArray> lines = result.out.split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], R"({"error":"","return":null,"runId":"1","type":"Success"})");
    // Run ids 2 and 3 were incomplete and printed nothing; the help text
    // follows, then the function's result and the error.
    EXPECT_EQ(lines[1], R"({"error":"","return":null,"runId":"4","type":"Success"})");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "kelo.sharedData.scriptArgs()");
    EXPECT_EQ(lines[5], "Return values submitted via `--script-arg` command-line option");
    EXPECT_EQ(lines[6], R"({"error":"","return":2,"runId":"5","type":"Success"})");
    EXPECT_TRUE(lines[7].startsWith(R"({"error":")"));
    EXPECT_TRUE(lines[7].endsWith(R"(,"return":null,"runId":"6","type":"Error"})"));
    // No prompt on piped input.
    EXPECT_EQ(result.out.indexOf("o > "), -1);

    // Every line but the help one is kept, in order.
    const QStringList history
        = QSettings(kelocli.iniFile(), QSettings::IniFormat).value("StringListCommandLineHistory/lines").toStringList();
    EXPECT_EQ(history,
        (QStringList { "var a = 1", "function f() {", "  return a + 1;", "}", "f()", "throw new Error('x')" }));
}

TEST_F(KelocliTest, ShellEmptyLines)
{
    // An empty line is a line of the pending text: a blank line inside a
    // function or an object literal keeps it open ...
    struct Case {
        QByteArray input;
        QByteArray out;
    };
    const std::vector<Case> cases {
        { "function f() {\n  var a = 1;\n\n  return a;\n}\nf()\n",
            R"({"error":"","return":null,"runId":"5","type":"Success"})"
            "\n"
            R"({"error":"","return":1,"runId":"6","type":"Success"})"
            "\n" },
        { "var o = {\n  a: 1,\n\n\n  b: 2\n};\no.a + o.b\n",
            R"({"error":"","return":null,"runId":"6","type":"Success"})"
            "\n"
            R"({"error":"","return":3,"runId":"7","type":"Success"})"
            "\n" },
        // ... and one left open to the end of the input is named as such.
        { "if (a) {\n1 + 2\n\n1 + 2\n",
            R"({"error":"SyntaxError: Script incomplete at the end of input","return":null,"runId":"","type":"Error"})"
            "\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const RunResult result = run({ QStringLiteral("-c") }, c.input);
        EXPECT_EQ(result.out, c.out);
        // Incomplete texts count as failed lines.
        EXPECT_EQ(result.exitCode, 4);
    }

    // Without pending text it is an empty script.
    const RunResult empty = run({ QStringLiteral("-c") }, "\n");
    EXPECT_EQ(empty.out,
        R"({"error":"","return":null,"runId":"1","type":"Success"})"
        "\n");
    EXPECT_EQ(empty.exitCode, 0);
}

// A NUL byte ends neither the input nor the line: the engine reads the text
// on past it, and in code takes it for a syntax error where it stands. A line
// that holds one is answered as the bare engine answers its text, on every
// road that runs script text, and the line after it is a script of its own
// (the line before the NUL did not run: y stays undefined).
TEST_F(KelocliTest, ALineWithANulByteIsAnsweredAsTheEngineAnswersIt)
{
    const QByteArray line("var y = 1; y + 41\0 junk", 24);
    QJSEngine bare;
    const QJSValue bareAnswer = bare.evaluate(QString::fromUtf8(line.constData(), line.size()));
    ASSERT_TRUE(bareAnswer.isError());
    const QString bareError = bareAnswer.toString();
    ASSERT_TRUE(bareError.startsWith(QStringLiteral("SyntaxError: "))) << bareError.toStdString();
    const QString undefined = QStringLiteral("ReferenceError: y is not defined");

    const auto expectAnswers = [&](const QList<QJsonObject>& answers) {
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(answers[0].value("type").toString().toStdString(), "Error");
        EXPECT_TRUE(answers[0].value("error").toString().endsWith(QStringLiteral(": ") + bareError))
            << answers[0].value("error").toString().toStdString();
        EXPECT_TRUE(answers[1].value("error").toString().endsWith(QStringLiteral(": ") + undefined))
            << answers[1].value("error").toString().toStdString();
    };
    const auto objects = [](const QByteArray& out) {
        QList<QJsonObject> answers;
        for (const QByteArray& text : out.split('\n')) {
            if (!text.isEmpty()) {
                answers << QJsonDocument::fromJson(text).object();
            }
        }
        return answers;
    };
    const QByteArray input = line + "\ny + 1\n";
    {
        SCOPED_TRACE("shell");
        const RunResult result = run({ QStringLiteral("-c") }, input);
        expectAnswers(objects(result.out));
        EXPECT_EQ(result.err.indexOf("Script incomplete"), -1);
        EXPECT_EQ(result.exitCode, 4);
    }
    {
        SCOPED_TRACE("io-stream server");
        const RunResult result = run({ QStringLiteral("-c"), QStringLiteral("-s"), QStringLiteral("--io-stream"),
                                         QStringLiteral("--pass-through") },
            input);
        expectAnswers(objects(result.out));
    }
    {
        SCOPED_TRACE("socket server");
        std::uint16_t port = 0;
        testing::ServerProcess server;
        ASSERT_NO_FATAL_FAILURE(testing::startServer(kelocli, port, server, { QStringLiteral("--pass-through") }));
        QList<QJsonObject> answers;
        for (const QByteArray& body : { line, QByteArray("y + 1") }) {
            answers << testing::answerObject(testing::rawExchange(port, testing::httpPost(body.toStdString())));
        }
        expectAnswers(answers);
    }
}

// A line whose syntax error no later line can mend is answered at once; a
// text still open when the input ends is named as such.
TEST_F(KelocliTest, APipedShellAnswersSyntaxErrorsAtOnceAndNamesATextLeftOpen)
{
    const RunResult result
        = run({ QStringLiteral("-c") }, "({...{a: 1}})\nasync function f() {}\n1 + 1\nfunction g() {\n  return 2;\n");
    const QList<QByteArray> lines = result.out.split('\n');
    ASSERT_EQ(lines.size(), 5) << result.out.toStdString();
    EXPECT_EQ(lines[0],
        R"({"error":"In script \"file:1\" at line 1:0: SyntaxError: Expected token `}'","return":null,)"
        R"("runId":"1","type":"Error"})");
    EXPECT_EQ(lines[1],
        R"({"error":"In script \"file:2\" at line 1:0: SyntaxError: Expected token `,'","return":null,)"
        R"("runId":"2","type":"Error"})");
    EXPECT_EQ(lines[2], R"({"error":"","return":2,"runId":"3","type":"Success"})");
    EXPECT_EQ(lines[3],
        R"({"error":"SyntaxError: Script incomplete at the end of input","return":null,"runId":"","type":"Error"})");
    EXPECT_EQ(result.exitCode, 4);
}

// A line that ends inside a string whose line continues, or inside a block
// comment, template or bracket, waits for the next one, whatever ends the
// line.
TEST_F(KelocliTest, APipedShellJoinsAStringOrACommentContinuedOnTheNextLine)
{
    const std::vector<std::pair<QByteArray, QByteArray>> cases {
        { "var s = \"a\\\nb\"; s\n", R"({"error":"","return":"ab","runId":"2","type":"Success"})" },
        { "var s = \"a\\\r\nb\"; s\n", R"({"error":"","return":"ab","runId":"2","type":"Success"})" },
        { "1 + /* one\nmore */ 2\n", R"({"error":"","return":3,"runId":"2","type":"Success"})" },
        // Templates across lines, brackets inside strings, comments and
        // regular expressions, a slash that divides after a parenthesis; the
        // lines that leave a text open count their run ids as runs do.
        { "var t = `a\n${1 +\n2}b`; t\n", R"({"error":"","return":"a\n3b","runId":"3","type":"Success"})" },
        { "var r = [/[(]/,\n/\\{/, /}/]; r.length\n", R"({"error":"","return":3,"runId":"2","type":"Success"})" },
        { "var o = {a: \"{\",\nb: '(' + `[`}; o.a + o.b\n",
            R"({"error":"","return":"{([","runId":"2","type":"Success"})" },
        { "var f = function () { // {\nreturn 1; /* ( */ }; f()\n",
            R"({"error":"","return":1,"runId":"2","type":"Success"})" },
        { "var y = (4 + 2) / (1 +\n2); y\n", R"({"error":"","return":2,"runId":"2","type":"Success"})" },
        { "[\n1,\n2,\n3,\n4,\n5,\n6,\n7\n].length\n", R"({"error":"","return":7,"runId":"9","type":"Success"})" },
    };
    for (const auto& [input, answer] : cases) {
        SCOPED_TRACE(input.toStdString());
        const RunResult result = run({ QStringLiteral("-c") }, input);
        EXPECT_EQ(result.out, answer + "\n");
    }
}

TEST_F(KelocliTest, ShellHistoryIsLoadedAndKeptToTheLast256Lines)
{
    QStringList old;
    for (int i = 0; i < 300; ++i) {
        old << QStringLiteral("old %1").arg(i);
    }
    QSettings(kelocli.iniFile(), QSettings::IniFormat).setValue("StringListCommandLineHistory/lines", old);
    const RunResult result = run({ QStringLiteral("-c") }, "1\n");
    EXPECT_EQ(result.exitCode, 0);
    const QStringList history
        = QSettings(kelocli.iniFile(), QSettings::IniFormat).value("StringListCommandLineHistory/lines").toStringList();
    ASSERT_EQ(history.size(), 256);
    EXPECT_EQ(history.front(), QStringLiteral("old 45"));
    EXPECT_EQ(history.back(), QStringLiteral("1"));
}

} // namespace
} // namespace kelo::cli
