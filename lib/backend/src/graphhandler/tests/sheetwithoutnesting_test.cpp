// A sheet node that gets no nesting, with the program's own hooks on the
// default tables: when the nesting is made, the log says which parts are on
// no sheet and which sheet is missing for them.

#include "scriptedjob.h"

#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/graphhandler/workstepdispatchcode.h>
#include <kelo/testing/logcapture.h>

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelo::testing {
namespace {

using cam::WorkStepType;

// A job on the default tables, its graph edits run by the program's own
// hook modules: the test hooks ScriptedJob writes are taken away again.
class DefaultTablesJob : public ScriptedJob {
public:
    DefaultTablesJob()
        : ScriptedJob(std::make_shared<cam::WorkStepDispatchCode>())
    {
        for (const char* hook :
            { "src/backend_hooks_node_pre_processing.js", "src/backend_hooks_node_post_processing.js",
                "src/backend_find_sheet_cutting_source.js", "src/backend_hooks_import.js" }) {
            QFile::remove(scripts.path() + QLatin1Char('/') + QLatin1String(hook));
        }
        const ScriptResult configured = engine.runScriptModule("c", ":/js/src/cli_configuration.js", "run", {});
        EXPECT_EQ(configured.type, ScriptResult::Type::Success) << configured.error.toStdString();
    }

    // The number of sheet nodes with a nesting and of those without.
    std::pair<int, int> sheets() const
    {
        std::pair<int, int> count { 0, 0 };
        for (const auto v : current->vertices()) {
            const auto& node = *(*current)[v];
            if (node.workStep.type == WorkStepType::sheet) {
                ++(node.workStep.twoDimRep && !node.workStep.twoDimRep->nestingResult.nestings.empty() ? count.first
                                                                                                       : count.second);
            }
        }
        return count;
    }
};

std::string everything(const LogCapture& log)
{
    std::string text;
    for (const LogLine& line : log.lines()) {
        text += line.message + "\n";
    }
    return text;
}

std::vector<std::string> withoutNesting(const LogCapture& log)
{
    std::vector<std::string> result;
    for (const std::string& message : log.messages(spdlog::level::warn)) {
        if (message.find("Sheet node without nesting") != std::string::npos) {
            result.push_back(message);
        }
    }
    return result;
}

// The default tables have no sheet of 1.2 mm, and none longer than 3000 mm:
// each such part gets a sheet node without nesting, and a warning naming the
// part, the material and the thickness as the price run's warning does. A
// part that has its sheet is nested without one.
TEST(SheetWithoutNesting, TheNestingSaysWhichPartsAreOnNoSheetAndWhy)
{
    struct Case {
        const char* name;
        double thickness;
        double width;
        const char* warning; // empty: the part is nested
    };
    const Case cases[] = {
        { "bracket", 1.2, 120,
            "Sheet node without nesting: no sheet of material \"global-1.0038\" and thickness 1.2 mm is in stock for "
            "the parts \"bracket\"" },
        { "rail", 2, 3200,
            "Sheet node without nesting: no sheet of material \"global-1.0038\" and thickness 2 mm in stock is large "
            "enough for the parts \"rail\"" },
        { "plate", 1.5, 120, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultTablesJob job;
        LogCapture log;
        EXPECT_EQ(job.text(QStringLiteral("var r = m.add([{ type: 'layered', content: { data: %1, thickness: %2, "
                                          "tolerance: 0.01, name: '%3', id: '%3' } }]);\n"
                                          "return r.map(function (e) { return e.status; }).join();")
                               .arg(rectangleDrawing(c.width, 60, false, true))
                               .arg(c.thickness)
                               .arg(QLatin1String(c.name))),
            "success");
        ASSERT_TRUE(job.current);
        const std::vector<std::string> warnings = withoutNesting(log);
        if (*c.warning == '\0') {
            EXPECT_EQ(job.sheets(), std::make_pair(1, 0));
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            EXPECT_EQ(job.sheets(), std::make_pair(0, 1));
            EXPECT_FALSE(warnings.empty()) << everything(log);
            for (const std::string& warning : warnings) {
                EXPECT_EQ(warning, c.warning);
            }
        }
    }
}

} // namespace
} // namespace kelo::testing
