// The object tree below kelo in both engines, and registration along dotted
// paths.
#include "jsassembly.h"
#include "jsbend.h"
#include "jsbrep.h"
#include "jscamlaser.h"
#include "jscamutil.h"
#include "jsclassifier.h"
#include "jsdocumentcreator.h"
#include "jsdocumentgraph.h"
#include "jsdocumentgraphmanipulator.h"
#include "jsfilesystem.h"
#include "jsgeometryutil.h"
#include "jsgraphnode.h"
#include "jshttp.h"
#include "jsinternal.h"
#include "jskeloenvironment.h"
#include "jslocale.h"
#include "jsnest2.h"
#include "jsnest3.h"
#include "jssettings.h"
#include "jsshareddata.h"
#include "jssql.h"
#include "jsui.h"
#include "scriptengineregistration.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/jstables.h>
#include <kelo/scripting/jsutil.h>
#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QMetaMethod>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using kelo::backend::HookScriptEngine;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// A script object class and its place below kelo (empty for kelo itself).
struct ScriptObjectClass {
    QString path;
    const QMetaObject* meta;
};

// The engine pointer serves only to deduce ObjectsT and is not read. The list therefore follows
// the engine's own type: an object added to an engine is covered by the argument test without a
// change here.
template <class... ObjectsT>
std::vector<ScriptObjectClass> scriptObjectClasses(const kelo::backend::ScriptEngine<ObjectsT...>*)
{
    // The kelo object is not among ObjectsT, so it is put in front by hand with an empty path. The
    // paths are string views, which need not end in a zero byte, hence the explicit length.
    return { { QString(), &kelo::backend::JsKeloEnvironment::staticMetaObject },
        { QString::fromLatin1(ObjectsT::scriptPath.data(), static_cast<int>(ObjectsT::scriptPath.size())),
            &ObjectsT::staticMetaObject }... };
}

// A script method by its name: the fewest arguments any of its overloads
// takes, the parameter names of that overload, and the most any takes.
struct MethodArity {
    QString name;
    int fewest = 0;
    int most = 0;
    // Belongs to the overload counted in fewest, so it has exactly that many names and must change
    // together with it.
    QStringList parameters;
};

// Folds the meta-object's entries into one record per name. Qt lists a method with default
// arguments once for each number of arguments it can be called with, so f(a, b = 1) appears with
// two parameters and with one, and ends up as fewest 1, most 2, parameters { a }.
std::vector<MethodArity> scriptMethods(const QMetaObject& meta)
{
    std::vector<MethodArity> methods;
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and slots have method types of their own, so this leaves the public invokables.
        // The loop starts at index 0 and thus includes inherited methods, but QObject's own
        // signals and slots drop out here as well.
        if (method.methodType() != QMetaMethod::Method || method.access() != QMetaMethod::Public) {
            continue;
        }
        const QString name = QString::fromLatin1(method.name());
        QStringList parameters;
        for (const QByteArray& parameter : method.parameterNames()) {
            parameters.append(QString::fromLatin1(parameter));
        }
        const auto known
            = std::find_if(methods.begin(), methods.end(), [&](const MethodArity& m) { return m.name == name; });
        if (known == methods.end()) {
            methods.push_back({ name, method.parameterCount(), method.parameterCount(), parameters });
        } else {
            // Names and count are replaced together, and only by a strictly shorter overload;
            // among equally short ones the first one met keeps its names.
            if (method.parameterCount() < known->fewest) {
                known->fewest = method.parameterCount();
                known->parameters = parameters;
            }
            known->most = std::max(known->most, method.parameterCount());
        }
    }
    return methods;
}

QVariant sortedKeys(kelo::backend::ScriptEngineBase& engine, const QString& path)
{
    // The path is pasted into the script as an expression, so it must name an existing object.
    // Sorting makes the result independent of the order in which the objects were registered.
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
    // The rows marked false are as important as the others: each of them must be missing in the
    // hook engine and still be present in the main engine.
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
    // Equal sizes reveal a path that the module reports but this table lacks. The opposite slip, a
    // misspelt row marked false, would pass the hook check because an absent key reads as false;
    // the main engine check catches it, as it demands true for every row.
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
    // Level a exists by now and must be reused: a fresh object in its place would lose b, and the
    // keys below would be just d.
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
    // A separate run still sees the assignment made by the one before, so text runs on one engine
    // work on the same kelo object.
    EXPECT_EQ(runText(engine, "2", "typeof kelo.io").returnValue, QVariant("undefined"));
}

// Scripts reach the documented methods of the objects and none of the
// signals and slots that wire them into the program.
TEST(ScriptEngineRegistration, ObjectsShowOnlyTheirScriptMethods)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    // Reading a missing property gives undefined without an error, so typeof can probe each name.
    // The list mixes the objects' own signals and slots, those of kelo itself and members
    // inherited from QObject, such as deleteLater and destroyed.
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

// Every method of every script object, called with one argument too few,
// plainly and through call, apply and Reflect.apply, fails naming the method
// and what it takes before it runs; a method called from a script's line is
// reported at that line, as the engine's own errors are.
TEST(ScriptEngineRegistration, TooFewArgumentsNameTheMethodAndWhatItTakes)
{
    MainScriptEngine main { false, false, {}, std::nullopt };
    HookScriptEngine hook { false, false, {}, std::nullopt };
    const auto check = [](kelo::backend::ScriptEngineBase& engine, const std::vector<ScriptObjectClass>& classes) {
        for (const ScriptObjectClass& c : classes) {
            const QString object = c.path.isEmpty() ? QStringLiteral("kelo") : QStringLiteral("kelo.") + c.path;
            QStringList roads;
            QStringList expected;
            for (const MethodArity& m : scriptMethods(*c.meta)) {
                // A method that can be called without arguments cannot be given too few.
                if (m.fewest == 0) {
                    continue;
                }
                const QString f = object + QLatin1Char('.') + m.name;
                QStringList given;
                // Supplies one argument fewer than the minimum: for fewest 3 the list is
                // "undefined, 1". An explicit undefined has to count as given, so the expected
                // message depends on the number of arguments and not on their values.
                for (int i = 0; i + 1 < m.fewest; ++i) {
                    given.append(i % 2 == 0 ? QStringLiteral("undefined") : QStringLiteral("1"));
                }
                const QString a = given.join(QStringLiteral(", "));
                // In call the arguments follow the this value, so a comma is needed in front of
                // them, but only when there are some.
                const QString tail = given.isEmpty() ? QString() : QStringLiteral(", ") + a;
                roads << f + QLatin1Char('(') + a + QLatin1Char(')')
                      << f + QStringLiteral(".call(") + object + tail + QLatin1Char(')')
                      << f + QStringLiteral(".apply(null, [") + a + QStringLiteral("])")
                      << QStringLiteral("Reflect.apply(") + f + QStringLiteral(", undefined, [") + a
                        + QStringLiteral("])");
                // For a method f of kelo.x with fewest 2, most 3 and parameters a, b this reads:
                // Insufficient arguments for function "kelo.x.f": at least 2 expected (a, b), 1
                // given. Without longer overloads the words "at least" are left out.
                const QString message = QStringLiteral("Insufficient arguments for function \"") + f
                    + QStringLiteral("\": ") + (m.most > m.fewest ? QStringLiteral("at least ") : QString())
                    + QString::number(m.fewest) + QStringLiteral(" expected (")
                    + m.parameters.join(QStringLiteral(", ")) + QStringLiteral("), ") + QString::number(m.fewest - 1)
                    + QStringLiteral(" given");
                // One copy for each of the four roads just added, which keeps both lists in step
                // by index.
                expected << message << message << message << message;
            }
            SCOPED_TRACE(object.toStdString());
            QString script = QStringLiteral("[");
            for (const QString& road : roads) {
                // Each call gets its own function so that one failure does not end the script
                // before the others are tried. The comma after the last element adds no entry to a
                // JavaScript array.
                script += QStringLiteral("function () { ") + road + QStringLiteral("; },\n");
            }
            // A call that gets past the argument check without an error answers 'ran', which
            // matches no expected message.
            script
                += QStringLiteral("].map(function (f) { try { f(); return 'ran'; } catch (e) { return e.message; } })");
            const QStringList answers = runText(engine, "a", script).returnValue.toStringList();
            // Must stop here on a mismatch, since the loop below indexes answers by the size of
            // roads. The assertion leaves just this lambda, which has to return void for it.
            ASSERT_EQ(answers.size(), roads.size());
            for (int i = 0; i < roads.size(); ++i) {
                EXPECT_EQ(answers[i].toStdString(), expected[i].toStdString()) << roads[i].toStdString();
            }
        }
    };
    check(main, scriptObjectClasses(&main));
    check(hook, scriptObjectClasses(&hook));

    // The error stands where the call is, as an error thrown on that line does.
    const auto located = [&](const QString& line) {
        const kelo::ScriptResult result = runText(main, "l", QStringLiteral("var a = 1;\nvar b = 2;\n") + line);
        EXPECT_EQ(result.type, kelo::ScriptResult::Type::Error);
        // Keeps just the part ahead of the error's name and text, so that errors with different
        // messages can be compared by position alone.
        return result.error.left(result.error.indexOf(QStringLiteral(": Error"))).toStdString();
    };
    const std::string thrown = located("throw new Error('x');");
    // Makes sure that the reference really holds the line number; otherwise the comparisons below
    // could agree on a text that carries no position.
    EXPECT_NE(thrown.find('3'), std::string::npos) << thrown;
    // On every road a call can take, the guards' own frames between.
    for (const char* road :
        { "kelo.graphManipulator.add();", "kelo.io.fs.exists.apply(null, []);", "kelo.io.fs.exists.call(null);",
            "Reflect.apply(kelo.io.fs.exists, null, []);", "Reflect.construct(kelo.io.fs.exists, []);",
            "new kelo.io.fs.exists();", "kelo.io.fs.exists.bind(null)();", "kelo.io.fs.exists.bind(null).bind(null)();",
            "new (kelo.io.fs.exists.bind(null))();", "Reflect.apply(kelo.io.fs.exists.bind(null), null, []);",
            "Reflect.construct(kelo.io.fs.exists.bind(null), []);", "kelo.io.fs.exists.bind(null).apply(null, []);",
            "var p = new Proxy(kelo.io.fs.exists, {}); p();" }) {
        // Compares with the position of a plain throw, so wrapping by bind, Reflect, new or a
        // Proxy must not shift the reported place to a frame between the script and the method.
        EXPECT_EQ(located(QString::fromLatin1(road)), thrown) << road;
    }
    // So do the errors the methods raise themselves.
    EXPECT_EQ(located("kelo.util.info({});"), thrown);
    // Here the argument count is right and the error comes from the method itself, which has to be
    // reported at the calling line too.
    EXPECT_EQ(located("kelo.throwError('x');"), thrown);
}

} // namespace
