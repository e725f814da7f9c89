// Every key the script modules hand to util.translate has an entry, and the
// English catalogue words it: a key without one is only logged at run time,
// and the user sees the bare key. The keys are read from the module sources:
// calls with a literal key, and the tables of keys that modules translate
// entry by entry.
#include "jsutiltranslation.h"

#include <kelo/base/documentgraph/processtype.h>
#include <kelo/testing/sourceroot.h>
#include <nkcore/nkenum/nkenum.h>

#include <QFile>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The text from "const <name>" to the end of its initialiser.
std::string tableText(const std::string& source, const std::string& name)
{
    const auto begin = source.find("const " + name);
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = source.find(";\n", begin);
    return source.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// The strings at the given places of each bracketed tuple of the table.
std::vector<std::string> tupleStrings(const std::string& table, const std::vector<std::size_t>& places)
{
    static const std::regex tuple(R"re(\[([^\[\]]*)\])re");
    static const std::regex string(R"re("([^"]*)")re");
    std::vector<std::string> found;
    for (const std::string& inner : matches(table, tuple)) {
        const std::vector<std::string> strings = matches(inner, string);
        for (std::size_t place : places) {
            if (place < strings.size() && !strings[place].empty()) {
                found.push_back(strings[place]);
            }
        }
    }
    return found;
}

// Key -> the module files that use it.
using Keys = std::map<std::string, std::set<std::string>>;

Keys collectKeys(const fs::path& root)
{
    static const std::regex call(R"re((?:^|[^\w.])(?:t|tr)\(\s*"([^"]+)\")re");
    static const std::regex translateCall(R"re(translate\(\s*"([^"]+)\")re");
    static const std::regex menuEntry(R"re((?:^|[^\w.])entry\(\s*"([^"]+)\")re");
    static const std::regex nodeFlag(R"re(editNodeFlag\([^,]+,\s*"([^"]+)\")re");
    static const std::regex messageKey(R"re(messageKey:\s*"([^"]+)\")re");
    static const std::regex mappedKey(R"re(\w+:\s*"([^"]+)\")re");
    Keys keys;
    for (const char* folder : { "lib", "src", "opt", "usr" }) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string name = entry.path().filename().string();
            const bool isModule = name.ends_with(".js") || (name.ends_with(".ts") && !name.ends_with(".d.ts"));
            if (!entry.is_regular_file() || !isModule || entry.path().parent_path().filename() == "generated") {
                continue;
            }
            const std::string relative = fs::relative(entry.path(), root).string();
            const std::string source = readText(entry.path());
            std::vector<std::string> found = matches(source, call);
            const auto add = [&found](const std::vector<std::string>& more) {
                found.insert(found.end(), more.begin(), more.end());
            };
            add(matches(source, translateCall));
            add(matches(source, nodeFlag));
            add(matches(source, messageKey));
            if (relative == "src/gui_configuration.ts") {
                add(matches(source, menuEntry));
                add(tupleStrings(tableText(source, "tableMenu"), { 0 }));
            } else if (relative == "src/export_joining_view.ts") {
                add(tupleStrings(tableText(source, "translationKeys"), { 1 }));
            } else if (relative == "src/gui_export_quotation.ts") {
                add(tupleStrings(tableText(source, "inputs"), { 1, 2 }));
            } else if (relative == "src/gui_internal.ts") {
                add(matches(tableText(source, "exportSettingKeys"), mappedKey));
            }
            for (const std::string& key : found) {
                keys[key].insert(relative);
            }
        }
    }
    return keys;
}

TEST(TranslationKeys, EveryKeyOfTheModulesHasAnEntryAndAnEnglishText)
{
    const Keys keys = collectKeys(kelo::testing::sourceRoot() / "js");
    // Each way of using a key is seen, so that a pattern that stops matching
    // does not leave its keys unchecked.
    for (const char* seen : { "export_failed", "TablesInconsistent", "Export", "ExportCsvTable", "PreviousStep",
             "DefaultSenderAddress", "coating_drawing", "flip_side_usage", "error_part" }) {
        EXPECT_TRUE(keys.count(seen) == 1) << seen;
    }
    EXPECT_GT(keys.size(), 200u);

    QTranslator english;
    ASSERT_TRUE(english.load(QLocale("en_US"), "kelo", "_", ":/translations", ".qm"));
    for (const auto& [key, files] : keys) {
        const std::string where = key + " (" + *files.begin() + ")";
        // Process types are worded by their display names, not by the entries
        // of this table.
        if (nkenum::tryFromString<kelo::ProcessType>(key).has_value()) {
            continue;
        }
        const std::optional<QByteArray> source = kelo::backend::translationSourceText(QString::fromStdString(key));
        if (!source.has_value()) {
            ADD_FAILURE() << "no entry: " << where;
            continue;
        }
        EXPECT_FALSE(english.translate("kelo::backend::JsUtil", source->constData()).isEmpty())
            << "no English text: " << where;
    }
}

// The English texts the documents, the joining view and menu entries show for
// their keys.
TEST(TranslationKeys, TheEnglishCatalogueGivesTheTextsTheDocumentsShow)
{
    struct Case {
        const char* key;
        const char* english;
    };
    const std::vector<Case> cases {
        // Calculation document and job card.
        { "SetupTimeAbbr", "Tr" },
        { "UnitTimeAbbr", "Te" },
        { "Calculation", "Calculation" },
        { "Summary", "Summary" },
        { "Articles", "Articles" },
        { "OverallPrice", "Overall Price" },
        { "OverallManufacturingCosts", "Total manufacturing costs" },
        { "OverallSellingPrice", "Total price" },
        { "cost_analysis", "Costs analysis" },
        { "charge_weight_in_kg", "Charge weight [kg]" },
        { "scrap_in_kg", "Scrap [kg]" },
        { "excl_surcharges", "excl. surcharges" },
        { "incl_surcharges", "incl. surcharges" },
        { "excl_scrap_credit", "excl. scrap credit" },
        { "PartData", "Part Data" },
        { "JobCard", "Job Card" },
        { "ErrorWritingFile", "Cannot write file" },
        { "ErrorCreatingPath", "Cannot create directory" },
        { "ErrorCreatingLink", "Cannot create link" },
        // Joining view.
        { "PreviousStep", "Previous step" },
        { "NextStep", "Next Step" },
        { "EnterSubJoining", "Enter sub joining" },
        { "LeaveSubJoining", "Leave sub joining" },
        { "JumpToStart", "Show first step" },
        { "JumpToEnd", "Show last step" },
        { "ToggleStepList", "Show / hide list" },
        { "JoiningNaviHeader", "Joining navigation" },
        { "ModelMovementHeader", "3D Model Movement" },
        { "SettingsHeader", "Settings" },
        { "AboutHeader", "About" },
        { "CreatedWithKelo", "Created with Kelo by Korvalia" },
        { "AutoAdjustView", "Automatically adjust view" },
        { "AutoNavigation", "Automatically enter / leave sub-joinings" },
        // Menu entries of the interactive edition that write the service modules' results.
        { "UnfoldOutput", "Create unfold module output" },
        { "NestorOutput", "Create nestor module output" },
        { "AssemblyTreeOutput", "Create assembly tree module output" },
    };
    QTranslator english;
    ASSERT_TRUE(english.load(QLocale("en_US"), "kelo", "_", ":/translations", ".qm"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<QByteArray> source = kelo::backend::translationSourceText(QString::fromUtf8(c.key));
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(english.translate("kelo::backend::JsUtil", source->constData()).toStdString(), c.english);
    }
}

// Words that name texts in keys and never stand in a text a user reads.
bool isKeyWord(const std::string& word)
{
    static const std::set<std::string> words { "abbr", "navi", "info", "config", "mw", "fsm" };
    return words.count(word) == 1;
}

std::string lowerWithout(std::string text, char dropped)
{
    std::string result;
    for (char c : text) {
        if (c != dropped && c != ' ') {
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return result;
}

// Every text of the scripts' table in the English catalogue reads as words:
// not the key run together ("SettingsHeader") nor a key spelt out with the
// words only keys use ("Setup time abbr", "Info done").
TEST(TranslationKeys, NoEnglishTextOfTheTableStandsForItsKey)
{
    const std::string catalogue = readText(kelo::testing::sourceRoot() / "js" / "translations" / "kelo_en.ts");
    const auto begin = catalogue.find("<name>kelo::backend::JsUtil</name>");
    ASSERT_NE(begin, std::string::npos);
    const std::string context = catalogue.substr(begin, catalogue.find("</context>", begin) - begin);
    static const std::regex sourcePattern(R"re(<source>([^<]*)</source>)re");
    const std::vector<std::string> sources = matches(context, sourcePattern);
    EXPECT_GT(sources.size(), 300u);

    QTranslator english;
    ASSERT_TRUE(english.load(QLocale("en_US"), "kelo", "_", ":/translations", ".qm"));
    static const std::regex wordPattern(R"re(([A-Za-z]+))re");
    static const std::regex compound(R"re(_|[a-z][A-Z])re");
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const std::string text = english.translate("kelo::backend::JsUtil", source.c_str()).toStdString();
        EXPECT_FALSE(text.empty());
        if (std::regex_search(source, compound)) {
            EXPECT_NE(text, source);
            EXPECT_FALSE(text.find(' ') == std::string::npos && lowerWithout(text, '_') == lowerWithout(source, '_'))
                << "the key run together: " << text;
        }
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const std::string& word : matches(lower, wordPattern)) {
            EXPECT_FALSE(isKeyWord(word)) << "a key's word in \"" << text << "\"";
        }
    }
}

} // namespace
