// Symbols made and collected, run after run, leave the engine's count of the
// memory its strings hold where it was: a count each collected symbol
// lowered would wrap below zero, and every allocation after that would run a
// full collection, in every run the engine makes from then on.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

TEST(ScriptSymbolSizesTest, CollectedSymbolsLeaveTheCountOfStringMemoryWhereItWas)
{
    MainScriptEngine engine { false, false, {}, kelo::ProgramVersion { 1, 16, 3 } };
    QJSEngine* js = engine.findChild<QJSEngine*>();
    ASSERT_NE(js, nullptr);
    const auto count = [js] {
        js->collectGarbage();
        return js->handle()->memoryManager->unmanagedHeapSize;
    };
    ASSERT_EQ(runText(engine, "t", QStringLiteral("var s = 'x'.repeat(100000); 0")).type, ScriptResult::Type::Success);
    const std::size_t before = count();
    // Each road to a symbol of a description of 100,000 characters, 20 of
    // them a run: 4 MB of descriptions, more than the engine's strings hold.
    for (const char* made : { "Symbol.for(s + i)", "Symbol(s + i)", "Object(Symbol(s + i))", "Symbol(s).description",
             "Symbol.keyFor(Symbol.for(s + i))" }) {
        SCOPED_TRACE(made);
        for (int run = 0; run < 3; ++run) {
            const ScriptResult result = runText(
                engine, "t", QString::fromStdString(std::string("for (var i = 0; i < 20; ++i) { ") + made + "; } 0"));
            ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        }
        const std::size_t after = count();
        // The strings of the runs' own results come and go.
        constexpr std::size_t margin = 64 * 1024;
        EXPECT_LE(after, before + margin);
        EXPECT_GE(after + margin, before);
    }
}

} // namespace
