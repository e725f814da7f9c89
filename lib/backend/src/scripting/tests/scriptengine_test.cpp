// Script text runs and module runs of the script engine, with their results
// and errors.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/deadline.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runTestModule;
using kelo::testing::runText;

namespace {

using Type = ScriptResult::Type;

class ScriptEngineTest : public ::testing::Test {
protected:
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
};

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST_F(ScriptEngineTest, ScriptTextYieldsItsValueUnderTheRunId)
{
    const ScriptResult result = runText(engine, "r1", "1 + 1");
    EXPECT_EQ(result.type, Type::Success);
    EXPECT_EQ(result.runId, "r1");
    EXPECT_EQ(result.returnValue, QVariant(2));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.documentGraphId, "0x0");
}

TEST_F(ScriptEngineTest, ScriptTextThatIsAFunctionIsCalledWithTheArguments)
{
    EXPECT_EQ(runText(engine, "1", "(function (x) { return 2 * x; })", { 21 }).returnValue, QVariant(42));

    // A declaration evaluates to undefined; naming the function later calls it.
    const ScriptResult declared = runText(engine, "2", "function three() { return 3; }");
    EXPECT_EQ(declared.type, Type::Success);
    EXPECT_FALSE(declared.returnValue.isValid());
    EXPECT_EQ(runText(engine, "3", "three").returnValue, QVariant(3));
}

TEST_F(ScriptEngineTest, ArgumentsForTextThatIsNoFunctionMakeItInvalidButItStillRuns)
{
    LogCapture log;
    const ScriptResult result = runText(engine, "4", "var evaluatedAnyway = 7; 5", { 1 });
    EXPECT_EQ(result.type, Type::ScriptInvalid);
    EXPECT_EQ(result.error, "Arguments provided but script is not callable");
    EXPECT_FALSE(result.returnValue.isValid());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(runText(engine, "5", "evaluatedAnyway").returnValue, QVariant(7));
}

TEST_F(ScriptEngineTest, ErrorsInScriptTextNameTheRunIdAndTheLine)
{
    LogCapture log;
    struct Case {
        QString runId;
        QString script;
        QString error;
    };
    // The JavaScript engine turns the run id into a file URL and reports no
    // columns.
    const std::vector<Case> cases {
        { "7", "undefinedName", R"(In script "file:7" at line 1:0: ReferenceError: undefinedName is not defined)" },
        { "7", "\n\n  undefinedName",
            R"(In script "file:7" at line 3:0: ReferenceError: undefinedName is not defined)" },
        { "", "undefinedName", "Line 1:0: ReferenceError: undefinedName is not defined" },
        { "8", "throw new RangeError('boom')", R"(In script "file:8" at line 1:0: RangeError: boom)" },
        { "9", "JSON.parse('{')", R"(In script "file:9" at line 1:0: SyntaxError: JSON.parse: Parse error)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const ScriptResult result = runText(engine, c.runId, c.script);
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_EQ(result.runId, c.runId);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.returnValue.isValid());
    }
    // Error results log the error's stack, not its text.
    const auto errors = log.messages(spdlog::level::err);
    ASSERT_EQ(errors.size(), cases.size());
    for (const std::string& line : errors) {
        EXPECT_EQ(line.rfind("[js]: ", 0), 0u) << line;
    }
}

TEST_F(ScriptEngineTest, ASyntaxErrorIsIncompleteOnlyWhereMoreInputCanCompleteTheText)
{
    struct Case {
        const char* script;
        Type type;
        std::string error;
    };
    const auto expected = [](const char* token) {
        return std::string(R"(In script "file:s" at line 1:0: SyntaxError: Expected token `)") + token + "'";
    };
    // What the JavaScript engine of Qt 5.15.8 reports. The text is incomplete
    // where it stops too early: an open brace, call, list, template literal,
    // block comment, a string whose line continues or an operator without its
    // operand. A text whose syntax error stands inside itself is an error at
    // once, whatever would follow.
    const std::string semicolon = expected(";");
    const std::vector<Case> cases {
        { "{", Type::Incomplete, "" },
        { "function f() {", Type::Incomplete, "" },
        { "function f() {\n  return 1;", Type::Incomplete, "" },
        { "foo(", Type::Incomplete, "" },
        { "[1, 2", Type::Incomplete, "" },
        { "x = {a: 1", Type::Incomplete, "" },
        { "1 +", Type::Incomplete, "" },
        { "x.", Type::Incomplete, "" },
        { "for (;;", Type::Incomplete, "" },
        { "`abc", Type::Incomplete, "" },
        { "`abc\ndef", Type::Incomplete, "" },
        { "`a ${b", Type::Incomplete, "" },
        { "if (a) {\n", Type::Incomplete, "" },
        // A string whose line continues (line feed, CR LF, CR, line and
        // paragraph separator), one that ends in the backslash the next line
        // continues, and an open block comment.
        { "var s = \"a\\", Type::Incomplete, "" },
        { "var s = \"a\\\n", Type::Incomplete, "" },
        { "var s = \"a\\\r\n", Type::Incomplete, "" },
        { "var s = \"a\\\r", Type::Incomplete, "" },
        { "var s = \"a\\\u2028", Type::Incomplete, "" },
        { "var s = 'a\\\u2029b", Type::Incomplete, "" },
        { "f(\"a\\\nb\\", Type::Incomplete, "" },
        { "/* x", Type::Incomplete, "" },
        { "/* a */ 1 + /* b\nc", Type::Incomplete, "" },
        { "`a ${b} c", Type::Incomplete, "" },
        { "a b", Type::Error, semicolon },
        { "1 2", Type::Error, semicolon },
        { "}", Type::Error, semicolon },
        { ")", Type::Error, semicolon },
        { "\"abc", Type::Error, semicolon },
        { "let let = 1", Type::Error, expected("identifier") },
        { "@", Type::Error, semicolon },
        { "if (a {", Type::Error, expected(")") },
        { "async function f() {}", Type::Error, expected(",") },
        { "({...a})", Type::Error, R"(In script "file:s" at line 1:0: SyntaxError: Unexpected token `...')" },
        { "f(\n1 2", Type::Error, R"(In script "file:s" at line 2:0: SyntaxError: Expected token `)')" },
        { "1 +* 2", Type::Error, R"(In script "file:s" at line 1:0: SyntaxError: Unexpected token `*')" },
        { "import x from 'y'", Type::Error,
            R"(In script "file:s" at line 1:0: SyntaxError: Unexpected token `import')" },
        { "return 5", Type::Error,
            R"(In script "file:s" at line 1:0: SyntaxError: Return statement not allowed outside of Function declaration.)" },
        // A line ends a string without a continuation, a regular expression
        // and an escape: no later line completes them.
        { "var s = \"a", Type::Error, expected("numeric literal") },
        { "x = /ab", Type::Error,
            R"(In script "file:s" at line 1:0: SyntaxError: Unterminated regular expression literal)" },
        { "var s = \"\\u", Type::Error, expected("numeric literal") },
        { "a \\", Type::Error, semicolon },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LogCapture log;
        const ScriptResult result = runText(engine, "s", c.script);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.error.toStdString(), c.error);
        EXPECT_FALSE(result.returnValue.isValid());
        // Incomplete input is no failure: nothing is logged.
        EXPECT_EQ(log.lines().empty(), c.type == Type::Incomplete);
    }
    // An error thrown by a run is an error, even one that names an expected token.
    EXPECT_EQ(runText(engine, "t", "eval('foo(')").type, Type::Error);
    EXPECT_EQ(runText(engine, "t", "new Error('Expected token `)`')").type, Type::Error);
}

TEST_F(ScriptEngineTest, SyntaxErrorsDoNotRunAnythingOfTheText)
{
    runText(engine, "1", "var sideEffect = 0");
    EXPECT_EQ(runText(engine, "2", "sideEffect = 1; 1 +* 2").type, Type::Error);
    EXPECT_EQ(runText(engine, "3", "sideEffect").returnValue, QVariant(0));
}

TEST_F(ScriptEngineTest, ThrownValuesThatAreNoErrorObjectsAreErrors)
{
    struct Case {
        QString script;
        QVariantList arguments;
        QString error;
    };
    const std::vector<Case> cases {
        { "throw 'x'", {}, "Uncaught exception: x" },
        { "throw 42", {}, "Uncaught exception: 42" },
        { "(function () { throw 'y'; })", {}, "Uncaught exception: y" },
        { "(function (v) { throw v; })", { QVariantMap { { "a", 1 } } }, "Uncaught exception: [object Object]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        LogCapture log;
        const ScriptResult result = runText(engine, "t", c.script, c.arguments);
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.returnValue.isValid());
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + c.error.toStdString() });
    }
    // A value that is merely returned stays a value.
    EXPECT_EQ(runText(engine, "t", "'x'").returnValue, QVariant("x"));
}

TEST_F(ScriptEngineTest, ModuleFunctionsRunFromTheEmbeddedTreeWithRelativeAndAbsoluteImports)
{
    for (const QString& path :
        { QStringLiteral(":/js/kelo_tests/module.js"), QStringLiteral("qrc:/js/kelo_tests/module.js") }) {
        SCOPED_TRACE(path.toStdString());
        const ScriptResult result = engine.runScriptModule("m1", path, "run", { 3 });
        EXPECT_EQ(result.type, Type::Success);
        EXPECT_EQ(result.runId, "m1");
        EXPECT_EQ(result.returnValue, QVariant(106));
        EXPECT_EQ(result.documentGraphId, "0x0");
    }
}

TEST_F(ScriptEngineTest, ModuleStatePersistsAcrossRunsOfOneEngine)
{
    EXPECT_EQ(runTestModule(engine, "increment").returnValue, QVariant(1));
    EXPECT_EQ(runTestModule(engine, "increment").returnValue, QVariant(2));
    // Both spellings of the embedded tree name the same module instance.
    EXPECT_EQ(engine.runScriptModule("", "qrc:/js/kelo_tests/module.js", "increment", {}).returnValue, QVariant(3));

    MainScriptEngine other { false, false, {}, std::nullopt };
    EXPECT_EQ(runTestModule(other, "increment").returnValue, QVariant(1));
}

// After an allocation failed inside a run, the JavaScript engine is built
// anew: later runs succeed, module state starts afresh, the script objects keep
// theirs. The test hook makes the named module function run out of memory once
// it has returned.
TEST(ScriptEngineOutOfMemory, TheJavaScriptEngineIsBuiltAnewAndRunsGoOn)
{
    qputenv("KELO_TEST_FAIL_ALLOCATION_IN", "nothing");
    MainScriptEngine engine { false, false, {}, std::nullopt };
    qunsetenv("KELO_TEST_FAIL_ALLOCATION_IN");
    LogCapture log;
    EXPECT_EQ(runTestModule(engine, "increment").returnValue, QVariant(1));
    EXPECT_EQ(
        runText(engine, "t", "kelo.sharedData.write({ kept: 1 }); var global = 7; global").returnValue, QVariant(7));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ScriptResult failed = runTestModule(engine, "nothing");
        EXPECT_EQ(failed.type, Type::Error);
        EXPECT_EQ(failed.error, "RangeError: Out of memory");
        EXPECT_EQ(runText(engine, "t", "6 * 7").returnValue, QVariant(42));
    }
    const auto errors = log.messages(spdlog::level::err);
    EXPECT_EQ(
        std::count(errors.begin(), errors.end(), "[js]: Out of memory in run run; the JavaScript engine is built anew"),
        2);
    // Module state and script globals went with the old engine.
    EXPECT_EQ(runTestModule(engine, "increment").returnValue, QVariant(1));
    EXPECT_EQ(runText(engine, "t", "typeof global").returnValue, QVariant("undefined"));
    // The script objects are the same ones, with their state, and work.
    EXPECT_EQ(runText(engine, "t", "kelo.sharedData.read().kept").returnValue, QVariant(1));
    EXPECT_EQ(runText(engine, "t", "kelo.util.isDebug()").returnValue, QVariant(false));
    EXPECT_EQ(runText(engine, "t", "kelo.io.fs.exists({})").type, Type::Error);
    EXPECT_EQ(runText(engine, "t", "JSON.stringify([[1]])").returnValue, QVariant("[[1]]"));
    EXPECT_EQ(runText(engine, "t", "Array.isArray(kelo.tables.getDefault('sheetMaterial').content)").returnValue,
        QVariant(true));
}

// An allocation that fails in the engine's own helpers called by script code
// its JIT compiler made (a hot function's concatenation, made flat, of a
// string past the largest a string may hold) found no handler of the
// exception in those frames: the program ended. It ends the run with
// "RangeError: Out of memory", on each way the program enters the engine (a
// text, a function the text returns, a module's first run, a module's
// function), and the next run is answered. The runs are made in a child of
// the test, which exits with 0 where each is answered so: the address
// sanitizer ends a program whose allocation it cannot make unless told to
// let it fail, as the program sees it without the sanitizer.
TEST(ScriptEngineOutOfMemory, AnAllocationFailingBelowCompiledScriptCodeEndsTheRunNotTheProgram)
{
    const auto runs = [] {
        QTemporaryDir dir;
        const QString hot = QStringLiteral("var f = function (a) { return (a + a).length; };"
                                           "for (var i = 0; i < 10; i++) { f('x'); }\n");
        writeFile(dir.filePath("first.js"),
            (hot + "f('x'.repeat(2 ** 29));\nexport function run() { return 1; }\n").toUtf8());
        writeFile(dir.filePath("called.js"),
            "export function run(n) { var g = function (a) { return a + a == 'y'; };"
            "for (var i = 0; i < 10; i++) { g('x'); } return g('x'.repeat(n)); }\n");
        MainScriptEngine engine { false, false, {}, std::nullopt };
        const QVariantList huge { QVariant(1 << 29) };
        const std::vector<std::pair<const char*, std::function<ScriptResult()>>> cases {
            { "text", [&] { return runText(engine, "t", hot + "f('x'.repeat(2 ** 29))"); } },
            { "returned function",
                [&] { return runText(engine, "t", "(function (n) {" + hot + "return f('x'.repeat(n)); })", huge); } },
            { "module's first run", [&] { return engine.runScriptModule("m", dir.filePath("first.js"), "run", {}); } },
            { "module function", [&] { return engine.runScriptModule("m", dir.filePath("called.js"), "run", huge); } },
        };
        int wrong = 0;
        for (const auto& [name, run] : cases) {
            const ScriptResult failed = run();
            const QVariant next = runText(engine, "t", "6 * 7").returnValue;
            if (failed.type != Type::Error || failed.error != QLatin1String("RangeError: Out of memory")
                || next != QVariant(42)) {
                std::cerr << name << ": " << failed.error.toStdString() << "; then " << next.toString().toStdString()
                          << '\n';
                ++wrong;
            }
        }
        std::cerr.flush();
        std::_Exit(wrong == 0 ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizerOptions + ":allocator_may_return_null=1");
    EXPECT_EXIT(runs(), ::testing::ExitedWithCode(0), "");
    qputenv("ASAN_OPTIONS", sanitizerOptions);
}

TEST_F(ScriptEngineTest, ModuleFunctionsRunFromACustomDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("opt/custom.js"),
        "import { twice } from \"./lib/twice.js\";\n"
        "import { hundred } from \"qrc:/js/kelo_tests/absolute.js\";\n"
        "let calls = 0;\n"
        "export function run(x) { calls += 1; return twice(x) + hundred() + calls; }\n");
    writeFile(dir.filePath("opt/lib/twice.js"), "export function twice(x) { return 2 * x; }\n");

    const QString path = dir.filePath("opt/custom.js");
    EXPECT_EQ(engine.runScriptModule("c", path, "run", { 5 }).returnValue, QVariant(111));
    EXPECT_EQ(engine.runScriptModule("c", path, "run", { 5 }).returnValue, QVariant(112));
}

// Loading ahead is what the first run would have done: the module is
// evaluated once, and one that does not load says nothing until its run,
// which loads it again and fails, or runs, as without the preload.
TEST_F(ScriptEngineTest, APreloadedModuleRunsAsIfItsRunHadLoadedIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("counted.js"), "let loads = 0;\nloads += 1;\nexport function run() { return loads; }\n");
    const QString counted = dir.filePath("counted.js");
    const QString late = dir.filePath("late.js");

    LogCapture log;
    EXPECT_TRUE(engine.preloadModule(counted));
    EXPECT_TRUE(engine.preloadModule(counted));
    EXPECT_EQ(engine.runScriptModule("a", counted, "run", {}).returnValue, QVariant(1));

    EXPECT_FALSE(engine.preloadModule(":/js/kelo_tests/syntax_error.js"));
    EXPECT_FALSE(engine.preloadModule(late));
    EXPECT_TRUE(log.messages(spdlog::level::err).empty()) << log.messages(spdlog::level::err).front();

    const ScriptResult broken = engine.runScriptModule("b", ":/js/kelo_tests/syntax_error.js", "run", {});
    EXPECT_EQ(broken.type, Type::ModuleInvalid);
    EXPECT_EQ(
        broken.error, "In script \":/js/kelo_tests/syntax_error.js\" at line 2:0: SyntaxError: Unexpected token `*'");
    EXPECT_EQ(log.messages(spdlog::level::err).size(), 1u);

    writeFile(late, "export function run() { return 7; }\n");
    const ScriptResult appeared = engine.runScriptModule("c", late, "run", {});
    EXPECT_EQ(appeared.type, Type::Success) << appeared.error.toStdString();
    EXPECT_EQ(appeared.returnValue, QVariant(7));
}

TEST_F(ScriptEngineTest, AMissingFunctionOrModuleIsModuleInvalidAndLogged)
{
    struct Case {
        QString path;
        QString function;
        QString error;
        std::string logPrefix;
    };
    const std::vector<Case> cases {
        { ":/js/kelo_tests/module.js", "f", "Function <f> not found in module <:/js/kelo_tests/module.js>.",
            "ScriptEngine: Cannot call function \"f\" in module \":/js/kelo_tests/module.js\": " },
        { ":/js/kelo_tests/module.js", "notAFunction",
            "Function <notAFunction> not found in module <:/js/kelo_tests/module.js>.",
            "ScriptEngine: Cannot call function \"notAFunction\" in module \":/js/kelo_tests/module.js\": " },
        // A module that does not load says why, not that the function is missing.
        { ":/js/kelo_tests/syntax_error.js", "run",
            "In script \":/js/kelo_tests/syntax_error.js\" at line 2:0: SyntaxError: Unexpected token `*'",
            "ScriptEngine: Cannot load module \":/js/kelo_tests/syntax_error.js\": " },
        { ":/js/kelo_tests/no_such_module.js", "run",
            "In script \":/js/kelo_tests/no_such_module.js\": Error: Could not open module "
            "qrc:/js/kelo_tests/no_such_module.js for reading",
            "ScriptEngine: Cannot load module \":/js/kelo_tests/no_such_module.js\": " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.function.toStdString());
        LogCapture log;
        const ScriptResult result = engine.runScriptModule("id", c.path, c.function, {});
        EXPECT_EQ(result.type, Type::ModuleInvalid);
        EXPECT_EQ(result.runId, "id");
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.returnValue.isValid());
        const auto errors = log.messages(spdlog::level::err);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.logPrefix, 0), 0u) << errors[0];
    }
}

TEST_F(ScriptEngineTest, OnRunScriptModuleEmitsTheResult)
{
    std::vector<ScriptResult> results;
    QObject::connect(
        &engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const ScriptResult& r) { results.push_back(r); });
    engine.onRunScriptModule("e", ":/js/kelo_tests/module.js", "run", { 1 });
    engine.onRunScriptModule("f", ":/js/kelo_tests/module.js", "nope", {});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].returnValue, QVariant(102));
    EXPECT_EQ(results[1].type, Type::ModuleInvalid);
}

TEST_F(ScriptEngineTest, ErrorsInModulesNameTheModuleUrl)
{
    LogCapture log;
    struct Case {
        QString function;
        QString error;
    };
    const std::vector<Case> cases {
        { "throwsError", R"(In script "qrc:/js/kelo_tests/module.js" at line 37:0: TypeError: thrown)" },
        { "returnsError", R"(In script "qrc:/js/kelo_tests/module.js" at line 33:0: Error: returned, not thrown)" },
        { "referenceError",
            R"(In script "qrc:/js/kelo_tests/module.js" at line 54:0: ReferenceError: notDefinedAnywhere is not defined)" },
        { "throwsString", "Uncaught exception: x" },
        { "throwsNumber", "Uncaught exception: 42" },
        { "throwsObject", "Uncaught exception: [object Object]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function.toStdString());
        const ScriptResult result = runTestModule(engine, c.function);
        EXPECT_EQ(result.type, Type::Error);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.returnValue.isValid());
    }
}

TEST_F(ScriptEngineTest, ThrowErrorOfTheRootObjectEndsTheRunAndIsLogged)
{
    LogCapture log;
    const ScriptResult result = runTestModule(engine, "keloThrowError");
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_EQ(result.error, R"(In script "qrc:/js/kelo_tests/module.js" at line 58:0: Error: x)");
    const auto errors = log.messages(spdlog::level::err);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "[js]: x");
}

TEST_F(ScriptEngineTest, DeepRecursionIsARangeError)
{
    const ScriptResult result = runTestModule(engine, "recurse", { 1000000 });
    EXPECT_EQ(result.type, Type::Error);
    EXPECT_EQ(result.error,
        R"(In script "qrc:/js/kelo_tests/module.js" at line 0:0: RangeError: Maximum call stack size exceeded.)");
    // The engine is usable afterwards.
    EXPECT_EQ(runTestModule(engine, "recurse", { 10 }).returnValue, QVariant(10));
}

// A run of one engine inside the run of another, in the same thread, as the
// document graph's hooks run on their own engine inside the run of the
// script that changes the graph: the outer run's stop interrupts it with the
// outer run's reason, its native work sees the outer run's deadline, and an
// outer run that goes on leaves it alone. Each interrupted case would run for
// a minute, or order its points to the end, if the stop did not reach it.
TEST(ScriptEngineInsideARun, TheEnclosingRunsStopEndsTheRun)
{
    HookScriptEngine engine { false, false, {}, std::nullopt };
    const QString loop
        = QStringLiteral("var end = Date.now() + 60000;"
                         "while (Date.now() < end) { try { for (var i = 0; i < 1000; ++i) {} } catch (e) {} }"
                         "'ran to its end'");
    // 1500 points: more than are ordered by repeated reinsertion.
    const QString tour = QStringLiteral(
        "var p = [];"
        "for (var i = 0; i < 1500; ++i) { p.push({ entries: [Math.sin(i) * 1000, Math.cos(3 * i) * 700] }); }"
        "kelo.geo.util.tsp(p).length");
    using Clock = nkcore::RunStop::Clock;
    struct Case {
        const char* name;
        QString script;
        // The outer run's stop is requested from another thread while the run runs.
        bool requested;
        std::optional<Clock::duration> deadlineIn;
        // Empty: the run ends as it would outside any run, with `value`.
        QString error;
        QVariant value;
    };
    const QString limit = QStringLiteral("Error: Interrupted: time limit of 1 s exceeded");
    const Case cases[] = {
        { "requested while a loop runs", loop, true, std::nullopt, limit, {} },
        { "requested while a loop runs, with a deadline ahead", loop, true, std::chrono::hours(1), limit, {} },
        { "deadline passed before native work", tour, false, -std::chrono::seconds(1),
            QStringLiteral("The run's time limit was reached"), {} },
        { "neither requested nor due", tour, false, std::chrono::hours(1), {}, QVariant(1500) },
        { "outside of any deadline", QStringLiteral("1 + 1"), false, std::nullopt, {}, QVariant(2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stop = c.deadlineIn ? std::make_shared<nkcore::RunStop>(Clock::now() + *c.deadlineIn)
                                       : std::make_shared<nkcore::RunStop>();
        ScriptResult result;
        {
            const nkcore::ScopedRunStop outer(stop);
            std::thread limiter;
            if (c.requested) {
                limiter = std::thread([&stop, &limit] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    stop->requestStop(limit.toStdString());
                });
            }
            result = runText(engine, QStringLiteral("inner"), c.script);
            if (limiter.joinable()) {
                limiter.join();
            }
        }
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.type, Type::Success) << result.error.toStdString();
            EXPECT_EQ(result.returnValue, c.value);
        } else {
            EXPECT_EQ(result.type, Type::Error) << result.returnValue.toString().toStdString();
            EXPECT_TRUE(result.error.contains(c.error)) << result.error.toStdString();
        }
        // The stop of a run that has ended reaches the engine no more.
        stop->requestStop("too late");
        EXPECT_EQ(runText(engine, QStringLiteral("after"), QStringLiteral("2 + 2")).returnValue, QVariant(4));
    }
}

} // namespace
