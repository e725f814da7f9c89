// The help list of the script API: its shape, the overview layout and the
// entries whose text is fixed.
#include <kelo/scripting/scriptapihelp.h>
#include <kelo/scripting/scriptapimoduledocs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelo::backend {
namespace {

// A missing topic is recorded as a failure and gives an empty text, so the test goes on to its
// other checks; entry below throws instead.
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

// The result refers into the list passed in, so that list has to outlive it: keep it in a variable
// and do not pass a temporary. With no match there is nothing to refer to, hence the exception,
// which GoogleTest reports as a failure of the test.
const ScriptApiHelpEntry& entry(const std::vector<ScriptApiHelpEntry>& entries, const std::string& topic)
{
    for (const ScriptApiHelpEntry& e : entries) {
        if (e.topic == topic) {
            return e;
        }
    }
    throw std::runtime_error("no topic " + topic);
}

// One line per entry of the golden list: kind, topic, brief and text,
// separated by tabs, with line feeds, tabs and backslashes escaped.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Any character but n and t stands for itself, which is how an escaped backslash becomes
        // one backslash. Since the index has moved past it, two backslashes followed by n give a
        // backslash and the letter n, not a line feed.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

std::vector<ScriptApiHelpEntry> goldenHelpList()
{
    std::ifstream in(KELO_CLI_TEST_DATA_DIR "/scriptapihelp.golden", std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the golden help list");
    }
    std::vector<ScriptApiHelpEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        // The line is split before anything is unescaped. A tab inside a text is still a backslash
        // and a t at this point, so it does not separate fields.
        while (std::getline(stream, field, '\t')) {
            fields.push_back(field);
        }
        // A trailing empty text leaves no field behind.
        fields.resize(4);
        // The kind comes first in the golden line but last in the entry. Any kind other than
        // module makes a function entry.
        entries.push_back({ unescaped(fields[1]), unescaped(fields[2]), unescaped(fields[3]), fields[0] == "module" });
    }
    return entries;
}

TEST(ScriptApiHelp, WholeListMatchesTheGoldenList)
{
    const std::vector<ScriptApiHelpEntry> expected = goldenHelpList();
    const std::vector<ScriptApiHelpEntry> entries = collectScriptApiHelp();
    // Two empty lists would pass the loop below without a single comparison.
    ASSERT_FALSE(expected.empty());
    // Runs to the longer of the two lengths, so the common part is compared entry by entry first
    // and a difference in length is then reported once, with the place where the shorter list
    // ends.
    for (std::size_t i = 0; i < std::max(expected.size(), entries.size()); ++i) {
        if (i >= expected.size() || i >= entries.size()) {
            ADD_FAILURE() << "the lists differ in length at entry " << i;
            break;
        }
        SCOPED_TRACE(expected[i].topic);
        EXPECT_EQ(entries[i].topic, expected[i].topic);
        EXPECT_EQ(entries[i].brief, expected[i].brief);
        EXPECT_EQ(entries[i].text, expected[i].text);
        EXPECT_EQ(entries[i].isModule, expected[i].isModule);
    }
}

// The shell asks for the list as scriptApiHelp; other callers know it under
// the names of their own modules. Each call builds the same list afresh.
TEST(ScriptApiHelp, EveryNameOfTheListGivesTheSameList)
{
    const std::vector<ScriptApiHelpEntry> reference = collectScriptApiHelp();
    // 285 entries are 23 modules and their 262 functions, as tabulated in
    // ModulesInOrderEachBeforeItsFunctions; a function added to the API changes this number, that
    // table and the golden list.
    ASSERT_EQ(reference.size(), 285u);
    const std::vector<std::vector<ScriptApiHelpEntry>> lists { scriptApiHelp(), helpDatabase() };
    for (const std::vector<ScriptApiHelpEntry>& list : lists) {
        // Stops the test on a different length, since the loop indexes both lists by the same
        // position.
        ASSERT_EQ(list.size(), reference.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(reference[i].topic);
            EXPECT_EQ(list[i].topic, reference[i].topic);
            EXPECT_EQ(list[i].brief, reference[i].brief);
            EXPECT_EQ(list[i].text, reference[i].text);
            EXPECT_EQ(list[i].isModule, reference[i].isModule);
        }
    }
}

// The construction over small modules: the shapes of parameter lists and of
// type texts that the trimming and the padding must leave alone.
TEST(ScriptApiHelp, ConstructionEdgeCases)
{
    // The fields of a function are given in order: name, parameters, the condition for an
    // undefined result, the result texts, the brief and the text. The last two reach the help
    // entry, the two before them do not.
    const ScriptApiModuleDoc first { "a.b", "First",
        {
            { "none", {}, std::nullopt, {}, "No parameters", "" },
            { "one", { { .name = "x", .type = "number" } }, std::nullopt, {}, "One parameter", "Line\n" },
            { "readonlyList",
                { { .name = "values", .type = "readonly Readonly<number>[]" }, { .name = "s", .type = "string" } },
                std::nullopt, {}, "Blanks inside a type", "" },
            { "nested", { { .name = "lhs", .type = "((Segment)[])[]" }, { .name = "rhs", .type = "((Segment)[])[]" } },
                std::nullopt, {}, "A list of lists last", "" },
            { "union", { { .name = "object", .type = "Polygon|InnerOuterPolygon|Assembly" } }, std::nullopt, {}, "",
                "" },
        } };
    // Repeats the function name none of the first module, with a parameter, to show that the path
    // of the module keeps the topics apart.
    const ScriptApiModuleDoc second { "c", "",
        { { "none", { { .name = "s", .type = "string" } }, std::nullopt, {}, "Again", "" } } };
    // Both calls append to the same list, so the indices of the cases run on: 0 to 5 are the first
    // module and its five functions, 6 and 7 the second.
    std::vector<ScriptApiHelpEntry> help;
    addModuleHelp(help, first);
    addModuleHelp(help, second);

    struct Case {
        std::size_t index;
        const char* topic;
        const char* brief;
        const char* text;
        bool isModule;
    };
    // In an overview the briefs start four blanks after the longest name. In the first module that
    // is readonlyList with 12 characters, so none with 4 is followed by 12 blanks; in the second,
    // none is itself the longest and gets 4. The line of union ends in its padding because its
    // brief is empty, and those blanks belong to the expected text.
    const std::vector<Case> cases {
        { 0, "kelo.a.b", "First",
            "\nAvailable functions:\n\n"
            "  none            No parameters\n"
            "  one             One parameter\n"
            "  readonlyList    Blanks inside a type\n"
            "  nested          A list of lists last\n"
            "  union           \n",
            true },
        { 1, "kelo.a.b.none()", "No parameters", "", false },
        { 2, "kelo.a.b.one(number x)", "One parameter", "Line\n", false },
        { 3, "kelo.a.b.readonlyList(readonly Readonly<number>[] values, string s)", "Blanks inside a type", "", false },
        { 4, "kelo.a.b.nested(((Segment)[])[] lhs, ((Segment)[])[] rhs)", "A list of lists last", "", false },
        { 5, "kelo.a.b.union(Polygon|InnerOuterPolygon|Assembly object)", "", "", false },
        { 6, "kelo.c", "", "\nAvailable functions:\n\n  none    Again\n", true },
        { 7, "kelo.c.none(string s)", "Again", "", false },
    };
    // Has to hold before the cases index into the list.
    ASSERT_EQ(help.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(help[c.index].topic, c.topic);
        EXPECT_EQ(help[c.index].brief, c.brief);
        EXPECT_EQ(help[c.index].text, c.text);
        EXPECT_EQ(help[c.index].isModule, c.isModule);
    }
    // Built line by line or as a whole, the overview is the same text.
    EXPECT_EQ(buildModuleOverview(12, first.functions), help[0].text);
    // The pieces are joined with nothing between them: the blank after readonly and the bars of a
    // union have to be in the pieces themselves.
    EXPECT_EQ(concatTypeText({ "readonly Readonly<", "Scene", ">[]" }), "readonly Readonly<Scene>[]");
    EXPECT_EQ(
        concatTypeText({ "Polygon", "|", "InnerOuterPolygon", "|", "Assembly" }), "Polygon|InnerOuterPolygon|Assembly");
}

TEST(ScriptApiHelp, SameFunctionNameInTwoModules)
{
    const std::vector<ScriptApiHelpEntry> entries = collectScriptApiHelp();
    // Compares whole topics, module path and parameter list included, so each clear() is counted
    // for its own module only.
    const auto count = [&](const std::string& topic) {
        return std::count_if(
            entries.begin(), entries.end(), [&](const ScriptApiHelpEntry& e) { return e.topic == topic; });
    };
    EXPECT_EQ(count("kelo.documentCreator.clear()"), 1);
    EXPECT_EQ(count("kelo.graphManipulator.clear()"), 1);
    EXPECT_EQ(count("kelo.sharedData.write(StringIndexedInterface data)"), 1);
    EXPECT_EQ(count("kelo.io.settings.write(string key, string value)"), 1);
    // No two entries share a topic.
    std::vector<std::string> topics;
    for (const ScriptApiHelpEntry& e : entries) {
        topics.push_back(e.topic);
    }
    // Equal topics become neighbours only by sorting, and adjacent_find sees nothing but
    // neighbours. The topics are copied so that the entries keep their order.
    std::sort(topics.begin(), topics.end());
    EXPECT_EQ(std::adjacent_find(topics.begin(), topics.end()), topics.end());
}

TEST(ScriptApiHelp, ModulesInOrderEachBeforeItsFunctions)
{
    const std::vector<ScriptApiHelpEntry> entries = collectScriptApiHelp();
    ASSERT_EQ(entries.size(), 285U);

    // One row per module: its topic, the number of function entries that follow it, and the column
    // where the briefs start, counted from the start of the name. For kelo.io.net.http the longest
    // name is post, so the width is 4 + 4 = 8 and get is followed by five blanks.
    struct Module {
        const char* topic;
        std::size_t functions;
        std::size_t width;
    };
    // The rows stand in the order of the list, which is not alphabetical by topic. Their function
    // counts and the 23 modules add up to the 285 asserted above, and this keeps position + i
    // below inside the list; a changed row has to keep that sum.
    const std::vector<Module> modules {
        { "kelo.geo.assembly", 18, 26 },
        { "kelo.cam.bend", 4, 30 },
        { "kelo.geo.brep", 3, 14 },
        { "kelo.cam.laser", 3, 23 },
        { "kelo.cam.util", 11, 31 },
        { "kelo.classifier", 1, 12 },
        { "kelo.documentCreator", 5, 18 },
        { "kelo.graph", 13, 41 },
        { "kelo.graphManipulator", 33, 31 },
        { "kelo.io.fs", 15, 24 },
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
            // rfind with position 0 tests only the start of the topic. The dot is needed: without
            // it kelo.graph would also match the functions of kelo.graphManipulator.
            EXPECT_EQ(function.topic.rfind(std::string(module.topic) + ".", 0), 0U) << function.topic;
            // The overview line of each function: its name padded to W, then its brief.
            const std::string name = function.topic.substr(
                std::string(module.topic).size() + 1, function.topic.find('(') - std::string(module.topic).size() - 1);
            // For a function get of kelo.io.net.http the name starts at 17, after the 16
            // characters of the module and the dot, and ends at the bracket at 20. The line is
            // then two blanks, get, 8 - 3 = 5 blanks and the brief. The width must not be less
            // than the length of a name, as the difference is unsigned.
            const std::string line = "  " + name + std::string(module.width - name.size(), ' ') + function.brief + "\n";
            EXPECT_NE(moduleEntry.text.find(line), std::string::npos) << line;
        }
        // Steps over the module entry and its functions, to where the next module has to stand.
        position += module.functions + 1;
    }
    // The rows account for the whole list, with no entry left over after the last module.
    EXPECT_EQ(position, entries.size());
    // The module entries at the 1st, 20th and 25th place.
    EXPECT_TRUE(entries[19].isModule);
    // These places follow from the first rows: kelo.cam.bend stands at 0 + 1 + 18 = 19 and
    // kelo.geo.brep at 19 + 1 + 4 = 24, counted from 0.
    EXPECT_TRUE(entries[24].isModule);
}

TEST(ScriptApiHelp, OverviewLayout)
{
    const std::vector<ScriptApiHelpEntry> entries = collectScriptApiHelp();
    const ScriptApiHelpEntry& http = entry(entries, "kelo.io.net.http");
    EXPECT_EQ(http.text,
        "\nAvailable functions:\n\n"
        "  get     HTTP GET request\n"
        "  post    HTTP POST request\n"
        "  put     HTTP PUT request\n"
        "  del     HTTP DELETE request\n");
    const ScriptApiHelpEntry& internal = entry(entries, "kelo.internal");
    EXPECT_EQ(internal.brief, "");
    // One line feed before the heading, two after it and one at the end of the only function's
    // line.
    EXPECT_EQ(std::count(internal.text.begin(), internal.text.end(), '\n'), 4);
    EXPECT_NE(entry(entries, "kelo.cam.laser")
                  .text.find("  computePointsTime      Compute the time it takes to visit all listed points in their "
                             "given order while not exceeding acceleration and velocity thresholds\n"),
        std::string::npos);
}

TEST(ScriptApiHelp, TellingEntries)
{
    const std::vector<ScriptApiHelpEntry> entries = collectScriptApiHelp();
    // The topic holds the types and names of the parameters, so a change to the signature makes
    // this lookup throw.
    const ScriptApiHelpEntry& colors = entry(
        entries, "kelo.geo.assembly.setEntityColors(Assembly assembly, (GeometryEntity)[] entities, Vector3 color)");
    EXPECT_EQ(colors.brief, "Set color of geometry entities.");
    // Only the start of the text is fixed here. It holds two line feeds, and the count of three
    // below therefore asks for one more line after it.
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
    // The two literals join into one topic; the blank at the end of the first separates the type
    // from the name object. The alternatives of the union have no blanks around their bars.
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
    // In a topic the type comes before the name and a comma and a blank separate the parameters;
    // with none, as above, the empty brackets remain.
    function.parameters = { { .name = "a", .type = "string" }, { .name = "b", .type = "(number)[]" } };
    EXPECT_EQ(scriptApiFunctionTopic("kelo", "m", function), "kelo.m.f(string a, (number)[] b)");
}

// The condition for an undefined result and the result texts are not part of a help entry, so they
// are read from the module records. The paths there lack the leading kelo of the topics.
TEST(ScriptApiHelp, DocumentationRecordsKeepWhatNoEntryCarries)
{
    struct Case {
        std::string module;
        std::string function;
        std::optional<std::string> undefinedIf;
        std::vector<std::string> result;
    };
    const std::vector<Case> cases {
        { "io.settings", "read", "Else", { "The value for given key if successful" } },
        { "geo.util", "createIop", "If `segments` does not form a valid `InnerOuterPolygon`",
            { "The computed `InnerOuterPolygon`" } },
        { "geo.util", "circleRadius", std::nullopt, { "Radius of the circle" } },
    };
    // Counts the cases that were met. Without it a case whose module or function is gone from the
    // records would never be compared, and the test would pass.
    std::size_t seen = 0;
    for (const ScriptApiModuleDoc& module : scriptApiModuleDocs()) {
        for (const ScriptApiFunctionDoc& function : module.functions) {
            for (const Case& c : cases) {
                if (module.path == c.module && function.name == c.function) {
                    ++seen;
                    EXPECT_EQ(function.undefinedIf, c.undefinedIf) << c.function;
                    EXPECT_EQ(function.result, c.result) << c.function;
                }
            }
            if (module.path == "util" && function.name == "getFutureResult") {
                // Six texts go with the six future types that the function's parameter accepts, of
                // which ArrayBufferFuture is the first. The ASSERT also keeps front() from being
                // called on an empty list.
                ASSERT_EQ(function.result.size(), 6U);
                EXPECT_EQ(function.result.front(), "Result of a `ArrayBuffer` future");
            }
        }
    }
    EXPECT_EQ(seen, cases.size());
}

} // namespace
} // namespace kelo::backend
