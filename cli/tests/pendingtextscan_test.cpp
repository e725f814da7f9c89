// The shell's cheap reading of its pending text: open only where no end of
// the text read so far can be a complete script.
#include "pendingtextscan.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

} // namespace
} // namespace kelo::cli
