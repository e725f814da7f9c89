// cam.bend.selectDieGroups from a script: table rows in, ordered die
// choices out; options of unknown dies and unreadable arguments end the run.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>

#include <gtest/gtest.h>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

namespace {

const QString tables
    = QStringLiteral("var upper = [{ identifier: 'U1', name: 'U1', exportIdentifier: '', radius: 1 }];\n"
                     "var lower = [{ identifier: 'L16', name: 'L16', exportIdentifier: '', openingWidth: 16 }];\n"
                     "var option = function (u, l) { return { sheetBendingMaterialId: 'steel', upperDieGroupId: u,\n"
                     "  lowerDieGroupId: l, thickness: 2, bendAngle: 90, innerRadius: 2, sharpDeduction: 0 }; };\n"
                     "var query = { thickness: 2, bendAngle: Math.PI / 2, maxOpeningWidth: 30 };\n");

TEST(JsBend, SelectDieGroupsOrdersTheChoicesOfTheSubmittedTables)
{
    MainScriptEngine engine { false, false, {}, std::nullopt };
    const ScriptResult result = runText(engine, "b",
        tables
            + "var c = kelo.cam.bend.selectDieGroups([option('U1', 'L16')], upper, lower, [], query, 2);\n"
              "c.map(function (x) { return x.type + ':' + x.upperDieGroupId + ':' + x.baseClass.innerRadius; })"
              ".join(' ');");
    ASSERT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
    EXPECT_EQ(result.returnValue.toString(), QString("database:U1:2 neutralAxis::2"));
    const ScriptResult none = runText(engine, "n",
        tables
            + "kelo.cam.bend.selectDieGroups([], upper, lower, [], query, 2).map(function (x) { return x.type; })"
              ".join(' ');");
    EXPECT_EQ(none.returnValue.toString(), QString("neutralAxis"));
}

TEST(JsBend, UnknownDiesAndUnreadableArgumentsAreScriptErrors)
{
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        { "[option('U9', 'L16')], upper, lower, [], query, 2",
            "cam.bend.selectDieGroups(): Invalid option submitted. Expecting upperDieGroup of each option to be "
            "part of submitted upperDieGroups" },
        // The upper die group is looked at first, option by option.
        { "[option('U1', 'L9'), option('U9', 'L16')], upper, lower, [], query, 2",
            "cam.bend.selectDieGroups(): Invalid option submitted. Expecting lowerDieGroup of each option to be "
            "part of submitted lowerDieGroups" },
        { "[], upper, lower, [], query, { r: 2 }",
            "Error converting script argument of type number (argument 6 \"innerRadius\" is an object) "
            "for function \"selectDieGroups\"" },
    };
    MainScriptEngine engine { false, false, {}, std::nullopt };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const ScriptResult result
            = runText(engine, "e", tables + "kelo.cam.bend.selectDieGroups(" + QString::fromLatin1(c.call) + ");");
        EXPECT_EQ(result.type, ScriptResult::Type::Error);
        EXPECT_TRUE(result.error.endsWith(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

} // namespace
