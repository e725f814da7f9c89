// What a script sees when an argument does not convert: a list argument given
// something that is no list fails instead of reading as an empty list, and the
// error names the argument, the field and the script type, never a native one.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptapimoduledocs.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/logcapture.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

class ScriptArgumentErrorsTest : public ::testing::Test {
protected:
    // The message the call throws, or "returned" when it returns.
    std::string thrown(const std::string& call)
    {
        const ScriptResult result
            = runText(engine, "t", QString::fromStdString("try { " + call + "; 'returned' } catch (e) { e.message }"));
        EXPECT_EQ(result.type, ScriptResult::Type::Success) << result.error.toStdString();
        return result.returnValue.toString().toStdString();
    }

    kelo::testing::LogCapture quiet;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(ScriptArgumentErrorsTest, ANonListWhereAListIsExpectedFails)
{
    struct Case {
        std::string call;
        std::string message;
    };
    const std::vector<Case> cases {
        { "kelo.geo.util.pathsIsomorphic(1, 2, 0.1)",
            "Error converting script argument of type ((Segment)[])[] (argument 2 \"rhs\" is a number) "
            "for function \"pathsIsomorphic\"" },
        { "kelo.geo.util.pathsIsomorphic([], {}, 0.1)",
            "Error converting script argument of type ((Segment)[])[] (argument 2 \"rhs\" is an "
            "object) for function \"pathsIsomorphic\"" },
        { "kelo.graphManipulator.add(42)",
            "Error converting script argument of type readonly Readonly<Input>[] (argument 1 \"input\" is a number) "
            "for function "
            "\"add\"" },
        { "kelo.graphManipulator.add(undefined)",
            "Error converting script argument of type readonly Readonly<Input>[] (argument 1 \"input\" is undefined) "
            "for "
            "function \"add\"" },
        { "kelo.tables.serialize('sheet')",
            "Error converting script argument of type readonly Readonly<TableType>[] (argument 1 \"tableTypes\" is a "
            "string) for "
            "function \"serialize\"" },
        // A list inside a record as well.
        { "kelo.geo.util.circumference({ path: 5 })",
            "Error converting script argument of type Polygon (argument 1 \"geometricObject\", field \"path\" is a "
            "number) for function \"circumference\"" },
        // The lists and numbers inside geometry values as well: layers that
        // are no list, a point's coordinate that is a text but no number.
        { "kelo.geo.util.layers({ layers: 7, layeredPaths: [], layerToLayeredPathDescriptors: [] })",
            "Error converting script argument of type Layered (argument 1 \"layered\", field \"layers\" is a number) "
            "for function \"layers\"" },
        { "kelo.geo.util.tsp([{ entries: ['a', 0] }, { entries: [1, 1] }])",
            "Error converting script argument of type readonly Readonly<Point2>[] (argument 1 \"points\", field "
            "\"[0].entries[0]\" is a string) for function \"tsp\"" },
        // Empty lists are lists.
        { "kelo.geo.util.pathsIsomorphic([], [], 0.1)", "returned" },
        { "kelo.tables.serialize([]).byteLength > 0", "returned" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrown(c.call), c.message) << c.call;
    }
}

// Every documented list parameter, given a number: the call fails with the
// conversion error, which names an argument and no native type.
TEST_F(ScriptArgumentErrorsTest, EveryListParameterRefusesANumber)
{
    int checked = 0;
    for (const auto& module : kelo::backend::scriptApiModuleDocs()) {
        if (module.path == "ui") {
            continue; // a request that converts would wait for an answer
        }
        for (const auto& function : module.functions) {
            bool takesList = false;
            QStringList arguments;
            for (const auto& parameter : function.parameters) {
                takesList = takesList || parameter.type.find("[]") != std::string::npos;
                arguments << QStringLiteral("42");
            }
            if (!takesList) {
                continue;
            }
            const std::string name = "kelo." + module.path + "." + function.name;
            const std::string call = name + "(" + arguments.join(", ").toStdString() + ")";
            SCOPED_TRACE(call);
            // Documented methods that the program does not offer yet.
            if (thrown("if (typeof " + name + " !== 'function') { throw new Error('missing'); }") == "missing") {
                continue;
            }
            const std::string message = thrown(call);
            EXPECT_EQ(message.rfind("Error converting script argument of type ", 0), 0u) << message;
            EXPECT_NE(message.find(" (argument "), std::string::npos) << message;
            EXPECT_EQ(message.find("::"), std::string::npos) << message;
            EXPECT_NE(message.find(" for function \"" + function.name + "\""), std::string::npos) << message;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

} // namespace
