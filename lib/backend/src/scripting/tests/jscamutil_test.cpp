// cam.util from a script: what is no representation is refused.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/dxfscriptbuilders.h>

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

// A 40 x 20 rectangle on layer "0"; with `open` its last side is missing.
const QString drawing = QString::fromLatin1(kelo::testing::dxfScriptBuilders)
    + QStringLiteral("function seg(a, b, c, d) { return group(0, 'LINE') + group(8, '0') + group(10, a) + group(20, b)"
                     " + group(11, c) + group(21, d); }\n"
                     "function rect(open) { return group(0, 'SECTION') + group(2, 'ENTITIES') + seg(0, 0, 40, 0)"
                     " + seg(40, 0, 40, 20) + seg(40, 20, 0, 20) + (open ? '' : seg(0, 20, 0, 0)) + group(0, 'ENDSEC')"
                     " + group(0, 'EOF'); }\n"
                     "var u = kelo.cam.util;\n"
                     "var zero = kelo.geo.util.layerDescriptorWithNumber(layered(rect(false)), 0);\n");

TEST(JsCamUtil, TwoDimRepFromLayeredBuildsAPartFromTheCuttingLayers)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    const ScriptResult made = runText(engine, "l",
        drawing
            + "var r = u.twoDimRepFromLayered(layered(rect(false)), [zero], [], 0.01);\n"
              "var b = u.boundingBox2(r.content.twoDimRep);\n"
              "var open = u.twoDimRepFromLayered(layered(rect(true)), [zero], [], 0.01);\n"
              "var none = u.twoDimRepFromLayered(layered(rect(false)), [], [], 0.01);\n"
              "[r.type, b.lower.entries.concat(b.upper.entries).join(), u.twoDimRepVolume(r.content.twoDimRep),"
              " open.type, none.type].join(' ');");
    ASSERT_EQ(made.type, ScriptResult::Type::Success) << made.error.toStdString();
    EXPECT_EQ(made.returnValue.toString(), QString("success 0,0,40,20 800 partInvalid partInvalid"));

    struct Case {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        // The cutting layers are checked first.
        { "[zero + 100], [-1], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid cutting layer descriptor "
            "submitted" },
        { "[-1], [], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid cutting layer descriptor submitted" },
        { "[zero], [zero + 100], 0.01",
            "cam.util.twoDimRepFromLayered():  At least one invalid engraving layer descriptor submitted" },
        { "[zero], [], NaN", "cam.util.twoDimRepFromLayered():  Tolerance invalid" },
        { "[zero], [], -0.1", "cam.util.twoDimRepFromLayered():  Tolerance invalid" },
        { "[zero], [], {}", "for function \"twoDimRepFromLayered\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ScriptResult result = runText(engine, "e",
            drawing + "u.twoDimRepFromLayered(layered(rect(false)), " + QString::fromLatin1(c.arguments) + ");");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_TRUE(result.error.endsWith(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

} // namespace
