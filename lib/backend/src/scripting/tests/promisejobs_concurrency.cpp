// The engine's jobs (promise reactions, thenables resolved) with the main
// engine made in the test's thread and moved to a thread of its own, as the
// backend handler makes it: none runs in the test's thread, whose event loop
// goes on while the engine runs the next scripts, nor at all. The reactions
// call the API, whose objects live in the engine's thread, as the scripts
// after them do: a job run in the test's thread would race with them.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/timefactor.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

// Runs its scripts in a thread of its own on an engine made before it
// started (the start orders the hand-over where the thread sanitizer sees
// it), and deletes the engine there.
class ScriptThread final : public QThread {
public:
    ScriptThread(std::unique_ptr<MainScriptEngine> engine, std::vector<QString> scripts)
        : m_engine(std::move(engine))
        , m_scripts(std::move(scripts))
    {
        m_engine->moveToThread(this);
    }

    // Read once done() is true.
    const std::vector<ScriptResult>& results() const { return m_results; }

    bool done() const { return m_done.load(); }

private:
    void run() override
    {
        for (const QString& script : m_scripts) {
            m_results.push_back(kelo::testing::runText(*m_engine, QStringLiteral("t"), script));
        }
        m_engine.reset();
        m_done.store(true);
    }

    std::unique_ptr<MainScriptEngine> m_engine;
    std::vector<QString> m_scripts;
    std::vector<ScriptResult> m_results;
    std::atomic<bool> m_done { false };
};

TEST(PromiseJobsConcurrency, TheEnginesJobsRunInNoOtherThreadNorAtAll)
{
    auto engine = std::make_unique<MainScriptEngine>(
        true, false, QStringList {}, std::optional<kelo::ProgramVersion>(kelo::ProgramVersion { 1, 16, 3 }));
    ScriptThread thread(std::move(engine),
        { QStringLiteral("var seen = []; var note = function (what) { return function () { seen.push(what); "
                         "kelo.sharedData.write({ from: what }); }; }; "
                         "Promise.resolve(1).then(note('then')); Promise.reject(1).catch(note('catch')); "
                         "Promise.all(new Array(5000).fill(1)).then(note('all')); "
                         "Promise.race([1, 2]).then(note('race')); "
                         "new Promise(function (resolve) { resolve({ then: note('thenable') }); }); 1"),
            QStringLiteral("var a = []; for (var i = 0; i < 2000; i++) { a.push(i); kelo.sharedData.write({ i: i }); "
                           "} Promise.all(a).then(note('later')); kelo.sharedData.read().i"),
            QStringLiteral("JSON.stringify(seen)") });
    thread.start();
    // This thread's event loop goes on while the engine's thread runs.
    const QDeadlineTimer deadline(kelo::testing::scaledSeconds(120) * 1000);
    while (!thread.done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_TRUE(thread.done());
    thread.wait();
    const std::vector<ScriptResult>& results = thread.results();
    ASSERT_EQ(results.size(), 3U);
    for (const ScriptResult& result : results) {
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    }
    EXPECT_EQ(results[0].returnValue, QVariant(1));
    EXPECT_EQ(results[1].returnValue, QVariant(1999));
    EXPECT_EQ(results[2].returnValue.toString().toStdString(), "[]");
}

} // namespace
