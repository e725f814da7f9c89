// RegExp's legacy members (lastMatch, $1 to $9, input, lastParen,
// leftContext, rightContext, each under both of its names) and the
// expression's lastIndex after every built-in that matches a regular
// expression, and within the replacement function of a replace, in the
// program's engine against the engine without the guards in a child
// process: every guard that runs the engine's exec on its own behalf leaves
// them as the engine leaves them. Each case first sets a last match of its
// own, and changes that match's array, which the members read where nothing
// matched since.
#include "bareengineprocess.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

// `statics(r)`: the members and r's lastIndex; `f`: a replacement function
// that notes them at its first calls in `seen`; `report(r)`: the value of
// `result`, what `f` saw and the members, each text shortened where long.
const char* const prelude = R"(
function shown(v) {
    var s = String(v);
    return s.length > 40 ? s.length + ':' + s.slice(0, 16) + '~' + s.slice(-16) : s;
}
function statics(r) {
    var names = ['lastMatch', '$&', '$1', '$2', '$3', '$4', '$5', '$6', '$7', '$8', '$9', 'input', '$_',
        'lastParen', '$+', 'leftContext', '$`', 'rightContext', "$'"];
    var values = names.map(function (n) { return shown(RegExp[n]); });
    return values.join('|') + (r ? ' lastIndex ' + r.lastIndex : '');
}
var seen = [];
function f(m) {
    if (seen.length < 3) { seen.push(statics()); }
    return '<' + m + '>';
}
function report(r) {
    return 'result ' + shown(Array.isArray(result) ? result.join(',') : result) + ' seen ' + seen.join(' / ')
        + ' after ' + statics(r);
}
var result;
var kept = /(o)(p)(q)?(r)/.exec('nopr!');
kept[2] = 'kept';
)";

const char* const cases[] = {
    // String.prototype.replace by a function: global (the guard's own walk)
    // or not, with groups or none, sticky, empty matches, no match, long.
    "var r = /(b)(c)?/g; result = 'abcabd'.replace(r, f);",
    "var r = /(b)(c)?/; result = 'abcabd'.replace(r, f);",
    "var r = /b/g; result = 'abcabd'.replace(r, f);",
    "var r = /(b)(c)?/y; r.lastIndex = 1; result = 'abcabd'.replace(r, f);",
    "var r = /(b)(c)?/gy; result = 'bcbbx'.replace(r, f);",
    "var r = /(?:)/g; result = 'ab'.replace(r, f);",
    "var r = /(?:)/gu; result = 'a\\ud83d\\ude00b'.replace(r, f);",
    "var r = /(z)/g; result = 'abcabd'.replace(r, f);",
    "var r = /(b)(c)?/g; result = 'abcabd'.repeat(20000).replace(r, f).length;",
    "var r = /(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)/g; result = 'abcdefghij-abcdefghij'.replace(r, f);",
    // A replacement function that matches on its own, or throws; an
    // expression whose lastIndex cannot be written.
    "var r = /(a)/g; result = 'xaya'.replace(r, function (m) { /(y)/.exec('zy!'); return m + m; });",
    "var r = /(a)/g; try { 'xaya'.replace(r, function () { throw 'no'; }); } catch (e) { result = e; }",
    "var r = /(a)/g; Object.defineProperty(r, 'lastIndex', { writable: false }); "
    "try { result = 'xaya'.replace(r, f); } catch (e) { result = e.name; }",
    // String.prototype.replace by a text.
    "var r = /(b)(c)?/g; result = 'abcabd'.replace(r, '[$1$2]');",
    "var r = /(b)(c)?/; result = 'abcabd'.replace(r, '[$&]');",
    "var r = /(b)(c)?/g; result = 'abcabd'.repeat(20000).replace(r, '$2').length;",
    // RegExp.prototype[Symbol.replace] itself: the engine's exec, or one of
    // the expression's own (the guard's own walk); a lastIndex that cannot be
    // written.
    "var r = /(b)(c)?/g; result = RegExp.prototype[Symbol.replace].call(r, 'abcabd', f);",
    "var r = /(b)(c)?/; result = RegExp.prototype[Symbol.replace].call(r, 'abcabd', '$2$1');",
    "var r = /(b)(c)?/g; r.exec = function (s) { return RegExp.prototype.exec.call(this, s); }; "
    "result = RegExp.prototype[Symbol.replace].call(r, 'abcabd', f);",
    "var r = /(b)(c)?/; r.exec = function (s) { return RegExp.prototype.exec.call(this, s); }; "
    "result = RegExp.prototype[Symbol.replace].call(r, 'abcabd', '-');",
    "var r = /(b)/g; Object.defineProperty(r, 'lastIndex', { writable: false }); "
    "try { result = RegExp.prototype[Symbol.replace].call(r, 'abcabd', f); } catch (e) { result = e.name; }",
    "var r = /(b)(c)?/g; result = RegExp.prototype[Symbol.replace].call(r, 'abcabd'.repeat(20000), f).length;",
    // match, matchAll, search.
    "var r = /(b)(c)?/g; result = 'abcabd'.match(r);",
    "var r = /(b)(c)?/; result = 'abcabd'.match(r);",
    "var r = /(z)/; result = 'abcabd'.match(r);",
    "var r = /(b)(c)?/g; result = 'abcabd'.repeat(20000).match(r).length;",
    "var r = /(b)(c)?/g; r.exec = function (s) { return RegExp.prototype.exec.call(this, s); }; "
    "result = RegExp.prototype[Symbol.match].call(r, 'abcabd');",
    "var r = /(b)(c)?/g; try { result = Array.from('abcabd'.matchAll(r)).length; } catch (e) { result = e.name; }",
    "var r = /(b)(c)?/g; r.lastIndex = 4; result = 'abcabd'.search(r);",
    "var r = /(b)(c)?/; result = RegExp.prototype[Symbol.search].call(r, 'xxbc');",
    // split by an expression: of a few pieces, limited, of more pieces than
    // the stack holds; by a text, long enough for the guard's own walk.
    "var r = /(b)(c)?/g; result = 'abcabd'.split(r);",
    "var r = /(b)(c)?/; result = 'abcabd'.split(r, 2);",
    "var r = /(,)/; result = 'abcdefgh,'.repeat(60000).split(r).length;",
    "var r = /,/y; result = RegExp.prototype[Symbol.split].call(r, 'a,b,c');",
    "var r = /b/; result = 'abc,'.repeat(30000).split(',').length;",
    // exec and test, global, sticky and neither, found or not.
    "var r = /(b)(c)?/g; r.lastIndex = 2; result = r.exec('abcabd');",
    "var r = /(b)(c)?/y; r.lastIndex = 1; result = r.exec('abcabd');",
    "var r = /(b)(c)?/; result = r.test('abcabd');",
    "var r = /(b)(c)?/g; r.lastIndex = 5; result = r.test('abcabd');",
    // The constructor, from an expression and from an object that says it
    // is one.
    "var r = new RegExp(/(b)(c)?/g); result = String(r) + RegExp('(x)', 'g');",
    "var r = new RegExp({ source: '(b)', flags: 'g', [Symbol.match]: true }); result = String(r);",
};

QString caseText(const char* body)
{
    return QStringLiteral("(function () {") + QString::fromUtf8(prelude) + QStringLiteral("try { ")
        + QString::fromUtf8(body)
        + QStringLiteral(" } catch (e) { result = 'threw ' + e.name; } return report(r); })()");
}

TEST(RegExpStaticsDifferentialTest, EveryMatchingBuiltInLeavesTheLastMatchAsTheEngineDoes)
{
    QStringList texts;
    for (const char* body : cases) {
        texts.append(caseText(body));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All cases in one child, each setting a last match of its own first.
    const kelo::testing::BareOutcome bare = kelo::testing::runBareEngine(
        dir, QStringLiteral("JSON.stringify([%1])").arg(texts.join(QStringLiteral(",\n"))).toUtf8(), "the cases");
    ASSERT_FALSE(bare.ended) << bare.value.toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(bare.value.toUtf8()).array();
    ASSERT_EQ(expected.size(), texts.size()) << bare.value.toStdString();
    MainScriptEngine engine(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(cases[i]);
        const ScriptResult result = kelo::testing::runText(engine, QStringLiteral("t"), texts[i]);
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString().toStdString(), expected[i].toString().toStdString());
    }
}

} // namespace
