#pragma once
// Running scripts on an engine in the test's own thread.

#include <kelo/scripting/scriptenginebase.h>
#include <kelo/testing/repeateditems.h>

#include <QObject>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

// `body` run as the body of a function that starts with `prelude`, so that
// the prelude's names are the body's.
inline kelo::ScriptResult runAfterPrelude(
    kelo::backend::ScriptEngineBase& engine, const char* prelude, const QString& body)
{
    return runText(engine, QStringLiteral("t"),
        QStringLiteral("(function () {") + QString::fromLatin1(prelude) + body + QStringLiteral("})()"));
}

// The returned value of a run that must succeed; `body` says which failed.
inline QVariant returned(const kelo::ScriptResult& result, const QString& body)
{
    EXPECT_EQ(result.type, kelo::ScriptResult::Type::Success)
        << result.error.toStdString() << " " << body.toStdString();
    return result.returnValue;
}

// The error text of a run that must fail.
inline std::string failure(const kelo::ScriptResult& result, const QString& body)
{
    EXPECT_EQ(result.type, kelo::ScriptResult::Type::Error) << body.toStdString();
    return result.error.toStdString();
}

// An error text without the engine's location before the thrown message.
inline std::string withoutLocation(const std::string& error)
{
    const std::string mark = ": Error: ";
    const auto at = error.find(mark);
    return at == std::string::npos ? error : error.substr(at + mark.size());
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
