// Every script module of the embedded tree loads in the JavaScript engine the
// program runs. Node accepts syntax that this engine rejects (async functions,
// optional chaining, object spread, ...), so only this engine can tell.
#include <kelo/js/resourcetrees.h>

#include <QDirIterator>
#include <QJSEngine>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The modules of lib, src, opt and usr; the test trees of this binary are not
// part of the program.
QStringList scriptModulePaths()
{
    kelo::initResourceTrees();
    QStringList paths;
    QDirIterator it(QStringLiteral(":/js"), { QStringLiteral("*.js") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool inModuleFolder = path.startsWith(":/js/lib/") || path.startsWith(":/js/src/")
            || path.startsWith(":/js/opt/") || path.startsWith(":/js/usr/");
        if (inModuleFolder && !path.contains("/kelo_tests/")) {
            paths.append(path);
        }
    }
    paths.sort();
    return paths;
}

TEST(ScriptModuleLoad, TheTreeHoldsTheCompiledAndTheGeneratedModules)
{
    const QStringList paths = scriptModulePaths();
    for (const char* path : { ":/js/lib/generated/enum.js", ":/js/lib/generated/typeguard.js", ":/js/lib/constants.js",
             ":/js/lib/script_args.js", ":/js/lib/axioms.js" }) {
        EXPECT_TRUE(paths.contains(path)) << path;
    }
}

// The engine carries no root object here: a module that reads kelo while it
// loads fails. Hook engines lack several of kelo's objects, and any module may
// end up imported by a hook, so no module may depend on kelo before a call.
TEST(ScriptModuleLoad, EveryModuleLoadsWithoutTouchingTheRootObject)
{
    QJSEngine engine;
    engine.installExtensions(QJSEngine::ConsoleExtension);
    for (const QString& path : scriptModulePaths()) {
        SCOPED_TRACE(path.toStdString());
        const QJSValue module = engine.importModule(path);
        EXPECT_FALSE(module.isError()) << module.toString().toStdString() << " (line "
                                       << module.property("lineNumber").toInt() << ")";
    }
}

} // namespace
