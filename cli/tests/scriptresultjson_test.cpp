// The JSON form of script results and the version text.
#include "programversiontext.h"
#include "scriptresultjson.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace kelo {
namespace {

ScriptResult makeResult(ScriptResult::Type type, QString runId, QString error, QVariant value)
{
    ScriptResult result;
    result.type = type;
    result.runId = std::move(runId);
    result.error = std::move(error);
    result.returnValue = std::move(value);
    result.documentGraphId = QStringLiteral("0x1234");
    return result;
}

TEST(ScriptResultJson, CompactForms)
{
    struct Case {
        ScriptResult result;
        const char* json;
    };
    const QVariantMap nested { { "z", QVariantList { 1, QVariantMap { { "b", true }, { "a", QVariant() } } } },
        { "m", "t\"x\n" } };
    const std::vector<Case> cases {
        { makeResult(ScriptResult::Type::Success, "0", "", 42),
            R"({"error":"","return":42,"runId":"0","type":"Success"})" },
        { makeResult(ScriptResult::Type::Error, "1", "Error: bad", QVariant()),
            R"({"error":"Error: bad","return":null,"runId":"1","type":"Error"})" },
        { makeResult(ScriptResult::Type::Incomplete, "2", "", QVariant()),
            R"({"error":"","return":null,"runId":"2","type":"Incomplete"})" },
        { makeResult(ScriptResult::Type::ScriptInvalid, "", "no function", QVariant()),
            R"({"error":"no function","return":null,"runId":"","type":"ScriptInvalid"})" },
        { makeResult(ScriptResult::Type::ModuleInvalid, "serverRequest", "x", QVariant()),
            R"({"error":"x","return":null,"runId":"serverRequest","type":"ModuleInvalid"})" },
        { makeResult(ScriptResult::Type::Success, "3", "", nested),
            R"({"error":"","return":{"m":"t\"x\n","z":[1,{"a":null,"b":true}]},"runId":"3","type":"Success"})" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scriptResultToJson(c.result, JsonFormat::compact).toStdString(), c.json);
    }
}

TEST(ScriptResultJson, IndentedFormSpansSixLines)
{
    EXPECT_EQ(
        scriptResultToJson(makeResult(ScriptResult::Type::Success, "0", "", 42), JsonFormat::indented).toStdString(),
        "{\n    \"error\": \"\",\n    \"return\": 42,\n    \"runId\": \"0\",\n    \"type\": \"Success\"\n}\n");
}

TEST(ProgramVersionText, BothForms)
{
    EXPECT_EQ(programVersionText(currentProgramVersion), QStringLiteral("1.16.3"));
    EXPECT_EQ(programVersionString(ProgramVersion { 10, 0, 7 }), QByteArray("10.0.7"));
}

} // namespace
} // namespace kelo
