// The help command, completion, hints and prompts of the shell, over a small
// help list and over the real one.
#include "shellcompletion.h"
#include "shellhelp.h"
#include "shelllineeditor.h"
#include "shellprompt.h"
#include "shellwords.h"

#include <kelo/scripting/scriptapihelp.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kelo::cli {
namespace {

using kelo::backend::ScriptApiHelpEntry;

// Built once and returned by reference, so the entries outlive each caller. The list mixes modules
// with and without functions, parameter lists with blanks and "|", empty texts and a topic that is
// not ASCII; its order is the order of the expected results.
const HelpEntries& smallList()
{
    static const HelpEntries entries {
        { "kelo.graph", "Read operations on the current graph", "\nAvailable functions:\n\n  vertices    Get all\n",
            true },
        { "kelo.graph.vertices()", "Get all vertices", "details\n", false },
        { "kelo.graph.sources(Vertex vertex)", "Get sources", "", false },
        { "kelo.geo.util", "Geometry related utility functions", "", true },
        { "kelo.geo.util.volume(Polygon|Assembly object)", "Compute volume", "", false },
        { "kelo.ümlaut", "Wide", "", true },
    };
    return entries;
}

// Briefs start four columns after the longest module topic: 13 + 4 = 17, so kelo.graph (10) gets 7
// blanks and kelo.ümlaut (11) gets 6. Counted in bytes, the last would get 5 and stand out of
// line. Functions are neither listed nor measured.
TEST(ShellHelp, OverviewAlignsBriefsAfterTheLongestModuleTopic)
{
    // "kelo.geo.util" has 13 characters, "kelo.ümlaut" 11 code points in 12 bytes.
    EXPECT_EQ(helpOverview(":help", smallList()),
        "  kelo.graph       Read operations on the current graph\n"
        "  kelo.geo.util    Geometry related utility functions\n"
        "  kelo.ümlaut      Wide\n"
        "Type `:help <topic>` to get more detailed help on topic.\n");
}

TEST(ShellHelp, HelpCommandLines)
{
    const std::string overview = helpOverview(":help", smallList());
    // The answer to an unknown topic is the name as typed, this sentence and then the overview.
    const std::string noSuchTopic
        = "No help topic has that name: the topics are the modules below and the functions their help lists.\n";
    struct Case {
        const char* line;
        // No value means that the line is not a help command; an unknown topic still gives a text.
        std::optional<std::string> text;
    };
    // Blanks before the command are dropped, and none is needed after it: ":helpkelo.graph" finds
    // the module, and ":helpless" asks for the topic "less". Blanks after a topic belong to it, so
    // "kelo.graph " is unknown. A function is found by its name without the parameter list:
    // kelo.graph.vertices is known, kelo.graph.vertices() is not.
    const std::vector<Case> cases {
        { "1 + 1", std::nullopt },
        { "", std::nullopt },
        { "  \t", std::nullopt },
        { ":hel", std::nullopt },
        { ":quit", std::nullopt },
        { ":help", overview },
        { " \t:help \t ", overview },
        { ":help kelo.graph.vertices", std::string("\nkelo.graph.vertices()\n\nGet all vertices\ndetails\n") },
        { ":helpkelo.graph",
            std::string("\nkelo.graph\n\nRead operations on the current graph\n\nAvailable "
                        "functions:\n\n  vertices    Get all\n") },
        { "  :help kelo.geo.util.volume",
            std::string("\nkelo.geo.util.volume(Polygon|Assembly object)\n\nCompute volume\n") },
        { ":help kelo.graph.vertices()", "Unknown command `kelo.graph.vertices()`.\n\n" + noSuchTopic + overview },
        { ":helpless", "Unknown command `less`.\n\n" + noSuchTopic + overview },
        { ":help kelo.graph ", "Unknown command `kelo.graph `.\n\n" + noSuchTopic + overview },
        { ":help kelo.nosuch", "Unknown command `kelo.nosuch`.\n\n" + noSuchTopic + overview },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helpCommandText(c.line, ":help", smallList()), c.text) << c.line;
    }
}

TEST(ShellCompletion, CandidatesAndHints)
{
    struct Case {
        const char* before;
        std::vector<std::string> candidates;
        std::vector<std::string> hints;
        // True where a single hint remains, be it from a single match or from a common start of
        // several.
        bool unambiguous;
    };
    // A lone "k" offers nothing; matching begins with "ke". A single match is offered without its
    // parameter list, ready for typing arguments, while its hint still shows them. Several matches
    // keep their full topics. For "ke" the six remainders share "lo.", so that is the one hint;
    // for "kelo.graph" the first remainder is empty, nothing is shared, and all three are shown.
    const std::vector<Case> cases {
        { "k", {}, {}, false },
        { "x = k", {}, {}, false },
        { "ke",
            { "kelo.graph", "kelo.graph.vertices()", "kelo.graph.sources(Vertex vertex)", "kelo.geo.util",
                "kelo.geo.util.volume(Polygon|Assembly object)", "kelo.ümlaut" },
            { "lo." }, true },
        { "x(kelo.graph.v", { "kelo.graph.vertices" }, { "ertices()" }, true },
        { "kelo.graph.s", { "kelo.graph.sources" }, { "ources(Vertex vertex)" }, true },
        { "kelo.graph", { "kelo.graph", "kelo.graph.vertices()", "kelo.graph.sources(Vertex vertex)" },
            { "", ".vertices()", ".sources(Vertex vertex)" }, false },
        { "kelo.graph.", { "kelo.graph.vertices()", "kelo.graph.sources(Vertex vertex)" },
            { "vertices()", "sources(Vertex vertex)" }, false },
        { "kelo.g",
            { "kelo.graph", "kelo.graph.vertices()", "kelo.graph.sources(Vertex vertex)", "kelo.geo.util",
                "kelo.geo.util.volume(Polygon|Assembly object)" },
            {}, false },
        { "nothing", {}, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(completionCandidates(c.before, smallList()), c.candidates);
        const ShellHints hints = shellHints(c.before, smallList());
        // The row for this word leaves its hints empty, so they are checked here by number and the
        // general comparison is skipped.
        if (std::string(c.before) == "kelo.g") {
            // Remainders "raph", "raph.vertices()", ..., "eo.util": nothing in common.
            EXPECT_EQ(hints.hints.size(), 5U);
            EXPECT_FALSE(hints.unambiguous);
            continue;
        }
        EXPECT_EQ(hints.hints, c.hints);
        EXPECT_EQ(hints.unambiguous, c.unambiguous);
    }
}

TEST(ShellCompletion, EditorCompletesTheCommonPartOrLists)
{
    const ShellLineEditor editor(":help", smallList());
    // What is replaced is the last word, after the parenthesis, not the whole line.
    const auto single = editor.complete("print(kelo.graph.v");
    EXPECT_EQ(single.kind, ShellLineEditor::Completion::replaced);
    EXPECT_EQ(single.word, "kelo.graph.v");
    EXPECT_EQ(single.replacement, "kelo.graph.vertices");

    // Six topics match and their common start "kelo." is longer than the word, so the word grows
    // to it. In the next case the common start is the word itself, and the candidates are listed
    // instead.
    const auto common = editor.complete("ke");
    EXPECT_EQ(common.kind, ShellLineEditor::Completion::replaced);
    EXPECT_EQ(common.replacement, "kelo.");

    const auto listed = editor.complete("kelo.graph.");
    EXPECT_EQ(listed.kind, ShellLineEditor::Completion::listed);
    EXPECT_EQ(listed.candidates.size(), 2U);

    EXPECT_EQ(editor.complete("k").kind, ShellLineEditor::Completion::none);
}

TEST(ShellWords, BreakCharactersAndCodePoints)
{
    EXPECT_EQ(wordBreakChars.size(), 24U);
    // The dot is no break character, so y.z stays whole; a dotted topic is completed as one word
    // for the same reason.
    EXPECT_EQ(lastWord("a=b+c-d/e\\f*g?h\"i'j`k&l<m>n;o|p@q{r(s[t]u)v}w,x y.z"), "y.z");
    // The cut is at the first break character, here the parenthesis.
    EXPECT_EQ(cutAtWordBreak("kelo.util.toKey(Vertex|GraphNodeId object)"), "kelo.util.toKey");
    // Ten bytes of UTF-8 (1 + 2 + 3 + 4) hold four code points.
    EXPECT_EQ(codePointCount("aü€😀"), 4U);
}

TEST(ShellPrompt, StandardAndIncompletePrompts)
{
    EXPECT_EQ(standardPrompt().toStdString(), "\nKe\033[92ml\033[0mo > ");
    EXPECT_EQ(incompleteScriptPrompt(QString()), standardPrompt());
    // The script text entered so far is shown above the prompt, ended by a line feed; with no
    // text, as in the check before, no empty line is added.
    EXPECT_EQ(incompleteScriptPrompt(QStringLiteral("if (a) {")), QStringLiteral("if (a) {\n") + standardPrompt());

    QStringList eightFeeds;
    for (int i = 1; i <= 9; ++i) {
        eightFeeds << QString::number(i);
    }
    // Nine lines, joined by eight line feeds, are still shown in full.
    EXPECT_EQ(shownPendingText(eightFeeds.join('\n')), eightFeeds.join('\n'));

    QStringList twelveLines;
    for (int i = 1; i <= 12; ++i) {
        twelveLines << QString::number(i);
    }
    EXPECT_EQ(shownPendingText(twelveLines.join('\n')), QStringLiteral("1\n2\n3\n...\n8\n9\n10\n11\n12"));
}

TEST(ShellPrompt, EscapeSequencesAreMarkedForTheEditor)
{
    // The marker goes before and after each escape sequence, while the visible "l" between the two
    // sequences stays outside the marks. A prompt without sequences comes back unchanged.
    EXPECT_EQ(markPromptEscapes("\nKe\033[92ml\033[0mo > ", '\1'), "\nKe\1\033[92m\1l\1\033[0m\1o > ");
    EXPECT_EQ(markPromptEscapes("plain", '\1'), "plain");
}

TEST(ShellLineEditor, HistoryKeepsTheNewestLines)
{
    ShellLineEditor editor(":help", {});
    editor.setMaxHistorySize(3);
    for (const char* line : { "a", "b", "c", "d" }) {
        editor.addHistory(line);
    }
    EXPECT_EQ(editor.history(), (std::vector<std::string> { "b", "c", "d" }));
    // Lowering the limit trims the history at once, without waiting for the next line: of b, c and
    // d the oldest goes.
    editor.setMaxHistorySize(2);
    EXPECT_EQ(editor.history(), (std::vector<std::string> { "c", "d" }));
}

TEST(ShellHelp, RealHelpList)
{
    const HelpEntries entries = kelo::backend::collectScriptApiHelp();
    const std::string overview = helpOverview(":help", entries);
    // "kelo.graphManipulator" is the longest module topic (21).
    EXPECT_NE(
        overview.find("  kelo.graphManipulator    Functions for manipulating the current graph\n"), std::string::npos);
    // The brief is empty, but the topic is still padded to the column of the briefs: 21 + 4 = 25,
    // less 13 characters, leaves 12 blanks at the end of the line.
    EXPECT_NE(overview.find("  kelo.internal            \n"), std::string::npos);
    EXPECT_EQ(helpCommandText(":help kelo.sharedData.scriptArgs", ":help", entries),
        std::optional<std::string>("\nkelo.sharedData.scriptArgs()\n\nReturn values submitted via `--script-arg` "
                                   "command-line option\n"));
    EXPECT_EQ(completionCandidates("kelo.util.toK", entries), (std::vector<std::string> { "kelo.util.toKey" }));
    // The hint is what follows the typed "toK", with the parameter list that the candidate above
    // leaves out.
    const ShellHints hints = shellHints("kelo.util.toK", entries);
    EXPECT_EQ(hints.hints,
        (std::vector<std::string> {
            "ey(Vertex|GraphNodeId|GraphNodeRootId|Assembly|Brep|TwoDimRepresentation object)" }));
}

// Every module of the real list has its overview line, every topic is
// reached by completion, and a module topic shows the module's overview.
TEST(ShellHelp, RealHelpListEveryTopic)
{
    const HelpEntries entries = kelo::backend::collectScriptApiHelp();
    const std::string overview = helpOverview(":help", entries);
    std::size_t modules = 0;
    std::size_t previous = 0;
    for (const ScriptApiHelpEntry& entry : entries) {
        SCOPED_TRACE(entry.topic);
        if (entry.isModule) {
            ++modules;
            // The blank after the topic keeps kelo.graph from being found in the line of
            // kelo.graphManipulator.
            const std::size_t at = overview.find("  " + entry.topic + " ");
            ASSERT_NE(at, std::string::npos);
            EXPECT_GE(at, previous) << "modules in the order of the list";
            previous = at;
        }
        // The topic up to its parameter list, as a user would type it. Where it is the single
        // match, completion gives this bare word; where other topics start with it too, the full
        // topic is among the candidates. Either one counts as reached.
        const std::string word(cutAtWordBreak(entry.topic));
        const std::vector<std::string> candidates = completionCandidates(word, entries);
        EXPECT_TRUE(std::find(candidates.begin(), candidates.end(), entry.topic) != candidates.end()
            || std::find(candidates.begin(), candidates.end(), word) != candidates.end());
    }
    // A fixed number: adding or removing a module of the scripting API means changing it here.
    EXPECT_EQ(modules, 23U);

    const auto util = std::find_if(entries.begin(), entries.end(),
        [](const ScriptApiHelpEntry& e) { return e.isModule && e.topic == "kelo.geo.util"; });
    ASSERT_NE(util, entries.end());
    const std::optional<std::string> text = helpCommandText(":help kelo.geo.util", ":help", entries);
    ASSERT_TRUE(text.has_value());
    // The expected text is put together from the entry itself, so a change to the module's help
    // does not break this check; the next one pins a single line of it.
    EXPECT_EQ(*text, "\nkelo.geo.util\n\nGeometry related utility functions\n" + util->text);
    EXPECT_NE(text->find("\n  layersToScene                       Render content of selected layers into Scene\n"),
        std::string::npos);

    const ShellLineEditor editor(":help", entries);
    // The module and its functions all match, and their common start is the module's topic, so the
    // word is completed to that.
    const auto completed = editor.complete("kelo.geo.ut");
    EXPECT_EQ(completed.kind, ShellLineEditor::Completion::replaced);
    EXPECT_EQ(completed.replacement, "kelo.geo.util");
}

} // namespace
} // namespace kelo::cli
