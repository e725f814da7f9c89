// Every built-in of the script engine against the engine itself: each called
// on values of 700,000 elements in a child program of the engine without the
// program's guards (tests/bareengine) and in one of the engine with them
// (tests/guardedengine), several of each side by side. Where the bare engine
// ends, the guarded one refuses the call with a RangeError; anywhere else it
// gives what the bare engine gives. And each called on lengths backed by
// nothing (2 ** 53 - 1, 2 ** 32 - 1) in the guarded engine, interrupted
// shortly after each call began: each answers soon after the interrupt.
#include "builtinsweep.h"

#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/timefactor.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Outcome {
    bool answered = false;
    // The program ended, or did not answer in time, on this case.
    bool ended = false;
    bool timedOut = false;
    QString value;
    qint64 milliseconds = 0;
    // With a memory limit: the most the child's memory grew in the case, and
    // the milliseconds from the interruption at the limit to the answer (-1
    // where it was not interrupted).
    qint64 grownBytes = 0;
    qint64 millisecondsAfterTheLimit = -1;
};

// A child answers this many cases, then a new one goes on: the bare engine
// takes the description of every symbol it collects off its count of the
// memory of strings, which it never added there; after two symbols of
// 700,000 characters the count wraps below zero and every allocation runs a
// collection (a join of 700,000 numbers took 26 s after 900 cases of the
// sweep, 0.2 s in a new child).
constexpr int casesPerChild = 100;

// Runs `cases` in `program`, in a new child after each case that ended one
// and after every casesPerChild cases.
std::vector<Outcome> runInChildren(const QString& program, const QString& file, int count,
    std::optional<int> interruptAfter, std::chrono::milliseconds caseLimit)
{
    std::vector<Outcome> outcomes(static_cast<std::size_t>(count));
    int first = 0;
    while (first < count) {
        QProcess child;
        QStringList arguments { QStringLiteral("--cases"), file, QString::number(first) };
        if (interruptAfter) {
            arguments << QString::number(*interruptAfter);
        }
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(program, arguments);
        if (!child.waitForStarted(kelo::testing::scaledSeconds(30) * 1000)) {
            ADD_FAILURE() << "cannot start " << program.toStdString();
            return outcomes;
        }
        int next = first;
        bool timedOut = false;
        for (;;) {
            while (!child.canReadLine() && child.state() == QProcess::Running) {
                if (!child.waitForReadyRead(static_cast<int>(caseLimit.count()))) {
                    timedOut = child.state() == QProcess::Running;
                    break;
                }
            }
            if (!child.canReadLine()) {
                break;
            }
            const QList<QByteArray> fields = child.readLine().trimmed().split('\t');
            if (fields.size() < 3) {
                continue;
            }
            const int index = fields[0].toInt();
            Outcome& outcome = outcomes[static_cast<std::size_t>(index)];
            outcome.answered = true;
            outcome.value = QString::fromUtf8(fields[1]);
            outcome.milliseconds = fields[2].toLongLong();
            outcome.grownBytes = fields.size() > 3 ? fields[3].toLongLong() : 0;
            outcome.millisecondsAfterTheLimit = fields.size() > 4 ? fields[4].toLongLong() : -1;
            next = index + 1;
            if (next - first >= casesPerChild) {
                break;
            }
        }
        const bool enough = next - first >= casesPerChild;
        if (timedOut || enough) {
            child.kill();
        }
        child.waitForFinished(kelo::testing::scaledSeconds(30) * 1000);
        if (enough) {
            first = next;
            continue;
        }
        if (next < count) {
            outcomes[static_cast<std::size_t>(next)].ended = true;
            outcomes[static_cast<std::size_t>(next)].timedOut = timedOut;
        }
        first = next + 1;
    }
    return outcomes;
}

// The cases split among `shards` children of each program, run side by side.
std::map<QString, std::vector<Outcome>> runSharded(const QTemporaryDir& dir, const QStringList& programs,
    const QStringList& cases, int shards, std::optional<int> interruptAfter, std::chrono::milliseconds caseLimit)
{
    struct Shard {
        QString program;
        QString file;
        std::vector<int> indices;
        std::vector<Outcome> outcomes;
    };
    std::vector<Shard> work;
    for (const QString& program : programs) {
        for (int s = 0; s < shards; ++s) {
            Shard shard { program, dir.filePath(QStringLiteral("%1-%2.json").arg(work.size()).arg(s)), {}, {} };
            QJsonArray texts;
            for (int i = s; i < cases.size(); i += shards) {
                shard.indices.push_back(i);
                texts.append(cases[i]);
            }
            QFile file(shard.file);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(QJsonObject { { QStringLiteral("prelude"), kelo::testing::builtinSweepPrelude() },
                                         { QStringLiteral("cases"), texts } })
                           .toJson(QJsonDocument::Compact));
            work.push_back(std::move(shard));
        }
    }
    std::vector<std::thread> threads;
    for (Shard& shard : work) {
        threads.emplace_back([&shard, interruptAfter, caseLimit] {
            shard.outcomes = runInChildren(
                shard.program, shard.file, static_cast<int>(shard.indices.size()), interruptAfter, caseLimit);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::map<QString, std::vector<Outcome>> outcomes;
    for (const Shard& shard : work) {
        std::vector<Outcome>& all = outcomes[shard.program];
        all.resize(static_cast<std::size_t>(cases.size()));
        for (std::size_t i = 0; i < shard.indices.size(); ++i) {
            all[static_cast<std::size_t>(shard.indices[i])] = shard.outcomes[i];
        }
    }
    return outcomes;
}

const QString bareEngine = QStringLiteral(KELO_BARE_SCRIPT_ENGINE);
const QString guardedEngine = QStringLiteral(KELO_GUARDED_SCRIPT_ENGINE);

class BuiltinSweepTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The cases of a sweep, as the bare engine lists its built-ins.
    QStringList sweepCases(const char* sweep) { return listed(QStringLiteral("sweep.sweepCases(\"%1\")").arg(sweep)); }

    // The case texts a call of the prelude lists, in the bare engine.
    QStringList listed(const QString& listing)
    {
        const QString file = dir.filePath(QStringLiteral("list.json"));
        QFile list(file);
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(QJsonDocument(QJsonObject { { QStringLiteral("prelude"), kelo::testing::builtinSweepPrelude() },
                                     { QStringLiteral("cases"), QJsonArray { listing } } })
                       .toJson(QJsonDocument::Compact));
        list.close();
        QProcess child;
        child.start(bareEngine, { QStringLiteral("--cases"), file, QStringLiteral("0") });
        EXPECT_TRUE(child.waitForFinished(kelo::testing::scaledSeconds(60) * 1000));
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\t');
        QStringList cases;
        if (fields.size() >= 2) {
            for (const QJsonValue& text : QJsonDocument::fromJson(fields[1]).array()) {
                cases.append(text.toString());
            }
        }
        return cases;
    }

    // Settings, data and cache folders of the test's own, which the guarded
    // engine's children read.
    kelo::testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
};

// The slowest cases of each program, for the sweep's own run time.
void printSlowest(const QStringList& cases, const std::map<QString, std::vector<Outcome>>& outcomes)
{
    for (const auto& [program, all] : outcomes) {
        std::vector<std::pair<qint64, int>> times;
        qint64 total = 0;
        for (int i = 0; i < cases.size(); ++i) {
            total += all[static_cast<std::size_t>(i)].milliseconds;
            times.emplace_back(all[static_cast<std::size_t>(i)].milliseconds, i);
        }
        std::sort(times.rbegin(), times.rend());
        std::cout << program.section(QLatin1Char('/'), -1).toStdString() << ": " << total << " ms in all, slowest:\n";
        for (std::size_t i = 0; i < std::min<std::size_t>(5, times.size()); ++i) {
            std::cout << "  " << times[i].first << " ms " << cases[times[i].second].toStdString() << "\n";
        }
    }
}

bool refusedByAGuard(const QString& value)
{
    return value.contains(QStringLiteral("threw Error: RangeError | "))
        && (value.contains(QStringLiteral("more than the script stack holds"))
            || value.contains(QStringLiteral("(program setting script/")));
}

// The engine's own refusal of a call on a full stack, which a guard may make
// it give (a native callback called through a script function).
bool refusedByTheEngine(const QString& value)
{
    return value.contains(QStringLiteral("threw Error: RangeError | Maximum call stack size exceeded."));
}

// The outcome without the message of an error, which differs between the
// engines where a guard answers in place of the engine.
QString withoutMessage(const QString& value)
{
    const QString script = QStringLiteral("script ");
    const QString plain = value.startsWith(script) ? value.mid(script.size()) : value;
    return plain.section(QStringLiteral(" | "), 0, 0);
}

// Built-ins whose answer is the time or chance, compared by its kind.
bool changesByItself(const QString& text)
{
    return text.startsWith(QStringLiteral("sweep.run(this, \"Date\", \"value\""))
        || text.startsWith(QStringLiteral("sweep.run(this[\"Date\"], \"now\""))
        || text.startsWith(QStringLiteral("sweep.run(this[\"Math\"], \"random\""));
}

// Array.prototype.fill and includes read their first arguments without
// checking that they were given: called with none, the bare engine answers
// with whatever the stack held there (a RangeError, a fill with a number,
// false for a search of holes), which no guard can give.
bool readsArgumentsNotGiven(const QString& text)
{
    const QString array = QStringLiteral("sweep.run(this[\"Array\"][\"prototype\"], ");
    return text.endsWith(QStringLiteral(", [])"))
        && (text.startsWith(array + QStringLiteral("\"fill\", \"value\""))
            || text.startsWith(array + QStringLiteral("\"includes\", \"value\"")));
}

// The program's own JSON.parse (a method of the program, one or two
// arguments) throws an Error of its own for a call without any.
bool programsOwn(const QString& text)
{
    return text.startsWith(QStringLiteral("sweep.run(this[\"JSON\"], \"parse\", \"value\", \"holder\", [])"));
}

// The function a case calls.
std::string builtinOf(const QString& text)
{
    return text.section(QStringLiteral(", \""), 0, 1).toStdString();
}

TEST_F(BuiltinSweepTest, EveryBuiltInOnValuesOf700000ElementsRunsAsTheBareEngineOrIsRefused)
{
    const QStringList cases = sweepCases("elements");
    ASSERT_GT(cases.size(), 5000);
    const auto outcomes = runSharded(dir, { bareEngine, guardedEngine }, cases, 2, std::nullopt,
        std::chrono::milliseconds(kelo::testing::scaledSeconds(60) * 1000));
    const std::vector<Outcome>& bare = outcomes.at(bareEngine);
    const std::vector<Outcome>& guarded = outcomes.at(guardedEngine);
    std::set<std::string> endingBare;
    std::set<std::string> refused;
    for (int i = 0; i < cases.size(); ++i) {
        const Outcome& b = bare[static_cast<std::size_t>(i)];
        const Outcome& g = guarded[static_cast<std::size_t>(i)];
        SCOPED_TRACE(cases[i].toStdString());
        if (g.ended || !g.answered) {
            ADD_FAILURE() << (g.timedOut ? "the guarded engine did not answer" : "the guarded engine ended");
            continue;
        }
        if (b.ended) {
            // A guard's own script in place of the built-in walks without
            // the stack.
            endingBare.insert(builtinOf(cases[i]));
            if (!g.value.startsWith(QStringLiteral("script "))) {
                EXPECT_TRUE(refusedByAGuard(g.value) || refusedByTheEngine(g.value))
                    << "the bare engine ends, the guarded one gives " << g.value.toStdString();
                refused.insert(builtinOf(cases[i]));
            }
            continue;
        }
        if (!b.answered) {
            ADD_FAILURE() << "the bare engine did not answer";
            continue;
        }
        if (refusedByAGuard(g.value)) {
            // A limit of the program's settings, which the bare engine has
            // not, or a refusal before the first step of a walk that threw
            // in the bare engine (a copy onto elements that cannot be
            // written).
            EXPECT_TRUE(g.value.contains(QStringLiteral("(program setting script/"))
                || withoutMessage(b.value).startsWith(QStringLiteral("threw")))
                << "refused where the bare engine runs it: " << g.value.toStdString() << " / " << b.value.toStdString();
            continue;
        }
        if (readsArgumentsNotGiven(cases[i])) {
            continue;
        }
        if (g.value.startsWith(QStringLiteral("script ")) || programsOwn(cases[i])) {
            // A guard's own script in place of the built-in (an iterator that
            // counts its steps, JSON.stringify, Reflect.apply): the same kind
            // of answer.
            EXPECT_EQ(withoutMessage(g.value).startsWith(QStringLiteral("threw")),
                withoutMessage(b.value).startsWith(QStringLiteral("threw")))
                << g.value.toStdString() << " / " << b.value.toStdString();
        } else if (changesByItself(cases[i])) {
            EXPECT_EQ(withoutMessage(g.value).section(QLatin1Char(' '), 0, 0).toStdString(),
                withoutMessage(b.value).section(QLatin1Char(' '), 0, 0).toStdString());
        } else {
            EXPECT_EQ(withoutMessage(g.value).toStdString(), withoutMessage(b.value).toStdString());
        }
    }
    // The sweep reaches what it is for: built-ins the bare engine cannot take
    // at this size, which the guards refuse.
    EXPECT_FALSE(refused.empty());
    std::cout << "built-ins that end the bare engine on 700000 elements:\n";
    for (const std::string& name : endingBare) {
        std::cout << "  " << name << (refused.count(name) ? ", refused" : ", a guard's script") << "\n";
    }
    printSlowest(cases, outcomes);
}

// The guards' own walks of long lengths give what the engine's give: the
// result, and the elements read and callbacks called on the way, of each
// built-in walked, on lengths a little above what is left to the engine.
TEST_F(BuiltinSweepTest, TheGuardsWalksOfLongLengthsGiveWhatTheEnginesWalksGive)
{
    const QStringList cases = listed(QStringLiteral("sweep.walkCases()"));
    ASSERT_GT(cases.size(), 200);
    const auto outcomes = runSharded(dir, { bareEngine, guardedEngine }, cases, 2, std::nullopt,
        std::chrono::milliseconds(kelo::testing::scaledSeconds(60) * 1000));
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].toStdString());
        const Outcome& b = outcomes.at(bareEngine)[static_cast<std::size_t>(i)];
        const Outcome& g = outcomes.at(guardedEngine)[static_cast<std::size_t>(i)];
        ASSERT_TRUE(b.answered && g.answered);
        EXPECT_EQ(g.value.toStdString(), b.value.toStdString());
    }
}

TEST_F(BuiltinSweepTest, EveryBuiltInOnALengthBackedByNothingAnswersSoonAfterItsRunIsInterrupted)
{
    const QStringList cases = sweepCases("lengths");
    ASSERT_GT(cases.size(), 5000);
    // A walk of a length of 2 ** 53 - 1 takes years, of 2 ** 32 - 1 minutes:
    // each case is interrupted after a tenth of a second, and must answer
    // well before a walk of that length could end.
    constexpr int interruptAfter = 100;
    const auto caseLimit = std::chrono::milliseconds(kelo::testing::scaledSeconds(10) * 1000);
    const auto outcomes = runSharded(dir, { guardedEngine }, cases, 4, interruptAfter, caseLimit);
    const std::vector<Outcome>& guarded = outcomes.at(guardedEngine);
    for (int i = 0; i < cases.size(); ++i) {
        const Outcome& g = guarded[static_cast<std::size_t>(i)];
        SCOPED_TRACE(cases[i].toStdString());
        EXPECT_FALSE(g.ended) << (g.timedOut ? "no answer long after the run was interrupted"
                                             : "the guarded engine ended");
    }
    printSlowest(cases, outcomes);
}

// JSON.stringify writes plain data in the engine's own walk, which no
// interruption reaches (700 million values: more than 20 s); the guard has
// the built-in write it a piece at a time, between which the run's
// interruption is seen, and its own look at the data stops too: interrupted
// half a second in, each answers soon after. What it writes is the bare
// engine's (TheGuardsWalksOfLongLengthsGiveWhatTheEnginesWalksGive).
TEST_F(BuiltinSweepTest, ALongJsonTextOfPlainDataEndsSoonAfterItsRunIsInterrupted)
{
    const QStringList cases = listed(QStringLiteral("sweep.jsonInterruptCases()"));
    ASSERT_EQ(cases.size(), 3);
    constexpr int interruptAfter = 500;
    const auto caseLimit = std::chrono::milliseconds(interruptAfter + kelo::testing::scaledSeconds(10) * 1000);
    const auto outcomes = runSharded(dir, { guardedEngine }, cases, 1, interruptAfter, caseLimit);
    for (int i = 0; i < cases.size(); ++i) {
        const Outcome& g = outcomes.at(guardedEngine)[static_cast<std::size_t>(i)];
        SCOPED_TRACE(cases[i].toStdString());
        EXPECT_FALSE(g.ended) << (g.timedOut ? "no answer long after the run was interrupted"
                                             : "the guarded engine ended");
        EXPECT_EQ(g.value.toStdString(), "Error: Error: Interrupted");
        // Well before the engine's own walk could end.
        EXPECT_LT(g.milliseconds, interruptAfter + kelo::testing::scaledSeconds(5) * 1000);
    }
    printSlowest(cases, outcomes);
}

// Built-ins that make more than a run's memory limit in a single call, in the
// guarded engine interrupted as the program's run watch interrupts a run
// once its memory has grown past the limit: each ends with the interruption,
// its memory grown by not much more than the limit (where the built-in went
// on to its end, by gigabytes), and answers soon after the interruption, well
// before such a built-in could end. What they give on inputs below the limit
// is the bare engine's (TheGuardsWalksOfLongLengthsGiveWhatTheEnginesWalksGive).
TEST_F(BuiltinSweepTest, BuiltInsMakingMoreThanTheRunsMemoryLimitEndAtTheLimit)
{
    const QStringList cases = listed(QStringLiteral("sweep.memoryCases()"));
    ASSERT_GT(cases.size(), 20);
    constexpr qint64 limit = qint64(128) << 20;
    qputenv("KELO_CASE_MEMORY_LIMIT", QByteArray::number(limit));
    const auto outcomes = runSharded(dir, { guardedEngine }, cases, 2, std::nullopt,
        std::chrono::milliseconds(kelo::testing::scaledSeconds(60) * 1000));
    qunsetenv("KELO_CASE_MEMORY_LIMIT");
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].toStdString());
        const Outcome& g = outcomes.at(guardedEngine)[static_cast<std::size_t>(i)];
        if (!g.answered || g.ended) {
            ADD_FAILURE() << (g.timedOut ? "the guarded engine did not answer" : "the guarded engine ended");
            continue;
        }
        EXPECT_EQ(g.value.toStdString(), "Error: Error: Interrupted");
        EXPECT_LT(g.grownBytes, 4 * limit) << "the built-in went on past the limit";
        EXPECT_GE(g.millisecondsAfterTheLimit, 0);
        EXPECT_LT(g.millisecondsAfterTheLimit, kelo::testing::scaledSeconds(2) * 1000)
            << "no answer long after the run was interrupted";
    }
    printSlowest(cases, outcomes);
}

// Values nested deeply into the natives that take them: every method of the
// script API (as the API's table lists them, so that a method added later is
// taken too), with the value in every place, in the guarded engine, which has
// the API; and the console's functions (as the console object has them) and
// JSON.stringify in both engines. The guarded engine never ends: the API
// refuses each with the RangeError of its depth check, and where the bare
// engine ends on a built-in the guarded one refuses it the same way; where
// the bare engine answers, the guarded one gives its answer, or the refusal
// for a value nested past the limit.
TEST_F(BuiltinSweepTest, DeepValuesIntoEveryNativeMethodEndNothingAndAreRefused)
{
    struct Deep {
        std::string make;
        bool pastTheLimit;
    };
    const std::vector<Deep> deepValues {
        { "(function () { var a = 1; for (var i = 0; i < 300000; i++) { a = [a]; } return a; })()", true },
        { "(function () { var o = {}; for (var i = 0; i < 300000; i++) { o = { a: o }; } return o; })()", true },
        { "(function () { var v = 1; for (var i = 0; i < 300000; i++) { v = i % 2 ? { a: [v] } : [{ b: v }]; } "
          "return v; })()",
            true },
        // Nested by getters as the value is read: nothing stored is deep.
        { "(function () { var n = 0; var endless = function () { var o = {}; Object.defineProperty(o, 'a', { "
          "enumerable: true, get: function () { return ++n < 300000 ? endless() : 1; } }); return o; }; "
          "return endless(); })()",
            true },
        { "(function () { var a = 1; for (var i = 1; i < 1000; i++) { a = [a]; } return a; })()", false },
    };
    QStringList apiCases;
    for (const kelo::backend::ScriptApiModuleDoc& module : kelo::backend::scriptApiModuleDocs()) {
        for (const kelo::backend::ScriptApiFunctionDoc& function : module.functions) {
            if (function.parameters.empty()) {
                continue;
            }
            std::string arguments;
            for (std::size_t i = 0; i < function.parameters.size(); ++i) {
                arguments += i == 0 ? "d" : ", d";
            }
            for (const Deep& deep : deepValues) {
                if (deep.pastTheLimit) {
                    apiCases.append(QString::fromStdString("(function () { var d = " + deep.make + "; try { kelo."
                        + module.path + '.' + function.name + '(' + arguments
                        + "); return 'ran'; } catch (e) { return e.name + ': ' + e.message; } })()"));
                }
            }
        }
    }
    ASSERT_GT(apiCases.size(), 300);
    const auto api = runSharded(dir, { guardedEngine }, apiCases, 4, std::nullopt,
        std::chrono::milliseconds(kelo::testing::scaledSeconds(60) * 1000));
    for (int i = 0; i < apiCases.size(); ++i) {
        SCOPED_TRACE(apiCases[i].toStdString());
        const Outcome& g = api.at(guardedEngine)[static_cast<std::size_t>(i)];
        ASSERT_TRUE(g.answered && !g.ended) << (g.timedOut ? "the guarded engine did not answer" : "it ended");
        EXPECT_TRUE(g.value.startsWith(QStringLiteral("RangeError: "))
            && g.value.endsWith(QStringLiteral("(): A value nested deeper than 1000 levels")))
            << g.value.toStdString();
    }

    QStringList builtInCases;
    std::vector<bool> pastTheLimit;
    for (const Deep& deep : deepValues) {
        builtInCases.append(QString::fromStdString("(function () { var d = " + deep.make
            + "; return Object.getOwnPropertyNames(console).filter(function (n) { return typeof console[n] === "
              "'function'; }).map(function (n) { try { console[n]('x', d, [d]); return n + ' ran'; } catch (e) { "
              "return n + ' ' + e.name + ': ' + e.message; } }).join('; '); })()"));
        pastTheLimit.push_back(deep.pastTheLimit);
        builtInCases.append(QString::fromStdString("(function () { var d = " + deep.make
            + "; try { return String(JSON.stringify(d).length); } catch (e) { return e.name + ': ' + e.message; } "
              "})()"));
        pastTheLimit.push_back(deep.pastTheLimit);
    }
    // The bare engine with the console the program's engine has.
    qputenv("KELO_BARE_ENGINE_CONSOLE", "1");
    const auto builtIns = runSharded(dir, { bareEngine, guardedEngine }, builtInCases, 2, std::nullopt,
        std::chrono::milliseconds(kelo::testing::scaledSeconds(60) * 1000));
    qunsetenv("KELO_BARE_ENGINE_CONSOLE");
    bool bareEnded = false;
    for (int i = 0; i < builtInCases.size(); ++i) {
        SCOPED_TRACE(builtInCases[i].toStdString());
        const Outcome& b = builtIns.at(bareEngine)[static_cast<std::size_t>(i)];
        const Outcome& g = builtIns.at(guardedEngine)[static_cast<std::size_t>(i)];
        ASSERT_TRUE(g.answered && !g.ended) << (g.timedOut ? "the guarded engine did not answer" : "it ended");
        const bool refused = g.value.contains(QStringLiteral("RangeError: "))
            && g.value.contains(QStringLiteral(": a value nested deeper than 1000 levels"));
        if (b.ended) {
            bareEnded = true;
            EXPECT_TRUE(refused) << "the bare engine ends, the guarded one gives " << g.value.toStdString();
        } else if (!(refused && pastTheLimit[static_cast<std::size_t>(i)])) {
            EXPECT_EQ(g.value.toStdString(), b.value.toStdString());
        }
    }
    // The cases reach what they are for: values the bare engine cannot take.
    EXPECT_TRUE(bareEnded);
}

} // namespace
