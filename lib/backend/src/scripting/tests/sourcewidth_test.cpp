// The width of a source as the engine's compiler keeps it: the stack slots of
// one function's variables and of the lists open at once in its code, read
// as the engine reads the language.
#include "guards/sourcewidth.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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

TEST(SourceWidth, EveryFormOfManyItemsInOneListIsAsWideAsItsSlots)
{
    struct Case {
        std::string form;
        std::function<QString(int)> source;
        // Stack slots the compiler keeps for one item.
        int perItem;
    };
    const std::vector<Case> cases {
        { "elements", [](int n) { return "[" + repeated("1", n, ",") + "]"; }, 1 },
        { "elisions", [](int n) { return "[" + QString(n, QLatin1Char(',')) + "]"; }, 1 },
        { "arguments", [](int n) { return "f(" + repeated("1", n, ", ") + ")"; }, 1 },
        { "keys", [](int n) { return "({" + repeated("k#: 1", n, ", ") + "})"; }, 1 },
        { "computed keys", [](int n) { return "({" + repeated("['k#']: 1", n, ", ") + "})"; }, 3 },
        { "getters", [](int n) { return "({" + repeated("get k#() { return 1; }", n, ", ") + "})"; }, 3 },
        { "parameters", [](int n) { return "function f(" + repeated("p#", n, ", ") + ") {}"; }, 1 },
        { "arrow parameters", [](int n) { return "((" + repeated("p#", n, ", ") + ") => 0)"; }, 1 },
        { "substitutions", [](int n) { return "`" + repeated("${1}", n) + "`"; }, 2 },
        { "class keys", [](int n) { return "(class { " + repeated("['m#']() {}", n, " ") + " })"; }, 1 },
        { "static class keys", [](int n) { return "(class { " + repeated("static ['m#']() {}", n, " ") + " })"; }, 1 },
        { "var statements", [](int n) { return "(function () { " + repeated("var v#;", n) + " })"; }, 1 },
        { "let statements", [](int n) { return "(function () { " + repeated("let v# = 1;", n) + " })"; }, 1 },
        // A variable of a block is one of the function's.
        { "vars of blocks", [](int n) { return "(function () { " + repeated("{ var v#; }", n) + " })"; }, 1 },
        { "lets of one block", [](int n) { return "(function () { { " + repeated("let v#;", n) + " } })"; }, 1 },
        { "function declarations",
            [](int n) { return "(function () { " + repeated("function f#() {}", n, "\n") + " })"; }, 1 },
        { "declarations after other spaces",
            [](int n) { return "(function () { " + repeated(QStringLiteral("var\u00a0v#;"), n) + " })"; }, 1 },
        // A generator function's frame is an eighth of a plain one's room.
        { "elements in a generator", [](int n) { return "(function* () { yield [" + repeated("1", n, ",") + "]; })"; },
            8 },
        { "arguments in a generator",
            [](int n) { return "(function* () { yield f(" + repeated("1", n, ",") + "); })"; }, 8 },
        { "variables in a generator", [](int n) { return "(function* () { " + repeated("var v#;", n) + " })"; }, 8 },
        { "class keys in a generator",
            [](int n) { return "(function* () { yield class { " + repeated("['m#']() {}", n, " ") + " }; })"; }, 8 },
        { "generator methods", [](int n) { return "({ *g() { yield [" + repeated("1", n, ",") + "]; } })"; }, 8 },
    };
    constexpr int n = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const qint64 width = sourceWidth(c.source(n));
        EXPECT_GE(width, c.perItem * n);
        EXPECT_LE(width, c.perItem * (n + 5));
    }
}

// Each of these is read as the engine's compiler reads it: where a slash
// divides and where it starts a regular expression, which words are
// keywords, where a string, a comment or a template's text ends. list
// stands for a list of 1,000 elements.
TEST(SourceWidth, AListIsCodeWhereTheEngineReadsCode)
{
    struct Case {
        QString source;
        bool code;
    };
    const std::vector<Case> cases {
        // Words that are keywords only elsewhere divide.
        { "var of = 2; of / [list] / 1", true },
        { "var yield = 2; yield / [list] / 1", true },
        { "var await = 2; await / [list] / 1", true },
        { "var async = 2; async / [list] / 1", true },
        { "var get = 2, set = 3, static = 4; get / set / static / [list] / 1", true },
        { "var o = { of: 1 }; o.of / [list] / 1", true },
        { "x = a.return / [list] / 4", true },
        { "x = a++ / [list] / 4", true },
        // A function or a class after an arrow is an operand.
        { "x => function () {} / [list] / 1", true },
        { "x => class {} / [list] / 1", true },
        { "x = function () {} / [list] / 4", true },
        { "x = class {} / [list] / 4", true },
        { "x = {a: 1} / [list] / 3", true },
        { "x = f(1) / [list] / 3", true },
        // A line continuation of any line end keeps the string open.
        { "var s = \"a\\\r\n\"; [list].length //\"", true },
        { "var s = \"a\\\n\"; [list].length //\"", true },
        { "var s = \"a\\\r\"; [list].length //\"", true },
        { QStringLiteral("var s = \"a\\\u2028\"; [list].length //\""), true },
        { QStringLiteral("var s = 'a\\\u2029'; [list].length //'"), true },
        { "var t = `a\\\r\n`; [list].length //`", true },
        // Templates inside templates.
        { "`a${`b${[list]}c`}d`", true },
        { "`a${`b${'`'}c`}d${[list]}`", true },
        { "`${1}` / [list] / 1", true },
        // Labels.
        { "a: for (;;) { break a; } [list]", true },
        // Regular expressions, strings, comments and template text.
        { "f(\"list\", 'a,\\',b')", false },
        { "f(1 /* list */, 2) // list\n", false },
        { "f(/list[/,]/g, 2)", false },
        { "f(`list${x}`)", false },
        { "if (a) {} /list/.test(b)", false },
        { "if (a) /list/.test(b)", false },
        { "while (a) /list/.test(b)", false },
        { "switch (a) { case 1: {} /list/.test(b) }", false },
        { "a: {} /list/.test(b)", false },
        { "x = a ? {} / 2 : /list/", false },
        { "function f() {} /list/.test(b)", false },
        { "x = ++/list/.lastIndex", false },
        { "var of = /list/", false },
        { "for (var x of /list/g.exec(s)) {}", false },
        { "(function* () { yield /list/; })", false },
        { "var s = \"a\\\r\n[list]\"", false },
        { "x = 0x1f / 2 /* [list] */", false },
    };
    const QString list = repeated("1", 1000, ",");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.left(60).toStdString());
        const qint64 width = sourceWidth(QString(c.source).replace(QStringLiteral("list"), list));
        if (c.code) {
            EXPECT_GE(width, 1000);
            EXPECT_LE(width, 1010);
        } else {
            EXPECT_LE(width, 10);
        }
    }
}

// A function holds its own variables and the lists open in its own code;
// lists and functions that are closed hold nothing any more.
TEST(SourceWidth, OnlyWhatIsOpenAtOnceCounts)
{
    struct Case {
        QString source;
        qint64 least;
        qint64 most;
    };
    const QString list = "[" + repeated("1", 1000, ",") + "]";
    const QString wrapper = "function w#() { " + repeated("function f#() { return 1; }", 400, " ") + " }";
    const std::vector<Case> cases {
        { "[1, " + list + "]", 1000, 1010 },
        { "f(" + repeated("1", 1000, ",") + ", " + list + ")", 2000, 2010 },
        { "[" + repeated("1", 1000, ",") + ", " + list + "]", 2000, 2010 },
        { "`${" + list + "}${" + list + "}`", 1000, 1010 },
        { list + "[0, " + list + "]", 1000, 1010 },
        { repeated("f(" + list + ");", 10), 1000, 1010 },
        // Sibling functions and blocks.
        { repeated(wrapper, 25, "\n"), 400, 430 },
        { "(function () { " + repeated("function f#() { var a, b, c; }", 1000, " ") + " })", 1000, 1010 },
        { "(function () { " + repeated("{ let v# = 1; }", 1000, " ") + " })", 0, 10 },
        { repeated("try {} catch (e#) {}", 1000), 0, 10 },
        { repeated("for (let i# = 0; i# < 1; ++i#) {}", 1000), 0, 10 },
        // A function inside a function is a frame of its own.
        { "(function () { " + repeated("var v#;", 1000) + " return function () { return " + list + "; }; })", 1000,
            1010 },
        { "(function* () { yield function () { return " + list + "; }; })", 1000, 1010 },
        { "(function () { return function* () { yield " + list + "; }; })", 8000, 8080 },
        // What a program declares at its top level is kept on its variable
        // object, out of its frame; a variable assigned to holds nothing
        // while the value assigned is evaluated.
        { "var " + repeated("t# = 1", 1000, ", ") + "; t0", 0, 10 },
        { repeated("function f#() {}", 1000, " "), 0, 10 },
        { "(function* () { var a; yield " + repeated("a = ", 1000) + "1; })", 0, 80 },
        { "(function () { var a; return " + repeated("a = ", 1000) + list + "; })", 1000, 1010 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.left(60).toStdString());
        const qint64 width = sourceWidth(c.source);
        EXPECT_GE(width, c.least);
        EXPECT_LE(width, c.most);
    }
}

// A function constructor's text is read as the one function expression the
// engine reads it as; a text the engine's parser does not read is left to
// the compiler's syntax error.
TEST(SourceWidth, SourcesAreReadAsTheEngineCompilesThem)
{
    const QString list = "[" + repeated("1", 1000, ",") + "]";
    EXPECT_GE(
        sourceWidth(QStringLiteral("function anonymous(\n) {\nreturn ") + list + "\n}", SourceForm::function), 1000);
    EXPECT_GE(
        sourceWidth(QStringLiteral("function* anonymous(\n) {\nyield ") + list + "\n}", SourceForm::function), 8000);
    EXPECT_GE(
        sourceWidth("function anonymous(" + repeated("p#", 1000, ", ") + "\n) {\n\n}", SourceForm::function), 1000);
    const std::vector<std::pair<QString, SourceForm>> unread {
        { "[" + repeated("1", 1000, ","), SourceForm::script },
        { "return " + list, SourceForm::script },
        { "(function () { v\\u0061r " + repeated("v#", 1000, ", ") + "; })", SourceForm::script },
        { "function anonymous(\n) {\n}) + (function () { return " + list + "; }", SourceForm::function },
        { "function anonymous(\n) {\n}; " + list + "; (function () {\n}", SourceForm::function },
        { list, SourceForm::function },
        { "`${" + list, SourceForm::script },
        { "/" + list, SourceForm::script },
    };
    for (const auto& [source, form] : unread) {
        SCOPED_TRACE(source.left(60).toStdString());
        EXPECT_EQ(sourceWidth(source, form), 0);
    }
    // Nesting deeper than any thread's stack would take is measured too.
    constexpr int depth = 200000;
    EXPECT_GE(sourceWidth(QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'))), depth);
    EXPECT_EQ(sourceWidth(QString(depth, QLatin1Char('('))), 0);
}

TEST(SourceWidth, TheRefusalNamesTheWidthAndTheLimit)
{
    const SourceRefusal refusal = sourceRefusal(QStringLiteral("eval"), u"[1, 2, 3]", 2);
    EXPECT_EQ(refusal.type, SourceRefusal::Type::range);
    EXPECT_EQ(refusal.message,
        QStringLiteral(
            "eval: a source 3 items wide, more than the limit of 2 (program setting script/max_source_width)"));
    EXPECT_EQ(sourceRefusal(QStringLiteral("eval"), u"[1, 2, 3]", 3).type, SourceRefusal::Type::none);
}

// Before the parser builds its tree, the source is read token by token and
// the run's stop asked every few thousand tokens: by the tokens the parser
// reads, also where a slash may begin a regular expression or a division and
// a misreading would take a list for the inside of a string; a long string,
// template or comment is one token. A stopped reading parses nothing.
TEST(SourceParse, TheReadingAsksTheRunsStopByTheTokensTheParserReads)
{
    const int n = 200000;
    const QString list = "[" + repeated("0", n, ",") + "]";
    struct Case {
        std::string form;
        QString source;
        // Asked at least, and at most.
        int least;
        int most;
    };
    // Two tokens an element, asked every 4096 tokens.
    const int asked = 2 * n / 4096;
    const std::vector<Case> cases {
        { "a list", list, asked, asked + 1 },
        { "a regular expression after an if statement's head", "if (1) /'/.test(\"'\"); " + list, asked, asked + 1 },
        { "after a while statement's head", "while (0) /`/; " + list + "; `x`", asked, asked + 1 },
        { "after a block", "{} /'/.test(\"'\"); " + list, asked, asked + 1 },
        { "a division after an object literal", "var x = {} / 1; " + list, asked, asked + 1 },
        { "a division after an object literal, a slash in a string after it", "var w = {} / 1, v = \"/\"; " + list,
            asked, asked + 1 },
        { "a regular expression after a block in a template's substitution",
            "`${(function () { {} /'/; return 1; })()}`; " + list, asked, asked + 1 },
        { "a division after a parenthesis", "var y = (1) / 2; var z = '/'; " + list, asked, asked + 1 },
        { "after a template", "var t = `${1}` / 2; " + list, asked, asked + 1 },
        { "a string", "'" + QString(2 * n, QLatin1Char('a')) + "'", 0, 0 },
        { "a template", "`" + QString(2 * n, QLatin1Char('a')) + "`", 0, 0 },
        { "a comment", "/*" + QString(2 * n, QLatin1Char('a')) + "*/ 1", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        int asks = 0;
        bool read = false;
        EXPECT_TRUE(parseSource(
            c.source, SourceForm::script,
            [&](const QQmlJS::Parser&, QQmlJS::AST::Node* root) { read = root != nullptr; },
            [&asks] {
                ++asks;
                return false;
            }));
        EXPECT_TRUE(read);
        EXPECT_GE(asks, c.least);
        EXPECT_LE(asks, c.most);
    }
    for (const SourceForm form : { SourceForm::script, SourceForm::function, SourceForm::module }) {
        const QString source = form == SourceForm::function ? "function anonymous(\n){return " + list + "\n}" : list;
        bool called = false;
        EXPECT_FALSE(parseSource(
            source, form, [&](const QQmlJS::Parser&, QQmlJS::AST::Node*) { called = true; }, [] { return true; }));
        EXPECT_FALSE(called);
        const SourceRefusal refusal = sourceRefusal(QStringLiteral("eval"), source, n + 1, form, [] { return true; });
        EXPECT_EQ(refusal.type, SourceRefusal::Type::stopped);
    }
}

} // namespace
} // namespace kelo::backend
