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

    // The script type the method documents, then which argument (and field)
    // held what.
    static QString conversionError(const char* type, const char* where, const char* method)
    {
        return QStringLiteral("error: Error converting script argument of type %1 (%2) for function \"%3\"")
            .arg(QString::fromUtf8(type), QString::fromUtf8(where), QString::fromUtf8(method));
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
        { "kelo.util.info({a: 1})", conversionError("string", "argument 1 \"message\" is an object", "info") },
        { "kelo.util.info(undefined)", conversionError("string", "argument 1 \"message\" is undefined", "info") },
        { "kelo.util.info([])", conversionError("string", "argument 1 \"message\" is an array", "info") },
        { "kelo.util.setDebug({})", conversionError("boolean", "argument 1 \"debugOn\" is an object", "setDebug") },
        { "kelo.util.setDebug(undefined)",
            conversionError("boolean", "argument 1 \"debugOn\" is undefined", "setDebug") },
        { "kelo.io.fs.exists({})", conversionError("string", "argument 1 \"path\" is an object", "exists") },
        { "kelo.io.sql.connect([])",
            conversionError("ConnectionProperties", "argument 1 \"properties\" is an array", "connect") },
        { "kelo.io.sql.connect({databaseType: 'MSSQL', name: 'n', hostName: 'h', port: 1, databaseName: 'd',"
          " userName: 'u', password: 'p'})",
            conversionError("ConnectionProperties",
                "argument 1 \"properties\", field \"databaseType\" is \"MSSQL\", which is not one of its names: "
                "\"mssql\"",
                "connect") },
        { "kelo.internal.emitGuiData([])", conversionError("PrivateGuiData", "argument 1 \"guiData\"", "emitGuiData") },
        { "kelo.internal.emitGuiData({type: 'GraphRep', content: {}})",
            conversionError("PrivateGuiData", "argument 1 \"guiData\"", "emitGuiData") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.expression)), c.expected) << c.expression;
    }
}

TEST_F(ArgumentLoadingEngineTest, OnlyTheFirstConvertedArgumentIsReported)
{
    // Arguments convert from the last to the first: with both wrong, the
    // digits (the second) are reported, not the value (the first).
    EXPECT_EQ(run("kelo.util.toNumberString({}, {})"),
        conversionError("number", "argument 2 \"digits\" is an object", "toNumberString"));
    EXPECT_EQ(run("kelo.util.toNumberString({}, 2)"),
        conversionError("number", "argument 1 \"value\" is an object", "toNumberString"));
}

TEST_F(ArgumentLoadingEngineTest, TooFewArgumentsFailBeforeAnyConversion)
{
    // Too few arguments fail, naming the method, before any conversion; extra
    // ones are dropped.
    EXPECT_EQ(run("kelo.io.fs.exists()"),
        "error: Insufficient arguments for function \"kelo.io.fs.exists\": 1 expected (path), 0 given");
    EXPECT_EQ(run("kelo.io.fs.exists('/', {}, undefined)"), "true");
}

} // namespace
