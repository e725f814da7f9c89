// A long sort interrupted (its run's time limit, a stop, Ctrl+C) ends at the
// comparison where the interruption finds it: the engine's sort went on
// through all its comparisons, each answered at once, seconds past the
// limit for millions of elements. Whatever form the comparison takes (the
// engine's text order, the script's comparator, bound or plain), the
// elements stay as the comparisons answered before put them, each once, and
// the engine goes on.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

class SortStopTest : public ::testing::Test {
protected:
    // Runs `script`, which writes the file `signal` names once it waits in
    // an endless loop to be interrupted; the run is interrupted from then
    // on, as a time limit interrupts it from another thread.
    ScriptResult runInterruptedOnSignal(const QString& script)
    {
        std::atomic<bool> done { false };
        std::thread watchdog([this, &done] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (QFile::exists(signal)) {
                    engine.interruptRun("Error: Interrupted: enough");
                }
            }
        });
        const ScriptResult result = runText(engine, "sort", script);
        done = true;
        watchdog.join();
        return result;
    }

    QTemporaryDir dir;
    const QString signal = dir.filePath("waiting");
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(SortStopTest, AnInterruptedLongSortEndsAtTheComparisonItFindsTheRunInterruptedIn)
{
    // At the 200,000th comparison of about 2 million, a snapshot of the
    // elements, then the wait for the interruption.
    const std::string wait = "if (++calls === 200000) { seen = keys(a); kelo.io.fs.writeFile('" + signal.toStdString()
        + "', 'waiting'); for (;;) {} }";
    const std::string numbers = "for (var i = 0; i < 100000; i++) { a.push((i * 7919) % 100003); } "
                                "var keys = function (b) { return Array.prototype.slice.call(b); };";
    struct Case {
        std::string name;
        std::string setup;
        std::string sort;
    };
    const std::vector<Case> cases {
        { "a comparator", numbers, "a.sort(function (x, y) { " + wait + " return x - y; });" },
        // Elements with attributes of their own (whose getters the engine
        // calls before it compares): the comparator called by the guards'.
        { "a comparator of elements one of which is not enumerable",
            numbers
                + " Object.defineProperty(a, 5, { value: -1, writable: true, enumerable: false, configurable: true });",
            "a.sort(function (x, y) { " + wait + " return x - y; });" },
        { "a bound comparator", numbers,
            "a.sort(function (x, y) { " + wait + " return this.sign * (x - y); }.bind({ sign: -1 }));" },
        { "an arrow comparator on a receiver made of objects",
            numbers + " a = Object.assign({}, a, { length: a.length });",
            "Array.prototype.sort.call(a, (x, y) => { " + wait + " return x - y; });" },
        // The engine's text order, each element's text its toString's.
        { "no comparator",
            "var text = function () { " + wait
                + " return 'k' + this.v; }; "
                  "for (var i = 0; i < 100000; i++) { a.push({ v: (i * 7919) % 100003, toString: text }); } "
                  "var keys = function (b) { return Array.prototype.map.call(b, function (o) { return o.v; }); };",
            "a.sort();" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(signal);
        const ScriptResult interrupted = runInterruptedOnSignal(QString::fromStdString(
            "var a = [], calls = 0, seen = null; " + c.setup + " var before = keys(a); " + c.sort + " 'sorted'"));
        EXPECT_EQ(interrupted.type, ScriptResult::Type::Error);
        EXPECT_EQ(interrupted.error, "Error: Interrupted: enough");
        // Not a comparison more once the run was interrupted: not a swap
        // past the snapshot.
        const ScriptResult after = runText(engine, "after",
            "var order = function (x, y) { return x - y; }; "
            "[calls, seen !== null && keys(a).join() === seen.join(), "
            "keys(a).sort(order).join() === before.sort(order).join()].join()");
        EXPECT_EQ(after.returnValue.toString().toStdString(), "200000,true,true") << after.error.toStdString();
    }
    EXPECT_EQ(runText(engine, "next", "[3, 1, 2].sort().join() + [3, 1, 2].sort((x, y) => y - x).join()").returnValue,
        QVariant("1,2,33,2,1"));
}

} // namespace
