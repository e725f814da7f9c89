// The stack guards against the engine itself: seeded generated sources of
// the forms that nest native steps without a script frame or keep values on
// the script stack step by step (chains of bound built-ins and proxies, own
// iterators handing out the engine's, proxies over revoked ones, frames and
// bound copies near the largest, prototype chains, loops, regular expressions of groups with quantifiers
// nested or side by side), each run where the stack is full to within
// a few slots of its limit, by the guarded engine and by the engine without
// the guards in a child process; and the same on promise jobs and chains,
// and on functions the engine makes while the script runs (element functions
// of Promise.all, class constructors without code, resolving functions,
// capability executors, revoke functions). The guard never ends, refuses with a
// RangeError every source that ends the child, and gives the child's value
// for every source the child runs, where a RangeError is allowed only for a
// source near the edge of what the stacks hold (the guards refuse a step
// once the top is a slack past the limit, where the bare engine writes on
// into its room until it ends). KELO_STACK_CASES and KELO_STACK_SEED choose
// another run (tools/source_width_differential.sh).
#include "bareengineprocess.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::repeated;

struct Source {
    std::string family;
    // Statements run on an empty stack, then statements that set `result`
    // where the stack is nearly full.
    std::string setup;
    std::string body;
    // Keeps few values on the stack: it must give what the engine gives.
    bool fits = false;
};

// The text that runs a source, its value a string: its result, or the name
// and message of what it threw.
std::string program(const Source& source)
{
    return "(function () { var result; try { " + source.setup
        + " } catch (x) { return x.name + ': ' + x.message; } function small(d) { try { return small(d + 1); } catch "
          "(e) { if (result === undefined) { try { "
        + source.body
        + " } catch (x) { result = x.name + ': ' + x.message; } } return 0; } } function big(d) { var pad = ["
        + repeated("0", 2000, ",")
        + "]; try { return big(d + 1) + pad.length; } catch (e) { return small(0); } } big(0); return String(result); "
          "})()";
}

class SourceGenerator {
public:
    explicit SourceGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    Source next() { return m_families[pick(0, static_cast<int>(m_families.size()) - 1)](); }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    std::string oneOf(const std::vector<std::string>& choices)
    {
        return choices[pick(0, static_cast<int>(choices.size()) - 1)];
    }

    // A length: few, one that a nearly full stack may or may not hold, or
    // more than any stack holds.
    int length(int few, int some, int many)
    {
        switch (pick(0, 2)) {
        case 0:
            return pick(1, few);
        case 1:
            return pick(few + 1, some);
        default:
            return pick(some + 1, many);
        }
    }

    // Chains of built-ins that call on, and of proxies and bound functions
    // of each other, ending in a function that answers 7.
    Source boundChain()
    {
        const std::string link = oneOf({ "Function.prototype.call.bind(f)", "Function.prototype.apply.bind(f)",
            "Reflect.apply.bind(null, f, null, [])", "new Proxy(Function.prototype.call.bind(f), {})",
            "Function.prototype.call.bind(new Proxy(f, {}))",
            "Function.prototype.call.bind(Function.prototype.apply, f)" });
        const int n = length(100, 5000, 300000);
        return { "chain of " + link + " " + std::to_string(n),
            "var f = function () { return 7; }; for (var i = 0; i < " + std::to_string(n) + "; i++) { f = " + link
                + "; }",
            "result = f();", n <= 100 };
    }

    // A getter that is a built-in reading the getter again, or one that
    // reads something else.
    Source builtInGetter()
    {
        const bool again = pick(0, 1) == 0;
        const std::string form = oneOf({ "Reflect.get.bind(null, o, KEY)",
            "Function.prototype.call.bind(Reflect.get, "
            "null, o, KEY)" });
        std::string getter = form;
        getter.replace(getter.find("KEY"), 3, again ? "'x'" : "'y'");
        return { std::string("built-in getter ") + (again ? "again " : "") + form,
            "var o = { y: 3 }; Object.defineProperty(o, 'x', { get: " + getter + " });", "result = o.x;", !again };
    }

    // A spread, a list, a loop or a rest element fed by an iterator of the
    // script's own that hands out one of the engine's, or by one of the
    // engine's.
    Source ownIterator()
    {
        const std::string kind = oneOf({ "array", "string", "map", "set", "typed", "entries", "generator" });
        const bool slowLookups = kind == "map" || kind == "set";
        const int n = slowLookups ? length(100, 3000, 8000) : length(100, 30000, 600000);
        const std::string count = std::to_string(n);
        std::string made;
        std::string handed;
        if (kind == "array" || kind == "entries") {
            made = "var a = new Array(" + count + ").fill(1);";
            handed = kind == "array" ? "Array.prototype.values.bind(a)" : "Array.prototype.entries.bind(a)";
        } else if (kind == "string") {
            made = "var a = 'x'.repeat(" + count + ");";
            handed = "String.prototype[Symbol.iterator].bind(a)";
        } else if (kind == "map") {
            made = "var a = new Map(); for (var i = 0; i < " + count + "; i++) { a.set(i, 1); }";
            handed = "Map.prototype.keys.bind(a)";
        } else if (kind == "set") {
            made = "var a = new Set(); for (var i = 0; i < " + count + "; i++) { a.add(i); }";
            handed = "Set.prototype.values.bind(a)";
        } else if (kind == "typed") {
            made = "var a = new Float64Array(" + count + ");";
            handed = "Float64Array.prototype.values.bind(a)";
        } else {
            made = "var a = (function* () { for (var i = 0; i < " + count + "; i++) { yield 1; } })();";
            handed = "Object.getPrototypeOf(Object.getPrototypeOf(a))[Symbol.iterator].bind(a)";
        }
        // (Math.max of entries would turn each into a number through the
        // value guard's join, a script function, whose frame a nearly full
        // stack does not hold.)
        const std::string use = oneOf({ kind == "entries" ? "result = Array.of(...it).length;"
                                                          : "result = Math.max(...it);",
            "result = Array.of(...it).length;", "result = [...it].length;", "var [...rest] = it; result = rest.length;",
            "var c = 0; for (var x of it) { c++; } result = c;", "result = Array.from(it).length;" });
        const bool keepsNothing
            = use.find("for (var x") != std::string::npos || use.find("Array.from") != std::string::npos;
        return { kind + " iterator of " + count + ": " + use,
            made + " var it = {}; it[Symbol.iterator] = " + handed + ";", use, n <= 100 || keepsNothing };
    }

    // Chains of proxies over revoked proxies, objects whose prototype is
    // one, and handlers whose traps throw or answer every key.
    Source proxyChain()
    {
        const std::string bottom = oneOf({ "{}", "Object.create(rv.proxy)", "Object.create(Object.create(rv.proxy))" });
        const std::string handler = oneOf({ "{}", "{ get: function () { throw 0; } }",
            "{ get: function () { return 0; } }", "Object.create(rv.proxy)" });
        const std::string make = oneOf({ "new Proxy(p, h)", "Proxy.revocable(p, h).proxy" });
        const std::string use = oneOf({ "result = 'x' in p;", "result = String(p.x);", "p.x = 1; result = 'set';",
            "result = Object.getPrototypeOf(p) === null;" });
        const int n = length(50, 900, 1000000);
        return { "proxies " + std::to_string(n) + " " + make + " over " + bottom + " with " + handler + ": " + use,
            "var rv = Proxy.revocable({}, {}); rv.revoke(); var h = " + handler + "; var p = " + bottom
                + "; for (var i = 0; i < " + std::to_string(n) + "; i++) { p = " + make + "; }",
            use, false };
    }

    // Frames by the compiler's count near the largest, called directly or
    // by a bound function that copies a list first.
    Source frameNearTheLimit()
    {
        const int keys = pick(9000, 10662);
        const int copy = pick(0, 2) == 0 ? 0 : length(100, 4095, 20000);
        std::string setup
            = "function keys() { var o = {" + repeated("#: 1", keys, ", ") + "}; return Object.keys(o).length; }";
        std::string call = "keys()";
        if (copy > 0) {
            setup += " var b = Function.prototype.bind.apply(keys, [null].concat(new Array(" + std::to_string(copy)
                + ").fill(0)));";
            call = "b()";
        }
        return { "frame of " + std::to_string(keys) + " keys, copy of " + std::to_string(copy), setup,
            "result = " + call + ";", false };
    }

    // Assignments, lookups and reads along a chain of prototypes (one that
    // takes time growing with the square of its length to build).
    Source prototypeChain()
    {
        const int n = length(100, 5000, 15000);
        const std::string use = oneOf({ "o.y = 1; result = o.y;", "result = 'x' in o;", "result = String(o.x);",
            "result = o instanceof Array;" });
        return { "prototypes " + std::to_string(n) + ": " + use,
            "var o = {}; for (var i = 0; i < " + std::to_string(n) + "; i++) { o = Object.create(o); }", use,
            n <= 100 || use.find("o.x") != std::string::npos || use.find("instanceof") != std::string::npos };
    }

    // Loops and destructuring that keep nothing on the stack.
    Source loop()
    {
        if (pick(0, 1) == 0) {
            const int n = pick(1, 6000);
            return { "loops " + std::to_string(n), "",
                "var c = 0; for (var i = 0; i < " + std::to_string(n)
                    + "; i++) { for (var x of [1]) { c++; } for (var y of 'ab') { c++; } } result = c;",
                true };
        }
        const int n = pick(1, 1500);
        return { "destructuring " + std::to_string(n), "",
            "var [" + repeated("a# = #", n, ", ") + "] = [7]; result = a0 + a" + std::to_string(n - 1) + ";", true };
    }

    // Regular expressions of groups with quantifiers nested in one another
    // or side by side, made at run time or written in a source, matched.
    Source nestedPattern()
    {
        const bool nested = pick(0, 3) != 0;
        // (Past a few thousand, the engine without the guards takes gigabytes.)
        const int n = nested ? length(60, 128, 1500) : length(100, 1000, 2500);
        const std::string group = oneOf({ "(?:", "(" });
        const std::string quantifier = oneOf({ "*", "+", "?", "{1,2}" });
        const std::string pattern = nested ? "'" + group + "'.repeat(" + std::to_string(n) + ") + 'a' + ')" + quantifier
                + "'.repeat(" + std::to_string(n) + ")"
                                           : "'" + group + "a)" + quantifier + "'.repeat(" + std::to_string(n) + ")";
        const std::string use = oneOf({ "result = String(new RegExp(p).test('aaa'));",
            "result = String('aaa'.match(p) !== null);", "result = String(eval('/' + p + '/').test('aaa'));" });
        return { std::string(nested ? "nested " : "side by side ") + std::to_string(n) + " " + group + quantifier + ": "
                + use,
            "var p = " + pattern + ";", use, false };
    }

    // Promise jobs and chains: reactions and thenables the engine makes and
    // posts, which never run, from arrays, generators and iterators of the
    // script's own, and chains of `then`.
    Source promiseJobs()
    {
        const int n = length(100, 5000, 100000);
        const std::string count = std::to_string(n);
        const std::string made = oneOf({ "Promise.all(new Array(" + count + ").fill(1))",
            "Promise.race(new Array(" + count + ").fill(Promise.resolve(1)))", "Promise.all(g(" + count + "))",
            "Promise.race(g(" + count + "))", "Promise.all(it)",
            "Promise.all(new Array(" + count + ").fill({ then: function (f) { f(1); } }))", "chain" });
        const std::string setup = "function* g(k) { for (var i = 0; i < k; i++) { yield i; } } var it = {}; "
                                  "it[Symbol.iterator] = function () { return new Array("
            + count + ").fill(1).values(); };";
        const std::string body = made == "chain" ? "var p = Promise.resolve(1); for (var i = 0; i < " + count
                + "; i++) { p = p.then(function (v) { return v + 1; }); } result = typeof p.then;"
                                                 : "result = typeof " + made + ".then;";
        return { "promise jobs " + made, setup, body, true };
    }

    // Functions the engine makes while the script runs, which call one
    // another natively: element functions of Promise.all calling the one
    // before through their capabilities, class constructors without code
    // calling their parents'; and objects of those kinds as the links of a
    // prototype chain.
    Source functionsMadeInARun()
    {
        const int n = length(100, 2000, 20000);
        const std::string count = std::to_string(n);
        const std::string kind = oneOf({ "elements", "classes", "resolvers", "executors", "revokes" });
        if (kind == "elements") {
            return { "element functions " + count,
                "var res = function () { return 1; }; var noop = function () {}; for (var i = 0; i < " + count
                    + "; i++) { (function (prev) { var C = function (ex) { ex(prev, noop); }; C.resolve = function "
                      "(v) { return v; }; Promise.all.call(C, [{ then: function (ok) { res = ok; } }]); })(res); }",
                "result = res(1);", n <= 100 };
        }
        if (kind == "classes") {
            return { "default class constructors " + count,
                "var C = class {}; var up = function (B) { return class extends B {}; }; for (var i = 0; i < " + count
                    + "; i++) { C = up(C); }",
                "result = new C() instanceof C;", n <= 100 };
        }
        const std::string link = kind == "resolvers"
            ? "(function () { var r; new Promise(function (f) { r = f; }); return r; })()"
            : kind == "executors"
            ? "(function () { var x; Promise.resolve.call(function (e) { x = e; e(Object, Object); }, 1); return x; "
              "})()"
            : "Proxy.revocable({}, {}).revoke";
        return { kind + " as a prototype chain of " + count,
            "var a = []; for (var i = 0; i < " + count + "; i++) { a.push(" + link
                + "); } for (var i = 0; i + 1 < a.length; i++) { Object.setPrototypeOf(a[i], a[i + 1]); } var o = "
                  "a[0];",
            oneOf({ "o.y = 1; result = o.y;", "result = 'x' in o;" }), n <= 100 };
    }

    std::mt19937 m_random;
    const std::vector<std::function<Source()>> m_families {
        [this] { return boundChain(); },
        [this] { return builtInGetter(); },
        [this] { return ownIterator(); },
        [this] { return proxyChain(); },
        [this] { return frameNearTheLimit(); },
        [this] { return prototypeChain(); },
        [this] { return loop(); },
        [this] { return nestedPattern(); },
        [this] { return promiseJobs(); },
        [this] { return functionsMadeInARun(); },
    };
};

TEST(StackStepsDifferentialTest, TheGuardRefusesWhatEndsTheEngineAndRunsWhatFits)
{
    const int cases = kelo::testing::environmentNumber("KELO_STACK_CASES", 150);
    const unsigned seed = static_cast<unsigned>(kelo::testing::environmentNumber("KELO_STACK_SEED", 20270116));
    MainScriptEngine engine(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SourceGenerator generator(seed);
    int ended = 0;
    int same = 0;
    for (int i = 0; i < cases; ++i) {
        const Source source = generator.next();
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i) + ": " + source.family);
        const kelo::testing::BareOutcome child
            = kelo::testing::runBareEngine(dir, QByteArray::fromStdString(program(source)), source.family);
        // A source the guard lets through that ends the engine ends this
        // process here.
        const ScriptResult result
            = kelo::testing::runText(engine, QStringLiteral("t"), QString::fromStdString(program(source)));
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        const QString value = result.returnValue.toString();
        const bool refused = value.startsWith(QStringLiteral("RangeError: "));
        if (child.ended) {
            EXPECT_TRUE(refused) << "the engine ends on a source the guard runs: " << value.toStdString();
            ++ended;
        } else if (source.fits || !refused) {
            EXPECT_EQ(value.toStdString(), child.value.toStdString());
            same += value == child.value ? 1 : 0;
        }
    }
    // Both kinds of outcome were met.
    EXPECT_GT(ended, cases / 10);
    EXPECT_GT(same, cases / 4);
}

} // namespace
