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

// Qt's JSON writer doubles the buffer of a string it escapes in an int and
// writes past it once that passes INT_MAX, and keeps the whole text in one
// QByteArray: a result whose text would pass what it holds (a million
// strings of control characters, each written as \u0001, of one text the
// result shares) is answered as an error of its run, in either form, and
// the program goes on; what the writer holds is written as before.
// `count` times one text of 400 control characters.
QVariantList controlTexts(int count)
{
    const QString text(400, QChar(1));
    QVariantList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        texts.append(text);
    }
    return texts;
}

TEST(ScriptResultJson, AResultTooLargeForTheWriterIsAnErrorOfItsRun)
{
    const QVariantList large = controlTexts(1000000);
    for (const JsonFormat format : { JsonFormat::compact, JsonFormat::indented }) {
        const QByteArray json = scriptResultToJson(makeResult(ScriptResult::Type::Success, "7", "", large), format);
        EXPECT_EQ(QString::fromUtf8(json).simplified().remove(QLatin1Char(' ')),
            R"({"error":"RangeError:Theresult'sJSONtextwouldbelargerthan1073741824bytes","return":null,"runId":"7",)"
            R"("type":"Error"})");
    }
    const QByteArray held
        = scriptResultToJson(makeResult(ScriptResult::Type::Success, "8", "", controlTexts(1000)), JsonFormat::compact);
    EXPECT_TRUE(held.endsWith(R"(],"runId":"8","type":"Success"})")) << held.right(100).toStdString();
    EXPECT_GT(held.size(), 1000 * 400 * 6);
}

TEST(ProgramVersionText, BothForms)
{
    EXPECT_EQ(programVersionText(currentProgramVersion), QStringLiteral("1.16.3"));
    EXPECT_EQ(programVersionString(ProgramVersion { 10, 0, 7 }), QByteArray("10.0.7"));
}

} // namespace
} // namespace kelo
