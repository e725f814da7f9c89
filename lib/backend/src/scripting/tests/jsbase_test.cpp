// The method wrapper of every script object, run through a real engine with a
// probe object whose work fails in each way a work can fail.
#include "fromqvariant.h"
#include "scriptengineconstruction.h"
#include "scriptenginetesting.h"

#include <kelo/base/cam/camexception.h>
#include <kelo/scripting/jsbase.h>
#include <kelo/testing/logcapture.h>
#include <nkcore/nkexception.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kelo::backend {

// Hands a real engine a script object whose methods pass a lambda to invoke: one converts its
// argument and gives it back, the others throw a kelo exception, a standard exception and a plain
// int. The test calls them from script text and compares the message the script catches with the
// one in the error log. It then lets one failure go uncaught and reads the call counts last,
// because they add up over the runs of the one engine.
class JsProbe : public JsBase<JsProbe> {
    Q_OBJECT

public:
    // Scripts reach the object under this path after `kelo.`, and the same text starts the error
    // messages and the keys of the call profile, so a change here must be carried into the
    // expected strings below.
    static constexpr std::string_view scriptPath = "test.probe";

    JsProbe(ApiReferencer* const* referencer, FunctionCallProfile* profile, QObject* parent)
        : JsBase(referencer, profile, parent)
    {
    }

    Q_INVOKABLE QVariant echo(const QVariant& value)
    {
        // The conversion sits inside the lambda, so an argument that is no string fails as part of
        // the work; the `echo({})` case depends on that.
        return invoke("echo", [&] { return QVariant(detail::fromQVariant<QString>(value)); });
    }
    Q_INVOKABLE QVariant failSystem()
    {
        return invoke("failSystem", []() -> QVariant { throw kelo::cam::Exception("Unable to find key"); });
    }
    Q_INVOKABLE QVariant failStandard()
    {
        return invoke("failStandard", []() -> QVariant { throw std::out_of_range("vector index 7"); });
    }
    Q_INVOKABLE QVariant failOther()
    {
        // An int carries no message, which is why the expected text falls back to "Unknown
        // exception".
        return invoke("failOther", []() -> QVariant { throw 42; });
    }

signals:
    void throwErrorSignal(const QString& message);
};

template class ScriptEngine<JsProbe>;

} // namespace kelo::backend

namespace {

using kelo::backend::JsProbe;
using kelo::testing::LogCapture;
using kelo::testing::runText;
using ProbeEngine = kelo::backend::ScriptEngine<JsProbe>;

TEST(JsBaseTest, EveryFailureOfTheWorkEndsTheCallAsAScriptError)
{
    ProbeEngine engine { false, true, {}, std::nullopt };
    struct Case {
        const char* call;
        std::string message;
    };
    // Thrown errors are expected with path and method in front; a failed conversion keeps its own
    // text and names just the function.
    const std::vector<Case> cases {
        { "failSystem()", "test.probe.failSystem(): Unable to find key" },
        { "failStandard()", "test.probe.failStandard(): vector index 7" },
        { "failOther()", "test.probe.failOther(): Unknown exception" },
        { "echo({})",
            R"(Error converting script argument of type string (argument 1 is an object) for function "echo")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A new capture for each case keeps earlier errors out, as the comparison below demands
        // exactly one entry.
        LogCapture log;
        // The script catches the error and goes on: the engine survived the call.
        const auto result = runText(engine, "r",
            QStringLiteral("var m; try { kelo.test.probe.%1; m = 'returned' } catch (e) { m = e.message } "
                           "m + '|' + kelo.test.probe.echo('alive')")
                .arg(c.call));
        EXPECT_EQ(result.returnValue, QVariant(QString::fromStdString(c.message + "|alive")));
        EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string> { "[js]: " + c.message });
    }
    // Uncaught, the error ends the run as a failed run with the same message.
    const auto uncaught = runText(engine, "u", "kelo.test.probe.failSystem(); 1");
    EXPECT_EQ(uncaught.type, kelo::ScriptResult::Type::Error);
    EXPECT_TRUE(uncaught.error.contains("test.probe.failSystem(): Unable to find key")) << uncaught.error.toStdString();
    // Failed calls are timed and counted like the others.
    const auto& profile = engine.functionCallProfile();
    struct Count {
        const char* key;
        int calls;
    };
    // failSystem counts 2: once caught in the loop and once in the uncaught run.
    for (const auto& [key, calls] : { Count { "test.probe.failSystem", 2 }, Count { "test.probe.failStandard", 1 },
             Count { "test.probe.failOther", 1 } }) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(profile.contains(key));
        EXPECT_EQ(profile.at(key).count, calls);
    }
}

} // namespace

#include "jsbase_test.moc"
