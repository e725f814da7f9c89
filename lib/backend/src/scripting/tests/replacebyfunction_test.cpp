// String.prototype.replace by a global regular expression and a function in
// the program's engine: it answers as the engine without the guards answers,
// quirks and errors included, and its calls of the function set no
// collection of the engine's heap off (the engine's own replace counted a
// new string of the whole text for each call, and collected every few
// matches of a long text).
#include "collectioncount.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QString>
#include <QtQml/private/qv4engine_p.h>

#include <gtest/gtest.h>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::CollectionCount;
using kelo::testing::runText;

QString guardedValue(MainScriptEngine& engine, const char* text)
{
    const ScriptResult result = runText(engine, "t", QString::fromUtf8(text));
    return result.type == ScriptResult::Type::Success ? result.returnValue.toString()
                                                      : QStringLiteral("Error: ") + result.error;
}

TEST(ReplaceByFunctionTest, AnswersAsTheEngineWithoutTheGuards)
{
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    // The engine as Qt makes it: the guards change no function object of
    // another engine.
    QJSEngine bare;
    const char* const cases[] = {
        // Empty matches, one ahead of where a search began found twice.
        "'ab'.replace(/(?:)/g, function (m, p) { return '[' + p + ']'; })",
        "'abc'.replace(/(?=c)/g, function (m, p) { return '[' + p + ']'; })",
        "'a\\ud83d\\ude00b'.replace(/(?:)/gu, function (m, p) { return '[' + p + ']'; }).length",
        // Groups, matched or not, the position and the text.
        "'aXbX'.replace(/(X)|(Y)/g, function (m, a, b, p, s) { return '<' + m + a + b + p + s.length + '>'; })",
        "'ab'.replace(/(a)|b/g, function () { return arguments.length + ':' + typeof arguments[1]; })",
        "'a1b22c333'.replace(/([a-z])(\\d+)/g, function (m, l, d, p) { return d + l + p; })",
        // Sticky: matches only where the last one ended.
        "'abab'.replace(/b/gy, function (m, p) { return '[' + p + ']'; })",
        "'bbab'.replace(/b/gy, function (m, p) { return '[' + p + ']'; })",
        // lastIndex: not read, 0 afterwards; one that cannot be written
        // refused; changed by the function, not followed.
        "var r = /a/g; r.lastIndex = 5; 'aaa'.replace(r, function () { return r.lastIndex; }) + r.lastIndex",
        "var r = /a/g; Object.defineProperty(r, 'lastIndex', { writable: false }); "
        "try { 'aaa'.replace(r, function () { return 'x'; }); } catch (e) { e.name + r.lastIndex }",
        "var r = /a/g; 'aaaa'.replace(r, function (m, p) { if (p === 0) { r.lastIndex = 3; 'zz'.replace(r, 'q'); } "
        "return p; }) + r.lastIndex",
        // A replaced exec or flag is not asked.
        "var r = /a/g; r.exec = function () { return null; }; 'aXa'.replace(r, function () { return 'b'; })",
        "var r = /a/g; Object.defineProperty(r, 'global', { value: false }); 'aXa'.replace(r, function () { "
        "return 'b'; })",
        // The function's receiver, its errors, its value converted.
        "'xay'.replace(/a/g, function () { return this === undefined ? 'u' : typeof this; })",
        "var n = 0; try { 'aaa'.replace(/a/g, function () { ++n; throw 'thrown' + n; }); } catch (e) { e + n }",
        "var n = 0; try { 'aaa'.replace(/a/g, function () { ++n; return { toString: function () { throw 'bad' + n; } "
        "}; }); } catch (e) { e + n }",
        "'aaa'.replace(/a/g, function (m, p) { return { toString: function () { return 'o' + p; } }; })",
        "'aba'.replace(/a/g, function () { return null; }) + 'a'.replace(/a/g, function () {})",
        // No match; a text that is no string; a nested replace.
        "'xyz'.replace(/a/g, function () { return 'q'; })",
        "String.prototype.replace.call(12321, /2/g, function (m, p) { return p; })",
        "'a-b'.replace(/\\w/g, function (m) { return m.replace(/\\w/g, function (n) { return n + n; }); })",
        // The last match of RegExp's legacy members, which the engine's
        // replace leaves as it was, array and all.
        "var m = /(o)(p)/.exec('nopq'); m[1] = 'k'; 'abab'.replace(/(a)(x)?/g, function () { return RegExp.$1 "
        "+ RegExp.lastMatch + RegExp.lastParen; }) + RegExp.$1 + RegExp.input + RegExp.leftContext + "
        "RegExp.rightContext",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const QJSValue expected = bare.evaluate(QString::fromUtf8(text));
        ASSERT_FALSE(expected.isError()) << expected.toString().toStdString();
        EXPECT_EQ(guardedValue(engine, text).toStdString(), expected.toString().toStdString());
    }
}

TEST(ReplaceByFunctionTest, CallsOfTheFunctionSetNoCollectionOff)
{
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    QJSEngine* js = engine.findChild<QJSEngine*>();
    ASSERT_NE(js, nullptr);
    ASSERT_EQ(guardedValue(engine, "var text = 'ab '.repeat(20000); text.length"), QStringLiteral("60000"));
    int collections = 0;
    {
        const CollectionCount counted(*js->handle()->memoryManager);
        EXPECT_EQ(
            guardedValue(engine, "text.replace(/ab/g, function (m) { return 'A'; }).length"), QStringLiteral("40000"));
        collections = counted.count();
    }
    // 20,000 calls: a few collections for the values the calls make, not
    // one every few calls.
    EXPECT_LT(collections, 20);
}

} // namespace
