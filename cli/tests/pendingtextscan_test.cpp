// The shell's cheap reading of its pending text: open only where no end of
// the text read so far can be a complete script.
#include "pendingtextscan.h"

#include <kelo/scripting/scriptengine.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kelo::cli {
namespace {

struct Case {
    // The lines, and after each whether the text is certainly open.
    std::vector<std::pair<std::u16string, bool>> lines;
};

TEST(PendingTextScan, IsOpenOnlyWhereTheTextCertainlyGoesOn)
{
    const std::vector<Case> cases {
        // Brackets.
        { { { u"function f() {", true }, { u"  return [1,", true }, { u"  2];", true }, { u"}", false } } },
        { { { u"f(1,", true }, { u"2)", false } } },
        // A string whose line continues, with LF, CR LF, CR and the
        // separators; one that the line ends without a continuation is a
        // syntax error at once.
        { { { u"var s = \"a\\", true }, { u"b\"; s", false } } },
        { { { u"var s = 'a\\\r", true }, { u"b'; s", false } } },
        { { { u"var s = 'a\\\r(\\", true }, { u"b'; s", false } } },
        { { { u"var s = \"a\\\u2028b\\", true }, { u"c\"", false } } },
        { { { u"var s = \"a", false }, { u"(", false } } },
        { { { u"var s = \"a\u2028b\"", false } } },
        // Brackets inside strings, templates, comments and regular
        // expressions are none.
        { { { u"s = \"{\" + '((' + \"\\\"[\"", false } } },
        { { { u"x = 1 // (", false }, { u"y = 2 /* { */", false } } },
        { { { u"x = /[(]/.test(s) + /\\(/.source + /[/(]/.flags", false } } },
        { { { u"if (a) /}/.test(b)", false } } },
        { { { u"if (a) /[/.test(b)]/.test(c)", false } } },
        { { { u"x = /[/([]/.source", false } } },
        { { { u"while (a) /{/g.exec(b)", false } } },
        { { { u"x = a ? /(/ : /)/", false } } },
        { { { u"x = typeof /(/", false }, { u"y = [/[/]/]", false } } },
        // A slash after an operand divides.
        { { { u"y = (a + b) / 2 * (c", true }, { u")", false } } },
        { { { u"y = a[0] / (b", true }, { u")", false } } },
        { { { u"y = x.return / (b", true }, { u")", false } } },
        { { { u"y = 10 / (b", true }, { u")", false } } },
        { { { u"y = \"s\".length / (b", true }, { u")", false } } },
        { { { u"x = a", false }, { u"/ (b", true }, { u")", false } } },
        // Block comments and templates across lines.
        { { { u"1 + /* one", true }, { u"more ( */ 2", false } } },
        { { { u"/* ** (", true }, { u"**/", false } } },
        { { { u"`abc", true }, { u"{ def`", false } } },
        { { { u"`a ${b", true }, { u"} c", true }, { u"`", false } } },
        { { { u"`a ${ {x: `(${1}`}.x } \\${ b", true }, { u"`", false } } },
        { { { u"x = `a`.length / (b", true }, { u")", false } } },
        // Where a slash may divide or start a regular expression, or a
        // bracket closes nothing, the reading is in doubt for the rest of
        // the text.
        { { { u"x = {} / (b", false }, { u"(", false } } },
        { { { u"x = a++ / (b", false }, { u"(", false } } },
        { { { u"function* g() { yield /(/", false } } },
        { { { u")", false }, { u"(", false } } },
        { { { u"x = [1)", false }, { u"(", false } } },
        { { { u"x = \\u0061(", false } } },
        { { { std::u16string(u"f(\0", 3), false }, { u"(", false } } },
    };
    for (const Case& c : cases) {
        PendingTextScan scan;
        std::u16string text;
        for (const auto& [line, open] : c.lines) {
            text += line + u"\n";
            scan.addLine(QStringView(line.data(), static_cast<qsizetype>(line.size())));
            EXPECT_EQ(scan.certainlyOpen(), open) << QString::fromStdU16String(text).toStdString();
        }
    }
}

// The text as the shell runs it: what the engine answers for it.
kelo::ScriptResult::Type engineVerdict(kelo::backend::ScriptEngineBase& engine, const QString& text)
{
    kelo::ScriptResult::Type type = kelo::ScriptResult::Type::Error;
    const auto connection = QObject::connect(&engine, &kelo::backend::ScriptEngineBase::scriptResult,
        [&](const kelo::ScriptResult& result) { type = result.type; });
    engine.onRunScript(QStringLiteral("t"), text, {});
    QObject::disconnect(connection);
    return type;
}

// One fragment of a valid script: atoms, operators and brackets, with line
// breaks where the shell reads on, nested `depth` more levels at most.
std::string fragment(std::mt19937& random, int depth)
{
    static const std::vector<std::string> atoms { "a", "1", "\"([{\"", "'}'", "`x${a}(`", "/[(]/", "/\\)/g",
        "/[/{]/.source", "/[/([]/", "a.typeof", "b[0]", "(a)", "\"a\\\n(\"", "`\n{\n`", "/* ( */ a", "a // (\n" };
    // Blank lines too: the shell reads each one as a line of the text.
    static const std::vector<std::string> operators { " + ", " / ", " - ", " * ", " / (1) / ", "\n/ ", " +\n\n",
        "\n\n/ " };
    const int pick = static_cast<int>(random() % (depth > 0 ? 9 : 4));
    switch (pick) {
    case 0:
    case 1:
    case 2:
    case 3:
        return atoms[random() % atoms.size()];
    case 4:
        return fragment(random, depth - 1) + operators[random() % operators.size()] + fragment(random, depth - 1);
    case 5:
        return "f(\n" + fragment(random, depth - 1) + ",\n\n" + fragment(random, depth - 1) + ")";
    case 6:
        return "[\n" + fragment(random, depth - 1) + "\n]";
    case 7:
        return "`a ${\n" + fragment(random, depth - 1) + "\n} b\n`";
    default:
        return "(function () {\n if (a) /}/.test(b);\n if (b) /[/.test(b)]/.test(a);\n return "
            + fragment(random, depth - 1) + ";\n})()";
    }
}

// Where the reading says open, the engine waits for more input too: the
// shell holds no line of a text that the engine would run. Tables of the
// cases above and of seeded random valid scripts.
TEST(PendingTextScan, IsOpenOnlyWhereTheEngineFindsTheTextIncomplete)
{
    kelo::backend::MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    ASSERT_EQ(engineVerdict(engine, QStringLiteral("var a = 1, b = [1], f = function () {};")),
        kelo::ScriptResult::Type::Success);
    std::mt19937 random(20270101);
    int open = 0;
    int run = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string script = "x = " + fragment(random, 4) + ";";
        SCOPED_TRACE(script);
        ASSERT_EQ(engineVerdict(engine, QString::fromStdString(script)), kelo::ScriptResult::Type::Success);
        PendingTextScan scan;
        QString text;
        for (const QString& line : QString::fromStdString(script).split(QLatin1Char('\n'))) {
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + line;
            scan.addLine(line);
            if (scan.certainlyOpen()) {
                ++open;
                EXPECT_EQ(engineVerdict(engine, text), kelo::ScriptResult::Type::Incomplete) << text.toStdString();
            } else {
                ++run;
            }
        }
        EXPECT_FALSE(scan.certainlyOpen());
    }
    // Both verdicts are drawn many times.
    EXPECT_GT(open, 300);
    EXPECT_GT(run, 300);
}

} // namespace
} // namespace kelo::cli
