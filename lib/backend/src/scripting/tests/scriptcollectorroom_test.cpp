// The strings and small objects a script makes and drops set the engine's
// collections off no more often in the program's engine than in the engine
// without the program's guards and API: their own strings and objects, which
// stay, took from a script the room the engine leaves before it collects.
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

// The collections the bare engine and the program's run on `dropped`, a
// text whose value is `value`.
void expectCollectionsAsWithoutTheGuards(const QString& dropped, int value)
{
    QJSEngine bare;
    int bareCollections = 0;
    {
        const CollectionCount counted(*bare.handle()->memoryManager);
        ASSERT_EQ(bare.evaluate(dropped).toInt(), value);
        bareCollections = counted.count();
    }
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    QJSEngine* js = engine.findChild<QJSEngine*>();
    ASSERT_NE(js, nullptr);
    int collections = 0;
    {
        const CollectionCount counted(*js->handle()->memoryManager);
        const ScriptResult result = runText(engine, "t", dropped);
        ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toInt(), value);
        collections = counted.count();
    }
    ASSERT_GT(bareCollections, 10);
    // The run's own text and result add a little.
    EXPECT_LE(collections, bareCollections + bareCollections / 5);
}

TEST(ScriptCollectorRoomTest, DroppedStringsCollectNoMoreOftenThanWithoutTheGuards)
{
    // 50,000 strings of 40 characters, 4 MB of text, each dropped at once (made
    // by a built-in the guards do not wrap).
    expectCollectionsAsWithoutTheGuards(
        QStringLiteral("var s = 'abcdefghij'.concat('abcdefghij', 'abcdefghij', 'abcdefghij'); var n = 0; "
                       "for (var i = 0; i < 50000; ++i) { n += s.toUpperCase().length; } n"),
        2000000);
}

// The engine raises its limit of the strings' memory by doubling it, and keeps
// any limit between four thirds and four times what its strings hold after a
// collection: from a limit raised by the program's own strings alone, the
// doublings landed below the engine's own (6.9 MB where it has 8.4 MB beside
// 3.6 MB of strings kept), and a script that keeps many strings and makes
// more collected half as often again.
TEST(ScriptCollectorRoomTest, DroppedStringsBesideManyKeptCollectNoMoreOftenThanWithoutTheGuards)
{
    expectCollectionsAsWithoutTheGuards(
        QStringLiteral("var kept = {}; for (var i = 0; i < 200000; ++i) { kept['m' + i] = i % 3 ? i : 'x' + i; } "
                       "var s = 'abcdefghij'.concat('abcdefghij', 'abcdefghij', 'abcdefghij'); var n = 0; "
                       "for (var i = 0; i < 1000000; ++i) { n += s.toUpperCase().length; } n"),
        40000000);
}

// The small objects a script makes and drops fill the engine's heap of small
// items, which it collects once used up past its least size: the objects of
// the program's API and guards, which stay, filled a third of the room that
// size leaves a script.
TEST(ScriptCollectorRoomTest, DroppedObjectsCollectNoMoreOftenThanWithoutTheGuards)
{
    // 400,000 arrays of one element, each dropped at once.
    expectCollectionsAsWithoutTheGuards(
        QStringLiteral("var n = 0; for (var i = 0; i < 400000; ++i) { n += [i].length; } n"), 400000);
}

} // namespace
