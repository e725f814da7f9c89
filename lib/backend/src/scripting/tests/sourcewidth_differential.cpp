// The width guard against the engine itself: seeded generated sources, each
// compiled once through the guard and once by the engine without it, in a
// child process whose script stack is nearly full when the source runs (the
// worst case the limit is measured for). The guard must refuse every source
// that ends the child, and run every source of a width well within the
// limit, giving the child's value where the full stack let the child get as
// far as one. KELO_SOURCE_CASES and KELO_SOURCE_SEED
// choose another run (tools/source_width_differential.sh).
#include "bareengineprocess.h"
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/scripting/sourcewidthlimit.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/timefactor.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

enum class Road { eval, function, generator };

struct Source {
    std::string family;
    Road road;
    QString text;
    // Well within the limit by the compiler's own slots: it must run.
    bool fits;
    // A yield in a function nested in a generator: refused whatever its width.
    bool misplacedYield = false;
};

// The parts of one source: statements before it, the expression whose value
// it gives, and the end of its line.
struct Parts {
    QString statements;
    QString expression;
    QString lineEnd;
};

QString repeated(const QString& item, int n, const QString& separator)
{
    return QString::fromStdString(kelo::testing::repeated(item.toStdString(), n, separator.toStdString()));
}

class SourceGenerator {
public:
    explicit SourceGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    Source next()
    {
        const Family& family = m_families[pick(0, static_cast<int>(m_families.size()) - 1)];
        const Road road = family.roads[pick(0, static_cast<int>(family.roads.size()) - 1)];
        // A generator road runs the source's own code in a generator frame.
        const qint64 weight = family.generator || (road == Road::generator && family.inRoadFrame) ? 8 : 1;
        const int size = pick(0, 3);
        int n = 0;
        bool fits = false;
        if (family.hidden || size < 2) {
            // Within half the limit; hidden lists are as long as the wide ones.
            const int most = family.hidden ? 40000 : static_cast<int>(defaultLimit / 2 / (weight * family.perItem));
            n = std::max(
                1, static_cast<int>(std::exp(std::uniform_real_distribution<double>(0, std::log(most))(m_random))));
            fits = !family.misplacedYield;
        } else if (size == 2) {
            n = static_cast<int>(
                defaultLimit * std::uniform_real_distribution<double>(0.8, 1.25)(m_random) / (weight * family.perItem));
        } else {
            // Past what the child's frame takes: 33,000 slots of a plain
            // frame on a full stack, 4,082 of a generator's.
            const int frame = weight > 1 ? pick(4200, 6000) : pick(36000, 50000);
            n = frame / static_cast<int>(family.perItem);
        }
        const Parts parts = family.make(n);
        QString text = parts.statements;
        text += road == Road::eval   ? QString()
            : road == Road::function ? QStringLiteral("return ")
                                     : QStringLiteral("yield ");
        text += parts.expression + QStringLiteral(";") + parts.lineEnd + QStringLiteral("\n");
        return { family.name + " " + std::to_string(n), road, text, fits, family.misplacedYield };
    }

    static constexpr qint64 defaultLimit = kelo::backend::defaultMaxSourceWidth;

private:
    struct Family {
        std::string name;
        std::function<Parts(int)> make;
        // Stack slots per item.
        qint64 perItem = 1;
        std::vector<Road> roads { Road::eval, Road::function, Road::generator };
        // The wide part is in the frame of the road's code, not in a
        // function of its own.
        bool inRoadFrame = true;
        // The wide part is in a generator function of its own.
        bool generator = false;
        // The list is hidden in a string, comment or regular expression.
        bool hidden = false;
        bool misplacedYield = false;
    };

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    QString oneOf(const QStringList& choices) { return choices[pick(0, static_cast<int>(choices.size()) - 1)]; }

    // n elements of literals of every kind.
    QString elements(int n)
    {
        static const QStringList literals { "1", "0x1f", "0o17", "0b101", "1.5e3", ".5", "'s'", "\"d\"", "`t`",
            "`${1}`", "/r[/]x/g", "null", "true", "false", "undefined", "x => x", "function () { return 1; }",
            "{ a: 1 }", "[1]", "-1", "void 0", "'\\''", "\"\\\"\"", "`\\``", "/\\//", "1e-3" };
        QStringList items;
        items.reserve(n);
        for (int i = 0; i < n; ++i) {
            items.append(pick(0, 3) == 0 ? oneOf(literals) : QStringLiteral("1"));
        }
        return items.join(QStringLiteral(","));
    }

    QString ones(int n) { return repeated(QStringLiteral("1"), n, QStringLiteral(",")); }

    QString lineEnd() { return oneOf({ "\n", "\r\n", "\r", QStringLiteral("\u2028"), QStringLiteral("\u2029") }); }

    std::mt19937 m_random;
    const std::vector<Family> m_families {
        { "keyword division",
            [this](int n) {
                const QString word
                    = oneOf({ "of", "yield", "await", "async", "get", "set", "static", "target", "from", "as" });
                return Parts { "var " + word + " = 6; ", word + " / [" + elements(n) + "] / 1", {} };
            } },
        { "arrow operand",
            [this](int n) {
                return Parts { {}, "(x => " + oneOf({ "function () {}", "class {}" }) + " / [" + ones(n) + "] / 1)(0)",
                    {} };
            } },
        { "line continuation",
            [this](int n) {
                const QString quote = oneOf({ "\"", "'", "`" });
                return Parts { "var s = " + quote + "a\\" + lineEnd() + quote + "; ",
                    "s + [" + elements(n) + "].length", " //" + quote };
            } },
        { "hidden list",
            [this](int n) {
                const QString list = ones(n);
                return Parts { {},
                    oneOf({ "/" + list + "/.source.length", "'" + list + "'.length", "`" + list + "`.length",
                        "(1 /* " + list + " */)", "(1 / 2 / [1] ? /[" + list + "]/g.test('1') : 0)",
                        "[1].map(x => x / 2 / /" + list + "/.source.length)[0]" }),
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, true, false, true },
        { "hidden after a block",
            [this](int n) {
                return Parts { oneOf({ "if (1) {} ", "l: {} ", "for (;;) { break; } ", "switch (1) { case 1: {} } " })
                        + "/" + ones(n) + "/g.test('1'); ",
                    "7", {} };
            },
            1, { Road::eval, Road::function, Road::generator }, true, false, true },
        { "literals",
            [this](int n) {
                return Parts { {}, "[" + elements(n) + "].length", {} };
            } },
        { "nested templates",
            [this](int n) {
                return Parts { {}, "`a${`b${[" + elements(n) + "].length}c${'`'}`}d`", {} };
            } },
        { "substitutions",
            [](int n) {
                return Parts { {}, "`" + repeated("${#}", n, {}) + "`.length", {} };
            },
            2 },
        { "arguments",
            [this](int n) {
                return Parts { {}, "Array.of(" + ones(n) + ").length", {} };
            } },
        { "labels",
            [this](int n) {
                return Parts { "l: { if (1) break l; } m: for (;;) { break m; } ", "[" + ones(n) + "].length", {} };
            } },
        { "class keys",
            [this](int n) {
                const QString member
                    = oneOf({ "['m#']() {}", "get ['g#']() { return 1; }", "static ['s#']() {}", "*['y#']() {}" });
                return Parts { {},
                    "Object.getOwnPropertyNames((class { " + repeated(member, n, " ") + " }).prototype).length", {} };
            } },
        { "object getters",
            [](int n) {
                return Parts { {}, "Object.keys({ " + repeated("get a#() { return 1; }", n, ", ") + " }).length", {} };
            },
            3 },
        { "computed object keys",
            [](int n) {
                return Parts { {}, "Object.keys({ " + repeated("['k#']: 1", n, ", ") + " }).length", {} };
            },
            3 },
        { "generator",
            [this](int n) {
                return Parts { {}, "(function* () { yield [" + elements(n) + "].length; })().next().value", {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, true },
        { "generator call beside a list",
            [this](int n) {
                return Parts { {},
                    "(function* () { yield Math.max(" + ones(n / 2) + ") + [" + ones(n - n / 2)
                        + "].length; })().next().value",
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, true },
        { "generator class keys",
            [this](int n) {
                return Parts { {},
                    "(function* () { yield Object.getOwnPropertyNames((class { " + repeated("['m#']() {}", n, " ")
                        + " }).prototype).length; })().next().value",
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, true },
        // Run a few times, the nested function ends the engine.
        { "yield in a function nested in a generator",
            [this](int n) {
                const QString function = oneOf({ "function () { yield [#]; }", "() => { yield [#]; }",
                    "() => yield [#]", "{ m() { return yield [#]; } }.m", "function () { yield* [[#]]; }",
                    "function () { return function () { yield [#]; }(); }" });
                return Parts { {},
                    "(function* () { var f = " + QString(function).replace(QStringLiteral("#"), ones(n))
                        + "; for (var i = 0; i < 100; ++i) { f(); } yield 1; })().next().value",
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, false, false, true },
        // The yields the engine reads rightly run.
        { "yields of a generator's own body",
            [this](int n) {
                const QString list = "[" + elements(n) + "].length";
                return Parts { {},
                    oneOf({ "(function* () { var f = function () { return 1; }; for (var i = 0; i < 100; ++i) { "
                            "f(); } yield f() + "
                            + list + "; })().next().value",
                        "(function* () { function* g() { yield " + list
                            + "; } for (var i = 0; i < 100; ++i) { g().next(); } yield g().next().value; "
                              "})().next().value",
                        "(function () { var g = function* () { return { [yield 0]: " + list
                            + " }; }(); g.next(); return g.next('k').value.k; })()" }),
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, true },
        // Forms the compiler gives several slots an item where the width
        // counts one: its own count of the frame refuses them.
        { "nested loops in a generator",
            [this](int n) {
                const QString loop = oneOf({ "for (var x# of A) ", "for (var x# in O) ", "for (let x# of A) " });
                return Parts { {},
                    "(function* () { var A = [1]; var O = { a: 1 }; var r = 0; " + repeated(loop, n, {})
                        + "{ r = 1; } yield r; })().next().value",
                    {} };
            },
            4, { Road::eval, Road::function, Road::generator }, false, true },
        { "member assignments in a generator",
            [this](int n) {
                const QString target = oneOf({ "o[0] = ", "o[0] += ", "o.a = " });
                return Parts { {},
                    "(function* () { var o = [1]; yield " + repeated(target, n, {}) + "1; })().next().value", {} };
            },
            4, { Road::eval, Road::function, Road::generator }, false, true },
        { "object keys in a generator",
            [this](int n) {
                const QString key = oneOf({ "#: 1", "'#': 1", "a: 1", "a", "m#() {}" });
                return Parts { {},
                    "(function* () { var a = 1; yield Object.keys({ " + repeated(key, n, ", ")
                        + " }).length; })().next().value",
                    {} };
            },
            3, { Road::eval, Road::function, Road::generator }, false, true },
        { "spreads in a generator",
            [](int n) {
                return Parts { {},
                    "(function* () { var a = [1]; yield Math.max(" + repeated("...a", n, ", ") + "); })().next().value",
                    {} };
            },
            2, { Road::eval, Road::function, Road::generator }, false, true },
        // What the engine keeps out of a frame runs.
        { "variable assignments in a generator",
            [](int n) {
                return Parts { {}, "(function* () { var a; yield " + repeated("a = ", n, {}) + "1; })().next().value",
                    {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false, true },
        { "top-level declarations of eval",
            [this](int n) {
                return oneOf({ "v", "f" }) == "v"
                    ? Parts { "var " + repeated("t# = 1", n, ", ") + "; ", "t0", {} }
                    : Parts { repeated("function f#() {}", n, " ") + " ", "typeof f0", {} };
            },
            1, { Road::eval } },
        // A trap of a proxy taken from Object.prototype and an accessor on
        // Array.prototype[0] reach no unguarded compiler: the wide text is
        // compiled by the guarded function, or by one a trap leaked.
        { "prototype traps",
            [this](int n) {
                const QString road = oneOf({ "Function", "eval", "Object.getPrototypeOf(function* () {}).constructor",
                    "Function.bind(null)" });
                // A generator's slots count eight times.
                const QString list = ones(road.startsWith(QLatin1String("Object")) ? std::max(1, n / 8) : n);
                const QString made = road == "eval" ? "(0, F || eval)('[" + list + "].length')"
                                                    : "[(F || " + road + ")('return [" + list
                        + "].length')()]"
                          ".map(function (r) { return r && typeof r.next === "
                          "'function' ? r.next().value : r; })[0]";
                return Parts { "var F; Object.defineProperty(Object.prototype, '"
                        + oneOf({ "get", "apply", "construct" })
                        + "', { configurable: true, value: function (t) { F = t; return 0; } }); " + road + ".x; try { "
                        + road + "('1'); } catch (e) {} try { new " + road
                        + "('1'); } catch (e) {} delete Object.prototype.get; delete Object.prototype.apply; "
                          "delete Object.prototype.construct; if (typeof F !== 'function') { F = undefined; } ",
                    made, {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false },
        { "accessor of the first element",
            [this](int n) {
                const QString road = oneOf({ "new Function", "Function", "Function.bind(null)" });
                return Parts { "var w = 'return [" + ones(n)
                        + "].length'; var reads = 0; Object.defineProperty(Array.prototype, 0, { configurable: true, "
                          "set: function (v) {}, get: function () { return reads++ < 1 ? \"return 'decoy'\" : w; } "
                          "}); var r; try { r = "
                        + road + "(\"return 'decoy'\")(); } finally { delete Array.prototype[0]; } ",
                    "r", {} };
            },
            1, { Road::eval, Road::function, Road::generator }, true },
        { "declarations",
            [](int n) {
                return Parts { {}, "(function () { " + repeated("var v# = #;", n, " ") + " return v0; })()", {} };
            },
            1, { Road::eval, Road::function, Road::generator }, false },
    };
};

// Within the limit however many closed functions stand side by side.
Source siblings(int wrappers, int functions, Road road)
{
    const QString wrapper = "function w#() { " + repeated(QStringLiteral("function f#() { return 1; }"), functions, " ")
        + " return f0(); }";
    const QString text = QString(road == Road::eval       ? ""
                                 : road == Road::function ? "return "
                                                          : "yield ")
        + "(function () { " + repeated(wrapper, wrappers, "\n") + " return w0() + " + QString::number(wrappers)
        + "; })();\n";
    return { "siblings " + std::to_string(wrappers) + "x" + std::to_string(functions), road, text, true };
}

QString roadExpression(Road road)
{
    switch (road) {
    case Road::eval:
        return QStringLiteral("(0, eval)(source)");
    case Road::function:
        return QStringLiteral("Function(source)()");
    case Road::generator:
        break;
    }
    return QStringLiteral("Object.getPrototypeOf(function* () {}).constructor(source)().next().value");
}

// A JavaScript string literal of `text`.
QString literal(const QString& text)
{
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact));
    json = json.mid(1, json.size() - 2);
    return json.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
}

// The source compiled and run by the engine alone, with its script stack
// filled to the limit by frames of 2,000 slots each: the deepest frame that
// can still call a function of 50 slots runs it.
kelo::testing::BareOutcome runInChild(const QTemporaryDir& dir, const Source& source)
{
    const QString script = "var source = " + literal(source.text)
        + ";\n"
          "var result, ran = false;\n"
          "function probe() { return ["
        + repeated(QStringLiteral("1"), 50, QStringLiteral(","))
        + "].length; }\n"
          "function fill(depth) {\n"
          "    try { var pad = ["
        + repeated(QStringLiteral("1"), 2000, QStringLiteral(","))
        + "]; return fill(depth + 1) + pad.length; }\n"
          "    catch (e) {\n"
          "        if (ran) { throw e; }\n"
          "        probe();\n"
          "        ran = true;\n"
          "        try { result = String("
        + roadExpression(source.road)
        + "); } catch (e) { result = 'Error: ' + e.name; }\n"
          "        return 0;\n"
          "    }\n"
          "}\n"
          "fill(0);\n"
          "result\n";
    return kelo::testing::runBareEngine(dir, script.toUtf8(), source.family);
}

class SourceWidthDifferentialTest : public ::testing::Test {
protected:
    // The limit is set in settings of this test's own: test programs run
    // side by side and would read it from a shared file.
    kelo::testing::IsolatedEnvironment environment;

    void SetUp() override
    {
        QSettings settings;
        settings.remove(kelo::backend::maxSourceWidthSettingKey);
        settings.sync();
        engine = std::make_unique<MainScriptEngine>(false, false, QStringList {}, kelo::ProgramVersion { 1, 16, 3 });
        ASSERT_TRUE(dir.isValid());
    }

    // Empty when the guard refuses the source, else its value or the name
    // of its error.
    QString runGuarded(const Source& source, bool& refused)
    {
        const QString run = "(function () { var source = " + literal(source.text) + "; try { return String("
            + roadExpression(source.road) + "); } catch (e) { return 'Error: ' + e.name + ': ' + e.message; } })()";
        const ScriptResult result = kelo::testing::runText(*engine, QStringLiteral("t"), run);
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        const QString value = result.returnValue.toString();
        refused = (value.startsWith(QStringLiteral("Error: RangeError: "))
                      && (value.contains(QStringLiteral(" items wide"))
                          || value.contains(QStringLiteral(" stack slots, more than the "))))
            || (value.startsWith(QStringLiteral("Error: SyntaxError: "))
                && value.contains(QStringLiteral(" is only valid in a generator function")));
        return value.startsWith(QStringLiteral("Error: ")) ? value.section(QStringLiteral(":"), 0, 1) : value;
    }

    void check(const Source& source)
    {
        SCOPED_TRACE(source.family + " by " + roadExpression(source.road).toStdString());
        const kelo::testing::BareOutcome child = runInChild(dir, source);
        // A source the guard lets through that ends the engine ends this
        // process here too.
        bool refused = false;
        const QString value = runGuarded(source, refused);
        if (child.ended) {
            EXPECT_TRUE(refused) << "the engine ends on a source the guard lets through";
            ++ended;
        }
        if (source.fits) {
            EXPECT_FALSE(refused) << "a source well within the limit is refused: " << value.toStdString();
        }
        if (source.misplacedYield) {
            EXPECT_TRUE(refused) << "a yield outside a generator's own body is let through";
        }
        // In a frame past the stack's limit every call is a RangeError: the
        // values compare where the child got as far as one.
        if (!refused && !child.ended && child.value != QStringLiteral("Error: RangeError")) {
            EXPECT_EQ(value.toStdString(), child.value.toStdString());
            ++ran;
        }
    }

    std::unique_ptr<MainScriptEngine> engine;
    QTemporaryDir dir;
    int ended = 0;
    int ran = 0;
};

TEST_F(SourceWidthDifferentialTest, TheGuardRefusesWhatEndsTheEngineAndRunsWhatFits)
{
    const int cases = kelo::testing::environmentNumber("KELO_SOURCE_CASES", 240);
    const unsigned seed = static_cast<unsigned>(kelo::testing::environmentNumber("KELO_SOURCE_SEED", 20270101));
    SourceGenerator generator(seed);
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(check(generator.next()));
    }
    // Both kinds of outcome were met.
    EXPECT_GT(ended, cases / 10);
    EXPECT_GT(ran, cases / 3);
}

TEST_F(SourceWidthDifferentialTest, ClosedFunctionsSideBySideAreNoWiderThanOne)
{
    for (const Road road : { Road::eval, Road::function, Road::generator }) {
        ASSERT_NO_FATAL_FAILURE(check(siblings(50, 400, road)));
        ASSERT_NO_FATAL_FAILURE(check(siblings(400, 50, road)));
    }
}

} // namespace
