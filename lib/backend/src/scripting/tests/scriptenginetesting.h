#pragma once
// Running scripts on an engine in the test's own thread.

#include <kelo/scripting/scriptenginebase.h>

#include <QObject>

#include <gtest/gtest.h>

#include <ostream>

namespace kelo::testing {

// Script text, the way the interactive shell runs it.
inline kelo::ScriptResult runText(kelo::backend::ScriptEngineBase& engine, const QString& runId, const QString& script,
    const QVariantList& arguments = {})
{
    kelo::ScriptResult result;
    int results = 0;
    const auto connection
        = QObject::connect(&engine, &kelo::backend::ScriptEngineBase::scriptResult, [&](const kelo::ScriptResult& r) {
              result = r;
              ++results;
          });
    engine.onRunScript(runId, script, arguments);
    QObject::disconnect(connection);
    EXPECT_EQ(results, 1) << "every run yields exactly one result";
    return result;
}

// A function of the test module tree.
inline kelo::ScriptResult runTestModule(
    kelo::backend::ScriptEngineBase& engine, const QString& functionName, const QVariantList& arguments = {})
{
    return engine.runScriptModule(
        QStringLiteral("run"), QStringLiteral(":/js/kelo_tests/module.js"), functionName, arguments);
}

} // namespace kelo::testing

// Readable failures for texts and results.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kelo {
inline void PrintTo(const ScriptResult& result, std::ostream* os)
{
    *os << "{type " << static_cast<int>(result.type) << ", runId \"" << result.runId.toStdString() << "\", error \""
        << result.error.toStdString() << "\", return " << result.returnValue.toString().toStdString() << " ("
        << (result.returnValue.typeName() != nullptr ? result.returnValue.typeName() : "invalid") << ")}";
}
} // namespace kelo
