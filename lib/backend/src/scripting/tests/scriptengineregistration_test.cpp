// The object tree below kelo in both engines, and registration along dotted
// paths.
#include "scriptengineregistration.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>

#include <gtest/gtest.h>

#include <map>
#include <string>

using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

QVariant sortedKeys(kelo::backend::ScriptEngineBase& engine, const QString& path)
{
    return runText(engine, "k", "Object.keys(" + path + ").sort()").returnValue;
}

TEST(ScriptEngineRegistration, MainEngineTreeHasEveryObjectAtItsPath)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    EXPECT_EQ(sortedKeys(engine, "kelo.io"), QVariant(QVariantList { "fs", "net", "settings", "sql" }));
    EXPECT_EQ(sortedKeys(engine, "kelo.io.net"), QVariant(QVariantList { "http" }));
    EXPECT_EQ(sortedKeys(engine, "kelo.geo"), QVariant(QVariantList { "assembly", "brep", "util" }));
    EXPECT_EQ(sortedKeys(engine, "kelo.cam"), QVariant(QVariantList { "bend", "laser", "nest2", "nest3", "util" }));
    for (const char* path : { "classifier", "documentCreator", "graph", "graphManipulator", "node", "internal",
             "locale", "sharedData", "tables", "ui", "util" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(runText(engine, "t", QStringLiteral("typeof kelo.") + path).returnValue, QVariant("object"));
    }
    // Three objects share the last segment "util".
    EXPECT_EQ(runText(engine, "u", "kelo.util !== kelo.geo.util && kelo.geo.util !== kelo.cam.util").returnValue,
        QVariant(true));
}

TEST(ScriptEngineRegistration, HookModulesSeeOnlyTheHookEnginesObjects)
{
    MainScriptEngine main { false, false, {}, std::nullopt };
    HookScriptEngine hook { false, false, {}, std::nullopt };
    const QVariantMap inMain = main.runScriptModule("", ":/js/kelo_tests/hook.js", "visible", {}).returnValue.toMap();
    const QVariantMap inHook = hook.runScriptModule("", ":/js/kelo_tests/hook.js", "visible", {}).returnValue.toMap();
    const std::map<std::string, bool> hookHas {
        { "ui", false },
        { "graphManipulator", false },
        { "documentCreator", false },
        { "io.fs", false },
        { "io.sql", false },
        { "internal", false },
        { "classifier", false },
        { "locale", false },
        { "cam.nest2", false },
        { "cam.nest3", false },
        { "graph", true },
        { "node", true },
        { "tables", true },
        { "util", true },
        { "sharedData", true },
        { "io.settings", true },
        { "io.net.http", true },
        { "geo.assembly", true },
        { "geo.brep", true },
        { "geo.util", true },
        { "cam.bend", true },
        { "cam.laser", true },
        { "cam.util", true },
    };
    ASSERT_EQ(inHook.size(), static_cast<int>(hookHas.size()));
    for (const auto& [path, present] : hookHas) {
        SCOPED_TRACE(path);
        EXPECT_EQ(inHook.value(QString::fromStdString(path)).toBool(), present);
        EXPECT_TRUE(inMain.value(QString::fromStdString(path)).toBool());
    }
    EXPECT_EQ(sortedKeys(hook, "kelo.io"), QVariant(QVariantList { "net", "settings" }));
    EXPECT_EQ(sortedKeys(hook, "kelo.cam"), QVariant(QVariantList { "bend", "laser", "util" }));
}

TEST(ScriptEngineRegistration, LevelsAreMadeOnceAndALaterObjectReplacesAnEarlierOne)
{
    QJSEngine js;
    QObject first;
    QObject second;
    QObject third;
    first.setObjectName("first");
    second.setObjectName("second");
    third.setObjectName("third");
    QJSValue root = js.newObject();
    kelo::backend::registerScriptObject(root, "a.b.c", js, &first);
    kelo::backend::registerScriptObject(root, "a.d", js, &second);
    js.globalObject().setProperty("root", root);
    EXPECT_EQ(js.evaluate("Object.keys(root.a).sort().join()").toString(), "b,d");
    EXPECT_EQ(js.evaluate("root.a.b.c.objectName + root.a.d.objectName").toString(), "firstsecond");

    kelo::backend::registerScriptObject(root, "a.d", js, &third);
    EXPECT_EQ(js.evaluate("root.a.d.objectName").toString(), "third");
    EXPECT_EQ(js.evaluate("Object.keys(root.a).sort().join()").toString(), "b,d");
}

TEST(ScriptEngineRegistration, PublishedPathsAreOrdinaryWritableProperties)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    EXPECT_EQ(runText(engine, "1", "kelo.io = undefined; kelo.io").type, kelo::ScriptResult::Type::Success);
    EXPECT_EQ(runText(engine, "2", "typeof kelo.io").returnValue, QVariant("undefined"));
}

// Scripts reach the documented methods of the objects and none of the
// signals and slots that wire them into the program.
TEST(ScriptEngineRegistration, ObjectsShowOnlyTheirScriptMethods)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    for (const char* member : { "graphManipulator.undoPossible", "graphManipulator.redoPossible",
             "graphManipulator.documentGraphChanged", "graphManipulator.backgroundThreadChange",
             "graphManipulator.onGraphEditorFactoryChanged", "graphManipulator.throwErrorSignal", "internal.guiData",
             "sharedData.writeSignal", "tables.setDatabaseTables", "tables.internalTablesChanged",
             "tables.externalTablesChanged", "ui.userInputRequest", "throwErrorSignal", "quitSignal",
             "tables.deleteLater", "util.destroyed", "graph.objectNameChanged" }) {
        SCOPED_TRACE(member);
        EXPECT_EQ(runText(engine, "h", QStringLiteral("typeof kelo.") + member).returnValue, QVariant("undefined"));
    }
    const kelo::ScriptResult refused = runText(engine, "w", "kelo.sharedData.writeSignal({ a: 1 })");
    EXPECT_EQ(refused.type, kelo::ScriptResult::Type::Error);
    EXPECT_NE(refused.error.indexOf("TypeError"), -1) << refused.error.toStdString();

    // The methods still act on their objects, wherever they are called from.
    EXPECT_EQ(runText(engine, "m",
                  "var write = kelo.sharedData.write; write({ a: 1 }); typeof kelo.throwError + typeof kelo.tables.get "
                  "+ typeof kelo.internal.emitGuiData + typeof kelo.graphManipulator.undo + typeof kelo.ui.show")
                  .returnValue,
        QVariant("functionfunctionfunctionfunctionfunction"));
    EXPECT_EQ(runText(engine, "r", "JSON.stringify(kelo.sharedData.read())").returnValue, QVariant(R"({"a":1})"));
}

} // namespace
