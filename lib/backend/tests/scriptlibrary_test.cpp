// The pure functions of the script library, run in the JavaScript engine the
// program uses. The native script objects they call (warnings, settings,
// locale, CSV splitting) stand in as a small script object that records what
// it is given, so each case sees exactly the library's own logic.
#include "resourcetrees.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {

constexpr const char* rootStandIn = R"((function () {
    const root = {
        warnings: [],
        csvDelimiters: [],
        debug: false,
        throwError(message) { throw new Error(message); },
        util: {
            warn(message) { root.warnings.push(message); },
            info() {},
            error() {},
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
        locale: {
            decimalPoint(locale) { return locale.startsWith("de") ? "," : "."; },
            floatToString(value, locale, precision) {
                const text = String(Number(value.toPrecision(precision)));
                return root.locale.decimalPoint(locale) === "," ? text.replace(".", ",") : text;
            },
        },
    };
    return root;
})())";

class ScriptLibraryTest : public ::testing::TestWithParam<const char*> { };

TEST_P(ScriptLibraryTest, CasesPass)
{
    kelo::initResourceTrees();
    QJSEngine engine;
    engine.globalObject().setProperty("kelo", engine.evaluate(rootStandIn));
    const QJSValue runnerModule = engine.importModule(":/js/kelo_script_tests/runner.js");
    ASSERT_FALSE(runnerModule.isError()) << runnerModule.toString().toStdString();
    const QJSValue cases = engine.importModule(":/js/kelo_script_tests/utils_cases.js");
    ASSERT_FALSE(cases.isError()) << cases.toString().toStdString() << " line "
                                  << cases.property("lineNumber").toInt();

    QJSValue createRunner = runnerModule.property("createRunner");
    const QJSValue runner = createRunner.call();
    QJSValue group = cases.property(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Utilities, ScriptLibraryTest,
    ::testing::Values("valueTests", "nonNegativeNumbers", "deepEquality", "ordering", "json", "csv", "names",
        "assertionsAndArrays", "thresholds", "typeGuards"));

} // namespace
