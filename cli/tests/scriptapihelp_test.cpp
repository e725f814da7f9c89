// The help list of the script API: its shape, the overview layout and the
// entries whose text is fixed.
#include <kelo/scripting/scriptapihelp.h>
#include <kelo/scripting/scriptapimoduledocs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

std::string brief(const std::vector<ScriptApiHelpEntry>& entries, const std::string& topic)
{
    for (const ScriptApiHelpEntry& entry : entries) {
        if (entry.topic == topic) {
            return entry.brief;
        }
    }
    ADD_FAILURE() << "no topic " << topic;
    return {};
}

const ScriptApiHelpEntry& entry(const std::vector<ScriptApiHelpEntry>& entries, const std::string& topic)
{
    for (const ScriptApiHelpEntry& e : entries) {
        if (e.topic == topic) {
            return e;
        }
    }
    throw std::runtime_error("no topic " + topic);
}

TEST(ScriptApiHelp, ModulesInOrderEachBeforeItsFunctions)
{
    const std::vector<ScriptApiHelpEntry> entries = scriptApiHelp();
    ASSERT_EQ(entries.size(), 283U);

    struct Module {
        const char* topic;
        std::size_t functions;
        std::size_t width;
    };
    const std::vector<Module> modules {
        { "kelo.geo.assembly", 18, 26 },
        { "kelo.cam.bend", 4, 30 },
        { "kelo.geo.brep", 3, 14 },
        { "kelo.cam.laser", 3, 23 },
        { "kelo.cam.util", 11, 31 },
        { "kelo.classifier", 1, 12 },
        { "kelo.documentCreator", 5, 18 },
        { "kelo.graph", 13, 41 },
        { "kelo.graphManipulator", 32, 31 },
        { "kelo.io.fs", 14, 24 },
        { "kelo.geo.util", 44, 36 },
        { "kelo.node", 42, 32 },
        { "kelo.io.net.http", 4, 8 },
        { "kelo.internal", 1, 15 },
        { "kelo.locale", 3, 17 },
        { "kelo.cam.nest2", 12, 31 },
        { "kelo.cam.nest3", 1, 13 },
        { "kelo.io.settings", 2, 9 },
        { "kelo.sharedData", 4, 23 },
        { "kelo.io.sql", 3, 15 },
        { "kelo.tables", 16, 23 },
        { "kelo.ui", 2, 11 },
        { "kelo.util", 22, 30 },
    };
    std::size_t position = 0;
    for (const Module& module : modules) {
        SCOPED_TRACE(module.topic);
        ASSERT_LT(position, entries.size());
        const ScriptApiHelpEntry& moduleEntry = entries[position];
        EXPECT_EQ(moduleEntry.topic, module.topic);
        EXPECT_TRUE(moduleEntry.isModule);
        for (std::size_t i = 1; i <= module.functions; ++i) {
            const ScriptApiHelpEntry& function = entries[position + i];
            EXPECT_FALSE(function.isModule);
            EXPECT_EQ(function.topic.rfind(std::string(module.topic) + ".", 0), 0U) << function.topic;
            // The overview line of each function: its name padded to W, then its brief.
            const std::string name = function.topic.substr(
                std::string(module.topic).size() + 1, function.topic.find('(') - std::string(module.topic).size() - 1);
            const std::string line = "  " + name + std::string(module.width - name.size(), ' ') + function.brief + "\n";
            EXPECT_NE(moduleEntry.text.find(line), std::string::npos) << line;
        }
        position += module.functions + 1;
    }
    EXPECT_EQ(position, entries.size());
    // The module entries at the 1st, 20th and 25th place.
    EXPECT_TRUE(entries[19].isModule);
    EXPECT_TRUE(entries[24].isModule);
}

TEST(ScriptApiHelp, OverviewLayout)
{
    const std::vector<ScriptApiHelpEntry> entries = scriptApiHelp();
    const ScriptApiHelpEntry& http = entry(entries, "kelo.io.net.http");
    EXPECT_EQ(http.text,
        "\nAvailable functions:\n\n"
        "  get     HTTP GET request\n"
        "  post    HTTP POST request\n"
        "  put     HTTP PUT request\n"
        "  del     HTTP DELETE request\n");
    const ScriptApiHelpEntry& internal = entry(entries, "kelo.internal");
    EXPECT_EQ(internal.brief, "");
    EXPECT_EQ(std::count(internal.text.begin(), internal.text.end(), '\n'), 4);
    EXPECT_NE(entry(entries, "kelo.cam.laser")
                  .text.find("  computePointsTime      Compute the time it takes to visit all listed points in their "
                             "given order while not exceeding acceleration and velocity thresholds\n"),
        std::string::npos);
}

TEST(ScriptApiHelp, TellingEntries)
{
    const std::vector<ScriptApiHelpEntry> entries = scriptApiHelp();
    const ScriptApiHelpEntry& colors = entry(
        entries, "kelo.geo.assembly.setEntityColors(Assembly assembly, (GeometryEntity)[] entities, Vector3 color)");
    EXPECT_EQ(colors.brief, "Set color of geometry entities.");
    EXPECT_EQ(colors.text.rfind("The input `Assembly` is cloned.  The changes are applied to the cloned `Assembly`.  "
                                "The input `Assembly` remains unchanged.\nNote:  For now only face colors can be "
                                "changed.\n",
                  0),
        0U);
    EXPECT_EQ(std::count(colors.text.begin(), colors.text.end(), '\n'), 3);

    EXPECT_EQ(brief(entries, "kelo.cam.laser.computeContourTime(Polygon polygon, number vMax, number aMax)"),
        "Compute the time it takes to traverse a given contour while not exceeding acceleration and velocity "
        "thresholds");
    const ScriptApiHelpEntry& component = entry(
        entries, "kelo.graph.serializeUndirectedConnectedComponent(Vertex vertex, StringIndexedInterface userData)");
    EXPECT_EQ(component.brief,
        "Creates serialization of the sub-graph formed by the assocated undirected connected component");
    EXPECT_EQ(component.text,
        "The sub-graph consists of all `Vertex`s that are (possibly indirectly) connected with `vertex`.\n");
    EXPECT_EQ(entry(entries, "kelo.sharedData.scriptArgs()").text, "");
    EXPECT_EQ(entry(entries, "kelo.io.settings.read(string key)").text, "`key` is case-insensitive\n");
    EXPECT_EQ(brief(entries,
                  "kelo.util.toKey(Vertex|GraphNodeId|GraphNodeRootId|Assembly|Brep|TwoDimRepresentation "
                  "object)"),
        "Get key (string representation) for `object`");
    EXPECT_EQ(entry(entries,
                  "kelo.util.getFutureResult(ArrayBufferFuture|MeasurementScenesFuture|BooleanFuture|"
                  "PolygonFuture|Nest3ResultFuture|TwoDimRepOptionalFuture future)")
                  .text,
        "The future's wrapped type is guaranteed to be the result union's type.\n");
    // Both nestors have an asyncNest; their topics differ by the module.
    EXPECT_EQ(
        entry(entries, "kelo.cam.nest2.asyncNest(CamNestorInput nestorInput, CamNestorConfig nestorConfig)").isModule,
        false);
}

TEST(ScriptApiHelp, TopicsOfFunctionsWithoutParameters)
{
    ScriptApiFunctionDoc function;
    function.name = "f";
    EXPECT_EQ(scriptApiFunctionTopic("kelo", "m", function), "kelo.m.f()");
    function.parameters = { { "string", "a", "" }, { "(number)[]", "b", "" } };
    EXPECT_EQ(scriptApiFunctionTopic("kelo", "m", function), "kelo.m.f(string a, (number)[] b)");
}

TEST(ScriptApiHelp, DocumentationRecordsKeepWhatNoEntryCarries)
{
    for (const ScriptApiModuleDoc& module : scriptApiModuleDocs()) {
        for (const ScriptApiFunctionDoc& function : module.functions) {
            if (module.path == "io.settings" && function.name == "read") {
                EXPECT_EQ(function.undefinedIf, std::optional<std::string>("Else"));
                EXPECT_EQ(function.result, std::vector<std::string> { "The value for given key if successful" });
            }
            if (module.path == "util" && function.name == "getFutureResult") {
                ASSERT_EQ(function.result.size(), 6U);
                EXPECT_EQ(function.result.front(), "Result of a `ArrayBuffer` future");
            }
        }
    }
}

} // namespace
} // namespace kelo::backend
