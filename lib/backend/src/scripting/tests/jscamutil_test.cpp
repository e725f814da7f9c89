// cam.util from a script: what is no representation is refused.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

// A null handle or a value that is no representation is refused with a
// script error; nestings cannot be read yet and say so.
TEST(JsCamUtil, ArgumentsThatAreNoRepresentationAreScriptErrors)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    for (const char* call :
        { "boundingBox2({ _referenceId: -1 })", "twoDimRepVolume(7)", "extractInnerOuterPolygons({ _referenceId: -1 })",
            "extractNesting({ _referenceId: -1 })", "createLst({ _referenceId: -1 }, {})" }) {
        SCOPED_TRACE(call);
        const ScriptResult result = runText(engine, "u", QStringLiteral("kelo.cam.util.") + call + ";");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_TRUE(result.error.contains("Error converting script argument of type")) << result.error.toStdString();
    }
}

} // namespace
