// io.settings: texts kept under "scriptenv/" in the program's settings, run
// through real engines on a settings folder of the test's own.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>

#include <QSettings>

#include <gtest/gtest.h>

#include <utility>

namespace {

using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// Scripts run in one engine per test, so a later call sees what an earlier one wrote. run() hands
// back the value of the script's last expression.
class JsSettingsTest : public ::testing::Test {
protected:
    QVariant run(const QString& script) { return runText(engine, "t", script).returnValue; }
    // The try statement's last value becomes the result, so a call that throws yields its message
    // and one that returns yields 'no error'. Both outcomes can be compared as texts.
    QString caught(const QString& call)
    {
        return run(QStringLiteral("try { %1; 'no error' } catch (e) { e.message }").arg(call)).toString();
    }

    // Declared before the engine, so it is set up first and torn down last: the engine lives
    // wholly within it.
    kelo::testing::IsolatedEnvironment environment;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsSettingsTest, KeysAreCaseBlindAndValuesAreTexts)
{
    EXPECT_EQ(run("typeof kelo.io.settings.read('table_io_export_dir_path')"), QVariant("undefined"));
    run("kelo.io.settings.write('table_io_export_dir_path', '\"/home/u/export\"')");
    EXPECT_EQ(run("kelo.io.settings.read('TABLE_IO_Export_Dir_Path')"), QVariant("\"/home/u/export\""));
    run("kelo.io.settings.write('Count', 5)");
    // typeof tells the text apart from a number: a value kept as a number would give "number 5".
    EXPECT_EQ(
        run("typeof kelo.io.settings.read('count') + ' ' + kelo.io.settings.read('count')"), QVariant("string 5"));
    run("kelo.io.settings.write('dialogs/Last', 'x')");

    // The store itself: one lower-case key below scriptenv, a slash opens a group.
    QSettings settings;
    EXPECT_EQ(settings.value("scriptenv/table_io_export_dir_path"), QVariant("\"/home/u/export\""));
    EXPECT_EQ(settings.value("scriptenv/dialogs/last"), QVariant("x"));
    // The key written as 'Count' is held as "count", so the script's own spelling finds nothing
    // here.
    EXPECT_FALSE(settings.contains("scriptenv/Count"));
    // Another writer's number reads back as its text.
    settings.setValue("scriptenv/width", 12.5);
    settings.sync();
    EXPECT_EQ(run("kelo.io.settings.read('width')"), QVariant("12.5"));
}

TEST_F(JsSettingsTest, ValuesWithoutATextFormAreRefusedAndStoreNothing)
{
    // A marker: had a refused write below replaced or removed the value, the last read would not
    // give 'kept'.
    run("kelo.io.settings.write('k', 'kept')");
    const std::pair<const char*, const char*> values[]
        = { { "{}", "an object" }, { "undefined", "undefined" }, { "[1, 2]", "an array" } };
    for (const auto& [value, kind] : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(caught(QStringLiteral("kelo.io.settings.write('k', %1)").arg(value)),
            QStringLiteral(R"(Error converting script argument of type string (argument 2 "value" is %1) for )"
                           R"(function "write")")
                .arg(QLatin1String(kind)));
    }
    EXPECT_EQ(caught("kelo.io.settings.read({})"),
        R"(Error converting script argument of type string (argument 1 "key" is an object) for function "read")");
    EXPECT_EQ(run("kelo.io.settings.read('k')"), QVariant("kept"));
}

// What is written reads back as written at once, in the engine that wrote it,
// the empty text included, and the store holds it as that text.
TEST_F(JsSettingsTest, AWrittenValueReadsBackAsWrittenInTheSameRun)
{
    // The second text is the type, a space and the value, so '' gives "string " with one trailing
    // space and ' ' gives two.
    const std::pair<const char*, const char*> values[]
        = { { "''", "string " }, { "0", "string 0" }, { "false", "string false" }, { "' '", "string  " } };
    for (const auto& [value, read] : values) {
        SCOPED_TRACE(value);
        // If a falsy value such as 0 or '' were skipped on writing, the read below would give
        // 'before'.
        run(QStringLiteral("kelo.io.settings.write('k', 'before')"));
        run(QStringLiteral("kelo.io.settings.write('k', %1)").arg(QLatin1String(value)));
        EXPECT_EQ(run("var v = kelo.io.settings.read('k'); typeof v + ' ' + v"), QVariant(read));
    }
    run("kelo.io.settings.write('empty', '')");
    EXPECT_EQ(run("kelo.io.settings.read('empty') === ''"), QVariant(true));
    HookScriptEngine hook { false, false, {}, std::nullopt };
    EXPECT_EQ(runText(hook, "h", "kelo.io.settings.read('EMPTY') === ''").returnValue, QVariant(true));
    QSettings settings;
    settings.sync();
    // A missing key also converts to an empty text, so only contains() proves that the empty value
    // was stored.
    EXPECT_TRUE(settings.contains("scriptenv/empty"));
    EXPECT_EQ(settings.value("scriptenv/empty").toString(), QString(""));
}

TEST_F(JsSettingsTest, EnginesShareTheStore)
{
    // Built before the write, so the hook engine cannot have picked the value up at construction:
    // it reads the store when asked.
    HookScriptEngine hook { false, false, {}, std::nullopt };
    run("kelo.io.settings.write('shared', 'from main')");
    EXPECT_EQ(runText(hook, "h", "kelo.io.settings.read('SHARED')").returnValue, QVariant("from main"));
}

} // namespace
