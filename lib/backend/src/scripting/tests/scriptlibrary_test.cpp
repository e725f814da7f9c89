// The pure functions of the script library, run in the JavaScript engine the
// program uses. The native script objects they call (warnings, settings,
// locale, CSV splitting) stand in as a small script object that records what
// it is given, so each case sees exactly the library's own logic. The
// interactive table import is checked in the same way, with the user's answers
// canned, and against the program's own reading of its dialogs.
#include "scriptenginetesting.h"
#include "widgetconfigloader.h"

#include <kelo/js/resourcetrees.h>
#include <kelo/scripting/scriptengine.h>

#include <QJSEngine>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* rootStandIn = R"((function () {
    const root = {
        warnings: [],
        errors: [],
        infos: [],
        csvDelimiters: [],
        debug: false,
        throwError(message) { throw new Error(message); },
        util: {
            warn(message) { root.warnings.push(message); },
            info(message) { root.infos.push(message); },
            error(message) { root.errors.push(message); },
            arrayBufferToString(data) { return data.text; },
            isDebug() { return root.debug; },
            parseCsv(text, delimiter) {
                root.csvDelimiters.push(delimiter);
                return text === "" ? [] : text.split(/\r\n|\n|\r/).map((line) => line.split(delimiter));
            },
        },
        io: {
            settings: {
                store: {},
                read(key) { return root.io.settings.store[key]; },
                write(key, value) { root.io.settings.store[key] = value; },
            },
        },
        sharedData: {
            positionalArguments() { return []; },
        },
        locale: {
            system() { return "en_US"; },
            decimalPoint(locale) { return locale.startsWith("de") ? "," : "."; },
            floatToString(value, locale, precision) {
                const text = String(Number(value.toPrecision(precision)));
                return root.locale.decimalPoint(locale) === "," ? text.replace(".", ",") : text;
            },
        },
    };
    return root;
})())";

// One exported function of a cases module under :/js/kelo_script_tests.
struct CaseGroup {
    const char* module;
    const char* group;
};

void PrintTo(const CaseGroup& c, std::ostream* os)
{
    *os << c.module << ' ' << c.group;
}

class ScriptLibraryTest : public ::testing::TestWithParam<CaseGroup> { };

TEST_P(ScriptLibraryTest, CasesPass)
{
    kelo::initResourceTrees();
    QJSEngine engine;
    engine.globalObject().setProperty("kelo", engine.evaluate(rootStandIn));
    const QJSValue runnerModule = engine.importModule(":/js/kelo_script_tests/runner.js");
    ASSERT_FALSE(runnerModule.isError()) << runnerModule.toString().toStdString();
    const QJSValue cases
        = engine.importModule(QStringLiteral(":/js/kelo_script_tests/%1.js").arg(QLatin1String(GetParam().module)));
    ASSERT_FALSE(cases.isError()) << cases.toString().toStdString() << " line " << cases.property("lineNumber").toInt();

    QJSValue createRunner = runnerModule.property("createRunner");
    const QJSValue runner = createRunner.call();
    QJSValue group = cases.property(QLatin1String(GetParam().group));
    ASSERT_TRUE(group.isCallable());
    const QJSValue result = group.call({ runner });
    ASSERT_FALSE(result.isError()) << result.toString().toStdString() << " line "
                                   << result.property("lineNumber").toInt();
    const QJSValue failures = runner.property("failures");
    const int count = failures.property("length").toInt();
    for (int i = 0; i < count; ++i) {
        ADD_FAILURE() << failures.property(i).toString().toStdString();
    }
}

std::vector<CaseGroup> groups(const char* module, std::initializer_list<const char*> names)
{
    std::vector<CaseGroup> result;
    for (const char* name : names) {
        result.push_back({ module, name });
    }
    return result;
}

std::string caseName(const ::testing::TestParamInfo<CaseGroup>& info)
{
    return info.param.group;
}

INSTANTIATE_TEST_SUITE_P(Utilities, ScriptLibraryTest,
    ::testing::ValuesIn(groups("utils_cases",
        { "valueTests", "nonNegativeNumbers", "deepEquality", "ordering", "json", "csv", "names", "assertionsAndArrays",
            "thresholds", "typeGuards", "graphAxioms" })),
    caseName);

INSTANTIATE_TEST_SUITE_P(Tables, ScriptLibraryTest,
    ::testing::ValuesIn(groups("tables_cases",
        { "tableRows", "sheetLookUps", "cuttingLookUps", "processAndBendLookUps", "tubeProfiles", "settings",
            "calcSettings", "tableImport" })),
    caseName);

INSTANTIATE_TEST_SUITE_P(TableSynchronisation, ScriptLibraryTest,
    ::testing::ValuesIn(groups("dbsync_cases",
        { "preconditions", "filesReplaceTablesAndAreCommitted", "aBadFileChangesNothing",
            "tablesThatDoNotFitTogetherAreRolledBack", "filesNoTableIsReadFromAreNamed" })),
    caseName);

INSTANTIATE_TEST_SUITE_P(InteractiveTableImport, ScriptLibraryTest,
    ::testing::ValuesIn(groups("table_import_cases",
        { "completionDialogRows", "interactiveConversion", "fileImport", "csvImport", "serverImport",
            "nonFiniteNumbers" })),
    caseName);

// The dialogs of the table import go to ui.show: each must be a configuration
// that the program reads, or the import would end at its first question.
TEST(InteractiveTableImportDialogs, AreConfigurationsTheProgramReads)
{
    kelo::initResourceTrees();
    QJSEngine engine;
    engine.globalObject().setProperty("kelo", engine.evaluate(rootStandIn));
    const QJSValue cases = engine.importModule(QStringLiteral(":/js/kelo_script_tests/table_import_cases.js"));
    ASSERT_FALSE(cases.isError()) << cases.toString().toStdString();
    const QJSValue configs = cases.property("dialogConfigurations").call();
    ASSERT_FALSE(configs.isError()) << configs.toString().toStdString();
    const QVariantList list = configs.toVariant().toList();
    // File dialog, type question, three completions, confirmation, external
    // question, warning; the server address and the error box.
    ASSERT_EQ(list.size(), 10);
    for (const QVariant& config : list) {
        const QString type = config.toMap().value("type").toString();
        EXPECT_NO_THROW(kelo::backend::detail::widgetConfigFromQVariant(nullptr, config)) << type.toStdString();
    }
}

// In this program nobody answers ui.show: every interactive import on the
// real engine ends quietly at its first question and changes nothing.
TEST(InteractiveTableImportDialogs, NobodyAnswersOnTheRealEngine)
{
    kelo::backend::MainScriptEngine engine { false, false, {}, std::nullopt };
    int commits = 0;
    QObject::connect(&engine, &kelo::backend::ScriptEngineBase::setDatabaseTables,
        [&commits](const kelo::rowapi::AnyTables&) { ++commits; });
    for (const char* function : { "importJsonTables", "importCsvTables", "importTablesFromHttpServer" }) {
        const kelo::ScriptResult result = engine.runScriptModule("t", ":/js/src/table_import.js", function, {});
        EXPECT_EQ(result.type, kelo::ScriptResult::Type::Success) << function << ": " << result.error.toStdString();
    }
    EXPECT_EQ(commits, 0);
}

} // namespace
