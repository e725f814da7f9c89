// Regular expressions of lookahead assertions side by side or ahead of other
// items, of groups of many alternatives, and of capturing groups that repeat
// nested in one another, in the program's engine against
// the engine without the guards in a child process: those the engine's
// compiler holds (a few megabytes, a fraction of a second) give the engine's
// value, made at run time or written in a source; those past it, which the
// engine takes gigabytes or seconds to compile (or to match) as their counts grow, are
// refused, where the engine without the guards still runs these (cheap)
// ones.
#include "bareengineprocess.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

TEST(RegExpCompileDifferentialTest, PatternsTheCompilerHoldsRunAsInTheEngineAndThosePastItAreRefused)
{
    struct Case {
        // An expression of the pattern's text, and a text it is matched on.
        std::string pattern;
        std::string subject;
        bool past;
    };
    const std::vector<Case> cases {
        { "'(?=a)'.repeat(1000)", "'a'", false },
        { "'(?=a)'.repeat(1001)", "'a'", true },
        { "'(?!b)'.repeat(1500)", "'a'", true },
        { "'(?=a)\\\\b'.repeat(800)", "'a'", false },
        { "'(?=a)'.repeat(10) + '.'.repeat(99000)", "'a'.repeat(99000)", false },
        { "'(?=a)'.repeat(100) + '.'.repeat(10000)", "'a'.repeat(10000)", true },
        { "'^(?=.*\\\\d)(?=.*[a-z])(?!.*\\\\s).{8,}$'", "'abcdefg1'", false },
        { "'(?:' + 'a|'.repeat(9999) + 'b)'", "'b'", false },
        { "'(?:' + 'a|'.repeat(10000) + 'b)'", "'b'", true },
        { "('(?:' + 'a|'.repeat(999) + 'b)').repeat(100)", "'b'.repeat(100)", false },
        { "('(?:' + 'a|'.repeat(999) + 'b)').repeat(101)", "'b'.repeat(101)", true },
        { "'(?:a|b)'.repeat(20000)", "'ab'.repeat(10000)", false },
        { "'('.repeat(64) + 'a' + '){1,2}'.repeat(64)", "'a'", false },
        { "'('.repeat(65) + 'a' + '){1,2}'.repeat(65)", "'a'", true },
        { "'('.repeat(64) + 'a' + ')*'.repeat(64)", "'aa'", false },
        { "'('.repeat(65) + 'a' + '){1,}'.repeat(65)", "'a'", true },
        { "'('.repeat(99) + 'a' + '){1}'.repeat(99)", "'a'", false },
        { "'('.repeat(99) + 'a' + '){0,1}'.repeat(99)", "'a'", false },
        { "'(?:'.repeat(99) + 'a' + '){1,2}'.repeat(99)", "'a'", false },
    };
    const std::vector<std::string> uses { "new RegExp(p).test(s)", "eval('/' + p + '/').test(s)" };
    MainScriptEngine engine(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        for (const std::string& use : uses) {
            const std::string text = "(function () { try { var p = " + c.pattern + ", s = " + c.subject
                + "; return String(" + use + "); } catch (x) { return x.name + ': ' + x.message; } })()";
            SCOPED_TRACE(c.pattern + ": " + use);
            const kelo::testing::BareOutcome child
                = kelo::testing::runBareEngine(dir, QByteArray::fromStdString(text), c.pattern);
            ASSERT_FALSE(child.ended);
            ASSERT_EQ(child.value.toStdString(), "true");
            const ScriptResult result
                = kelo::testing::runText(engine, QStringLiteral("t"), QString::fromStdString(text));
            ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
            const std::string value = result.returnValue.toString().toStdString();
            if (c.past) {
                EXPECT_EQ(value.rfind("RangeError: ", 0), 0u) << value;
                EXPECT_NE(value.find("Invalid regular expression: "), std::string::npos) << value;
                EXPECT_NE(value.find(", more than the engine holds ("), std::string::npos) << value;
            } else {
                EXPECT_EQ(value, child.value.toStdString());
            }
        }
    }
}

} // namespace
