// The width of a source as the engine's compiler keeps it: items of the lists
// open at once, and nothing of strings, comments, regular expressions and
// template text.
#include "sourcewidth.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

QString repeated(const QString& item, int n, const QString& separator = {})
{
    QStringList items;
    for (int i = 0; i < n; ++i) {
        items.append(QString(item).replace(QStringLiteral("#"), QString::number(i)));
    }
    return items.join(separator);
}

TEST(SourceWidth, EveryFormOfManyItemsInOneListIsAsWideAsItsItems)
{
    struct Case {
        std::string form;
        std::function<QString(int)> source;
    };
    const std::vector<Case> cases {
        { "elements", [](int n) { return "[" + repeated("1", n, ",") + "]"; } },
        { "elisions", [](int n) { return "[" + QString(n, QLatin1Char(',')) + "]"; } },
        { "arguments", [](int n) { return "f(" + repeated("1", n, ", ") + ")"; } },
        { "keys", [](int n) { return "({" + repeated("k#: 1", n, ", ") + "})"; } },
        { "parameters", [](int n) { return "function f(" + repeated("p#", n, ", ") + ") {}"; } },
        { "arrow parameters", [](int n) { return "((" + repeated("p#", n, ", ") + ") => 0)"; } },
        { "substitutions", [](int n) { return "`" + repeated("${1}", n) + "`"; } },
        { "var statements", [](int n) { return "(function () { " + repeated("var v#;", n) + " })"; } },
        { "let statements", [](int n) { return "(function () { " + repeated("let v# = 1;", n) + " })"; } },
        // A variable of a block is one of the function's.
        { "vars of blocks", [](int n) { return "(function () { " + repeated("{ var v#; }", n) + " })"; } },
        { "function declarations", [](int n) { return repeated("function f#() {}", n, "\n"); } },
        { "catch clauses", [](int n) { return repeated("try {} catch (e#) {}", n); } },
        { "escaped declarations", [](int n) { return "(function () { " + repeated("v\\u0061r v#;", n) + " })"; } },
        { "declarations after other spaces",
            [](int n) { return "(function () { " + repeated(QStringLiteral("var\u00a0v#;"), n) + " })"; } },
    };
    constexpr int n = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const qint64 width = sourceWidth(c.source(n));
        EXPECT_GE(width, n);
        EXPECT_LE(width, n + 5);
    }
}

TEST(SourceWidth, WhatIsNoListItemIsNotCounted)
{
    struct Case {
        QString source;
        qint64 width;
    };
    const std::vector<Case> cases {
        { "f(\"1," + repeated("1", 1000, ",") + "\", 'a,\\',b')", 2 },
        { "f(1 /* " + repeated("1", 1000, ",") + " */, 2) // , , ,\n", 2 },
        { "f(/" + repeated("1", 1000, ",") + "[/,]/g, 2)", 2 },
        { "f(`" + repeated("1", 1000, ",") + "${x}`)", 2 },
        { repeated("f(1, 2);", 1000), 2 },
        { repeated("[1, 2]\n", 1000), 2 },
        // A slash after an operand divides; after a block it starts a
        // regular expression.
        { "f(a / 2, b / 3, c)", 3 },
        { "x = {a: 1} / 2, [1, 2] / 3", 3 },
        { "x = f(1) / 2, [1, 2] / 3", 3 },
        { "if (a) {} /,,,/.test(b)", 1 },
        { "return /,,,/.test(b)", 1 },
        { "if (a) /,,,/.test(b)", 1 },
        { "while (a) /,,,/.test(b)", 1 },
        { "switch (a) { case 1: {} /,,,/.test(b) }", 2 },
        { "a: {} /,,,/.test(b)", 1 },
        { "x = a ? {} / 2 : [1, 2] / 3", 2 },
        // function and class count as declarations.
        { "x = function () {} / [1, 2, 3] / 4", 4 },
        { "function f() {} /,,,/.test(b)", 2 },
        { "x = class {} / [1, 2, 3] / 4", 4 },
        { "x = a++ / [1, 2, 3] / 4", 3 },
        { "x = a.return / [1, 2, 3] / 4", 3 },
        { "x = ++/,,,/.lastIndex", 0 },
        // Lists inside lists count together.
        { "f(1, [2, 3])", 4 },
        { "f(`a,${x},${[y, z]}`)", 5 },
        { "[1, 2] [3, [4, 5]]", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.left(60).toStdString());
        EXPECT_EQ(sourceWidth(c.source), c.width);
    }
}

TEST(SourceWidth, TheRefusalNamesTheWidthAndTheLimit)
{
    EXPECT_EQ(sourceWidthRefusal(QStringLiteral("eval"), u"[1, 2, 3]", 2),
        QStringLiteral(
            "eval: a source 3 items wide, more than the limit of 2 (program setting script/max_source_width)"));
    EXPECT_TRUE(sourceWidthRefusal(QStringLiteral("eval"), u"[1, 2, 3]", 3).isEmpty());
}

} // namespace
} // namespace kelo::backend
