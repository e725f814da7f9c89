// Script arguments as scripts pass them: what a script method receives, and
// the one error a script sees when an argument does not convert.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

class ArgumentLoadingEngineTest : public ::testing::Test {
protected:
    // The value of the script's last expression as text, or the message of
    // the error it threw.
    QString run(const QString& expression)
    {
        return runText(
            engine, "a", QStringLiteral("try { String(%1) } catch (e) { 'error: ' + e.message }").arg(expression))
            .returnValue.toString();
    }

    static QString conversionError(const char* type, const char* method)
    {
        return QStringLiteral("error: Error converting script argument of type %1 for function \"%2\"")
            .arg(QString::fromUtf8(type), QString::fromUtf8(method));
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(ArgumentLoadingEngineTest, ValuesConvertToTheDeclaredType)
{
    struct Case {
        const char* expression;
        QString expected;
    };
    const std::vector<Case> cases {
        // Script values travel as QVariant and are read by their type's rules.
        { "kelo.util.info(5)", "undefined" },
        { "kelo.util.info(true)", "undefined" },
        { "kelo.util.info({a: 1})", conversionError("QString", "info") },
        { "kelo.util.info(undefined)", conversionError("QString", "info") },
        { "kelo.util.info([])", conversionError("QString", "info") },
        { "kelo.util.setDebug({})", conversionError("bool", "setDebug") },
        { "kelo.util.setDebug(undefined)", conversionError("bool", "setDebug") },
        { "kelo.io.fs.exists({})", conversionError("QString", "exists") },
        { "kelo.io.sql.connect([])", conversionError("kelo::backend::ConnectionProperties", "connect") },
        { "kelo.io.sql.connect({databaseType: 'MSSQL', name: 'n', hostName: 'h', port: 1, databaseName: 'd',"
          " userName: 'u', password: 'p'})",
            conversionError("kelo::backend::ConnectionProperties", "connect") },
        { "kelo.internal.emitGuiData([])",
            conversionError("std::variant<kelo::api::internal::GuiDataContent<(kelo::api::internal::GuiDataType)0> >",
                "emitGuiData") },
        { "kelo.internal.emitGuiData({type: 'GraphRep', content: {}})",
            conversionError("std::variant<kelo::api::internal::GuiDataContent<(kelo::api::internal::GuiDataType)0> >",
                "emitGuiData") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.expression)), c.expected) << c.expression;
    }
}

TEST_F(ArgumentLoadingEngineTest, OnlyTheFirstConvertedArgumentIsReported)
{
    // Arguments convert from the last to the first: with both wrong, the
    // digits (an int) are reported, not the value (a double).
    EXPECT_EQ(run("kelo.util.toNumberString({}, {})"), conversionError("int", "toNumberString"));
    EXPECT_EQ(run("kelo.util.toNumberString({}, 2)"), conversionError("double", "toNumberString"));
}

TEST_F(ArgumentLoadingEngineTest, ArgumentCountIsTheEnginesAffair)
{
    // Too few arguments fail in the engine before any conversion; extra ones
    // are dropped.
    EXPECT_EQ(run("kelo.io.fs.exists()"), "error: Insufficient arguments");
    EXPECT_EQ(run("kelo.io.fs.exists('/', {}, undefined)"), "true");
}

} // namespace
