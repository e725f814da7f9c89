// The interactive edition's entry points, run as modules on the real engine,
// tables object and settings store, with the dialogs answered one after the
// other by a test receiver: argument checks of the calls with arguments, the
// settings dialogs answered, cancelled and malformed, and the table menu's
// files written and read back.
#include "scriptenginetesting.h"

#include <kelo/base/api/ui/widgetconfig.h>
#include <kelo/base/api/ui/widgetresult.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using namespace kelo::api::ui;

namespace {

// Gives the queued answers in order, then no answer (a cancelled dialog).
class QueuedAnswerer : public QObject {
    Q_OBJECT

public:
    // One entry is used up per dialog, in the order the dialogs open. An entry without a value
    // cancels its dialog, and so does an empty queue.
    std::deque<std::optional<WidgetResult>> answers;
    // Grows over the whole test and is not cleared between runs, so tests count dialogs or
    // remember an index into it.
    std::vector<WidgetConfig> requests;

public slots:
    void onUserInputRequest(const kelo::api::ui::WidgetConfig& config,
        std::optional<kelo::api::ui::WidgetResult>* resultOpt, QMutex* mutex, QWaitCondition* waitCondition)
    {
        // The request is recorded before it is answered, so a cancelled dialog counts as well.
        requests.push_back(config);
        if (answers.empty()) {
            resultOpt->reset();
        } else {
            *resultOpt = answers.front();
            answers.pop_front();
        }
        // The answer is in place before the wake. Taking the mutex around the wake means that an
        // asker who holds it until it starts to wait cannot miss the signal.
        mutex->lock();
        waitCondition->wakeAll();
        mutex->unlock();
    }
};

// The constructor writes this text to probe.js, and probe() calls its functions. It gives the
// tests a view of the script side, such as tables, stored settings and shared data, without going
// through a dialog. Imports between the functions are fine, since a module's imports are resolved
// before its body runs.
const char* const probeModule = R"(
import { run as configure } from "qrc:/js/src/cli_configuration.js";
export function configureTables() { configure(); }
export function setInternal(type, rows) { kelo.tables.setInternalTable({ type: type, content: rows }); }
export function setExternal(type, rows) { kelo.tables.setExternalTable({ type: type, content: rows }); }
export function removeInternal(type) { kelo.tables.removeInternalTable(type); }
export function tableJson(type) { return kelo.tables.toJson(type); }
export function settingRows() { return JSON.stringify(kelo.tables.get("setting").content); }
export function store(key, value) { kelo.io.settings.write(key, value); }
export function stored(key) { var v = kelo.io.settings.read(key); return v === undefined ? "undefined" : String(v); }
import { createScriptsSection } from "qrc:/js/src/gui_configuration.js";
import * as guiInternal from "qrc:/js/src/gui_internal.js";
import * as guiTableIo from "qrc:/js/src/gui_table_io.js";
// The menu entries of these two modules, and those naming no function of them.
export function menuEntries() {
  var modules = { "src/gui_internal.js": guiInternal, "src/gui_table_io.js": guiTableIo };
  var entries = createScriptsSection().filter(function (e) { return modules[e.modulePath] !== undefined; });
  return JSON.stringify({ count: entries.length, missing: entries.filter(function (e) {
    return typeof modules[e.modulePath][e.functionName] !== "function"; }).map(function (e) { return e.functionName; }) });
}
export function vertexCount() { return kelo.graph.vertices().length; }
export function articleNames() {
  return JSON.stringify(kelo.graph.articles().map(function (a) { return kelo.node.userData(a[0]); }));
}
export function shared() { return JSON.stringify(kelo.sharedData.read()); }
)";

// The enum value serves as the index into the variant, so the order of the alternatives has to
// follow WidgetType. Choosing by index also works where two alternatives have the same content
// type.
template <WidgetType T> WidgetResult result(WidgetResultContent<T> content)
{
    return WidgetResult(std::in_place_index<static_cast<std::size_t>(T)>, std::move(content));
}

// Answers a form dialog with one value per row key. Nothing checks the keys here, so tests can
// leave one out or give it a value of the wrong kind.
WidgetResult form(QVariantMap values)
{
    return result<WidgetType::formEditor>({ std::move(values) });
}

WidgetResult accepted(bool value)
{
    return result<WidgetType::messageBox>({ value });
}

// Answers one file dialog with several paths, kept in the given order.
WidgetResult paths(const std::vector<QString>& list)
{
    WidgetResultContent<WidgetType::fileDialog> content;
    for (const auto& path : list) {
        content.paths.push_back(path);
    }
    return result<WidgetType::fileDialog>(std::move(content));
}

// Runs module functions on a real engine and answers its dialogs from a queue. A test fills
// answerer.answers, runs an entry point, then looks at the result, at commits and through probe()
// at the state left behind.
class GuiEntryPointsTest : public ::testing::Test {
protected:
    GuiEntryPointsTest()
    {
        // This textual form of connect is matched at run time by normalized signature, which is
        // why the slot's const reference fits the signal's plain value. A mismatch compiles and
        // gives only a warning, and the dialogs would then go unanswered, so both texts must
        // follow any change of the signal.
        QObject::connect(&engine,
            SIGNAL(userInputRequest(
                kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)),
            &answerer,
            SLOT(onUserInputRequest(
                kelo::api::ui::WidgetConfig, std::optional<kelo::api::ui::WidgetResult>*, QMutex*, QWaitCondition*)));
        // Counts the signals that hand out changed tables; the tests take one signal as one
        // commit.
        QObject::connect(&engine, &kelo::backend::ScriptEngineBase::setDatabaseTables,
            [this](const kelo::rowapi::AnyTables&) { ++commits; });
        // The file is a local of the constructor, so it is flushed and closed when the constructor
        // ends, before a test body runs the module.
        QFile file(dir.filePath(QStringLiteral("probe.js")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(probeModule);
    }

    // Each call names its module and function afresh, while tables, settings and shared data live
    // on in the engine between calls. That is what lets one run see what an earlier one wrote.
    ScriptResult module(const QString& path, const QString& function, const QVariantList& arguments = {})
    {
        return engine.runScriptModule(QStringLiteral("t"), path, function, arguments);
    }

    ScriptResult api(const QString& function, const QVariantList& arguments = {})
    {
        return module(QStringLiteral(":/js/src/external_api_gui.js"), function, arguments);
    }

    ScriptResult internal(const QString& function)
    {
        return module(QStringLiteral(":/js/src/gui_internal.js"), function);
    }

    ScriptResult tableIo(const QString& function)
    {
        return module(QStringLiteral(":/js/src/gui_table_io.js"), function);
    }

    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value: after
    // a failure the test goes on with whatever text came back. Results are turned into text, so a
    // vertex count of 0 is compared as "0".
    QString probe(const QString& function, const QVariantList& arguments = {})
    {
        const ScriptResult r = module(dir.filePath(QStringLiteral("probe.js")), function, arguments);
        EXPECT_EQ(r.type, ScriptResult::Type::Success) << function.toStdString() << ": " << r.error.toStdString();
        return r.returnValue.toString();
    }

    // The settings table as key and value text.
    QVariantMap settings()
    {
        // The values are JSON text, so a string setting keeps its quotes, as in "de_DE" with
        // quotes, while a number reads 35.25. The table is read anew on each call, and of two rows
        // with one key the later would win.
        QVariantMap map;
        for (const auto& row : QJsonDocument::fromJson(probe("settingRows").toUtf8()).array()) {
            map.insert(row.toObject().value("key").toString(), row.toObject().value("value").toString());
        }
        return map;
    }

    // Builds a path inside the temporary directory and creates nothing there.
    QString out(const QString& name) const { return dir.filePath(name); }

    // Members are made in this order and destroyed in reverse: the isolated environment exists
    // before the engine and outlasts it, and so does the directory that holds the probe module.
    kelo::testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
    QueuedAnswerer answerer;
    int commits = 0;
};

// Looks for a part of the error, so the expected texts can leave out what stands around it. A
// successful run does not match, whatever its error text.
bool failsWith(const ScriptResult& r, const std::string& text)
{
    return r.type == ScriptResult::Type::Error && r.error.contains(QString::fromStdString(text));
}

TEST_F(GuiEntryPointsTest, ArgumentsOfTheWrongKindAreRefusedBeforeAnythingChanges)
{
    // A table with its type and its content is acceptable even when the content is empty; the
    // entry without content in the cases below is not.
    const QVariantMap table { { "type", "sheetMaterial" }, { "content", QVariantList {} } };
    struct Case {
        const char* function;
        QVariantList arguments;
        const char* error;
    };
    // A list wrapped in QVariant is passed as a single argument, where a bare list in the braces
    // could be taken for the argument list itself. The file paths are expected as JSON text, so a
    // real list is refused there, while resetInternalTables expects a real list.
    const std::vector<Case> cases {
        { "openFiles", { R"({"path": "/a.step"})" }, "Expecting array of file paths" },
        { "openFiles", { R"(["/a.step", 3])" }, "Expecting array of file paths" },
        { "openFiles", { "not json" }, "Expecting array of file paths" },
        { "openFiles", { QVariant(QVariantList { "/a.step" }) }, "Expecting array of file paths" },
        { "saveFile", { 5 }, "Expecting save file path" },
        { "saveFile", { "" }, "Expecting save file path" },
        { "saveFile", {}, "Expecting save file path" },
        { "resetInternalTables", { QVariant(QVariantList { "sheet", "noSuchTable" }) },
            "Expecting array of TableType:s" },
        { "resetInternalTables", { "sheet" }, "Expecting array of TableType:s" },
        { "setInternalTables", { QVariant(QVariantList { table, QVariantMap { { "type", "sheet" } } }) },
            "Expecting array of AnyTable:s" },
        { "setInternalTables", { table }, "Expecting array of AnyTable:s" },
        { "changeArticleDenominations", { 1, "name", 7, "", "" }, "Expecting string" },
        { "changeArticleDenominations", { 1, "name", "", "" }, "Expecting string" },
        { "changeArticleDenominations", { "0x0_1", "name", "", "", "" },
            "Node id key is expected to be of type number" },
        { "changeArticleDenominations", { 1, "name", "", "", "" }, "No vertex matches node id key 1" },
        { "processDialogInit", { 3 }, "Expecting string" },
    };
    // One of the refused lists starts with a valid table and ends with an incomplete one. As
    // nothing may be committed, the list has to be checked as a whole before its first table is
    // set.
    for (const Case& c : cases) {
        const ScriptResult r = api(c.function, c.arguments);
        EXPECT_TRUE(failsWith(r, c.error)) << c.function << ": " << r.error.toStdString();
    }
    EXPECT_EQ(commits, 0) << "a refused call commits nothing";
    EXPECT_TRUE(answerer.requests.empty());

    // The same calls with arguments of their kind go through and commit.
    ASSERT_EQ(api("setInternalTables", { QVariant(QVariantList { table }) }).type, ScriptResult::Type::Success);
    // One call makes one commit, and the table is now empty. The reset that follows must make a
    // second commit and bring rows back.
    EXPECT_EQ(commits, 1);
    ASSERT_EQ(
        api("resetInternalTables", { QVariant(QVariantList { "sheetMaterial" }) }).type, ScriptResult::Type::Success);
    EXPECT_EQ(commits, 2);
    EXPECT_FALSE(QJsonDocument::fromJson(probe("tableJson", { "sheetMaterial" }).toUtf8()).array().isEmpty())
        << "the default table is back";
}

// Each settings dialog writes the answer's values into the settings table and
// commits; a cancelled one writes nothing; an answer outside a row's bounds,
// of another kind or of another dialog ends the run with nothing written.
TEST_F(GuiEntryPointsTest, SettingsDialogsWriteTheAnsweredValuesWithinTheirBoundsOrNothing)
{
    // No dialog below writes this row. Finding it unchanged at the end shows that a dialog changes
    // its own rows and does not replace the whole table.
    probe("setInternal",
        { "setting", QVariantList { QVariantMap { { "key", "tableMigrationVersion" }, { "value", "21" } } } });
    QVariantMap resources;
    // The resource dialog needs a value for each of these flags; the copy without "pngs" is
    // refused although the rest is in order.
    for (const char* key : { "bendDrawingHtmls", "dxfs", "dxfsCompressed", "geos", "geosCompressed", "svgs",
             "svgsCompressed", "inputSteps", "inputStepsCompressed", "outputSteps", "outputStepsCompressed",
             "attachments", "pngs", "subGraphs" }) {
        resources.insert(key, true);
    }
    QVariantMap resourcesMissingOne = resources;
    resourcesMissingOne.remove("pngs");

    // One dialog run with one answer. A case without written settings and without an error is a
    // cancelled dialog, which succeeds and changes nothing.
    struct Case {
        const char* dialog;
        std::optional<WidgetResult> answer;
        // Written settings (key and value text), or the run's error.
        QVariantMap written;
        // Null means that the run has to succeed.
        const char* error = nullptr;
    };
    // Refused values sit close to accepted ones: 1.005 has a third decimal where the costs allow
    // two, and 0.005 is below the smallest movement value of 0.01. Zero is valid for the flange
    // distance but not for the deburring speed. The version "latest" is stored as null, and other
    // texts are stored with their JSON quotes.
    const std::vector<Case> cases {
        { "editTestReportSettings", form({ { "enabled", false }, { "costs", 35.25 } }),
            { { "sheetTestReportEnabled", "false" }, { "sheetTestReportCosts", "35.25" } } },
        { "editTestReportSettings", form({ { "enabled", true }, { "costs", -1 } }), {}, "Return value invalid" },
        { "editTestReportSettings", form({ { "enabled", true }, { "costs", 1.005 } }), {}, "Return value invalid" },
        { "editTestReportSettings", std::nullopt, {} },
        { "editTestReportSettings", accepted(true), {}, "Return value invalid" },
        { "editFixedRotationSettings", form({ { "enabled", false } }),
            { { "sheetCuttingFixedRotationsEnabled", "false" } } },
        { "editFixedRotationSettings", form({ { "enabled", "no" } }), {}, "Return value invalid" },
        { "editLaserSheetCuttingMovementParameters", form({ { "vMax", 120.125 }, { "aMax", 0.01 } }),
            { { "laserSheetCuttingVMax", "120.125" }, { "laserSheetCuttingAMax", "0.01" } } },
        { "editLaserSheetCuttingMovementParameters", form({ { "vMax", 120 }, { "aMax", 0.005 } }), {},
            "Return value invalid" },
        { "editManualMechanicalDeburringParameters", form({ { "value", 3.5 } }),
            { { "manualMechanicalDeburringSpeed", "3.5" } } },
        { "editManualMechanicalDeburringParameters", form({ { "value", 0 } }), {}, "Return value invalid" },
        { "editBendFlangeSafetyDistance", form({ { "value", 0 } }), { { "bendFlangeSafetyDistance", "0" } } },
        { "editBendFlangeSafetyDistance", form({ { "value", "2" } }), {}, "Return value invalid" },
        { "editDatabaseNestorSettings", form({ { "value", 12.5 } }), { { "sheetNestingDistance", "12.5" } } },
        { "editDatabaseNestorSettings", form({}), {}, "Return value invalid" },
        { "editSheetScrapAreaThreshold", form({ { "value", 100 } }), { { "sheetScrapAreaThreshold", "100" } } },
        { "editSheetScrapAreaThreshold", form({ { "value", 1.5 } }), {}, "Return value invalid" },
        { "editCsvLocale", form({ { "locale", "de_DE" } }), { { "csvLocale", "\"de_DE\"" } } },
        { "editCsvLocale", form({ { "locale", "fr_FR" } }), {}, "Return value invalid" },
        { "editDieBendingCalcConfig", form({ { "enabled", false } }),
            { { "dieBendingSetupTimeDistributionEnabled", "false" } } },
        { "editErpInterfaceVersion", form({ { "version", "v0" } }), { { "erpInterfaceVersion", "\"v0\"" } } },
        { "editErpInterfaceVersion", form({ { "version", "latest" } }), { { "erpInterfaceVersion", "null" } } },
        { "editErpInterfaceVersion", form({ { "version", "v2" } }), {}, "Return value invalid" },
        { "editCompletionTimeMode", form({ { "mode", "maximalNodeInclManufacturingTime" } }),
            { { "completionTimeMode", "\"maximalNodeInclManufacturingTime\"" } } },
        { "editCompletionTimeMode", form({ { "mode", "fastest" } }), {}, "Return value invalid" },
        { "editGraphRepResourcesConfig", form(resourcesMissingOne), {}, "Return value invalid" },
        { "editGraphRepResourcesConfig", form(resources),
            { { "graphRepResourcesConfig",
                QString::fromUtf8(
                    QJsonDocument(QJsonObject::fromVariantMap(resources)).toJson(QJsonDocument::Compact)) } } },
    };
    // The settings build up from case to case, so the state before each run is read again instead
    // of being assumed empty.
    for (const Case& c : cases) {
        const QVariantMap before = settings();
        const int commitsBefore = commits;
        // Assigning the queue also drops an answer that the previous case may have left unused, so
        // no answer slips into the wrong dialog.
        answerer.answers = { c.answer };
        const ScriptResult r = internal(c.dialog);
        const QVariantMap after = settings();
        if (c.error != nullptr) {
            EXPECT_TRUE(failsWith(r, c.error)) << c.dialog << ": " << r.error.toStdString();
        } else {
            EXPECT_EQ(r.type, ScriptResult::Type::Success) << c.dialog << ": " << r.error.toStdString();
        }
        // What is expected is the whole earlier table plus the written rows, so a change to some
        // unrelated setting fails the case as well.
        QVariantMap expected = before;
        for (auto it = c.written.begin(); it != c.written.end(); ++it) {
            expected.insert(it.key(), it.value());
        }
        // Refused and cancelled answers both come here, since neither lists written settings.
        if (c.written.isEmpty()) {
            EXPECT_EQ(after, before) << c.dialog << ": nothing written";
            EXPECT_EQ(commits, commitsBefore) << c.dialog;
        } else {
            // The JSON text of the resource configuration is compared as an object.
            if (c.written.contains("graphRepResourcesConfig")) {
                // The order of members in the two JSON texts may differ, because QJsonObject sorts
                // its keys. Comparing parsed objects leaves the order out.
                EXPECT_EQ(QJsonDocument::fromJson(after.value("graphRepResourcesConfig").toString().toUtf8()).object(),
                    QJsonObject::fromVariantMap(resources));
                // The key is taken out of both maps so that the remaining settings are still
                // compared exactly.
                expected.remove("graphRepResourcesConfig");
                QVariantMap rest = after;
                rest.remove("graphRepResourcesConfig");
                EXPECT_EQ(rest, expected) << c.dialog;
            } else {
                EXPECT_EQ(after, expected) << c.dialog;
            }
            // Exactly one commit, also for the dialogs that write two settings at once.
            EXPECT_EQ(commits, commitsBefore + 1) << c.dialog;
        }
    }
    EXPECT_EQ(settings().value("tableMigrationVersion"), QVariant("21")) << "other settings stay";
}

// A dialog offers the stored value with the row's bounds, and the choices of
// the locale once each.
TEST_F(GuiEntryPointsTest, SettingsDialogsOfferTheStoredValuesAndTheirBounds)
{
    // Puts known values in the table, so that the dialogs have something other than their defaults
    // to offer.
    probe("setInternal",
        { "setting",
            QVariantList { QVariantMap { { "key", "sheetTestReportCosts" }, { "value", "42" } },
                QVariantMap { { "key", "csvLocale" }, { "value", "\"en_US\"" } } } });
    // No answers are queued, so all three dialogs are cancelled. Their configurations are recorded
    // all the same, and the checks below read them by position.
    ASSERT_EQ(internal("editTestReportSettings").type, ScriptResult::Type::Success);
    ASSERT_EQ(internal("editCsvLocale").type, ScriptResult::Type::Success);
    ASSERT_EQ(internal("editLaserSheetCuttingMovementParameters").type, ScriptResult::Type::Success);
    ASSERT_EQ(answerer.requests.size(), 3u);
    const auto* costs = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[0]);
    ASSERT_NE(costs, nullptr);
    // The costs are the second row of this form, after the enabled flag, so the spin box is looked
    // up at index 1.
    ASSERT_EQ(costs->rows.size(), 2u);
    const auto* spin = std::get_if<FormWidgetConfigContent<FormWidgetType::spinBox>>(&costs->rows[1].config);
    ASSERT_NE(spin, nullptr);
    // The stored text "42" reaches the spin box as a number.
    EXPECT_EQ(spin->initialValue, 42.0);
    EXPECT_EQ(spin->min, 0.0);
    EXPECT_EQ(spin->decimals, 2);
    const auto* locale = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[1]);
    ASSERT_NE(locale, nullptr);
    ASSERT_EQ(locale->rows.size(), 1u);
    const auto* choices = std::get_if<FormWidgetConfigContent<FormWidgetType::dropDown>>(&locale->rows[0].config);
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->initialValue, QString("en_US"));
    // The identifiers are collected to count them: the current locale is put first and must not
    // turn up a second time among the regular choices.
    std::vector<QString> ids;
    for (const auto& entry : choices->entries) {
        ids.push_back(entry.id);
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), QString("en_US")), 1) << "each choice once";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), QString("de_DE")), 1);
    EXPECT_EQ(ids.front(), QString("en_US")) << "the current value first";
    const auto* speeds = std::get_if<WidgetConfigContent<WidgetType::formEditor>>(&answerer.requests[2]);
    ASSERT_NE(speeds, nullptr);
    // Both movement rows share these bounds, which is why 120.125 is accepted and 0.005 refused
    // when they are answered.
    for (const auto& row : speeds->rows) {
        const auto* bounds = std::get_if<FormWidgetConfigContent<FormWidgetType::spinBox>>(&row.config);
        ASSERT_NE(bounds, nullptr);
        EXPECT_EQ(bounds->min, 0.01) << row.key.toStdString();
        EXPECT_EQ(bounds->decimals, 3) << row.key.toStdString();
    }
    EXPECT_EQ(settings().value("sheetTestReportCosts"), QVariant("42")) << "cancelled: unchanged";
}

// Local settings dialogs store their values in the settings store and hand
// them to the calculation as shared data.
TEST_F(GuiEntryPointsTest, LocalSettingsDialogsStoreLocallyAndShareOrNothing)
{
    // The answer has to arrive in two places: in the shared data as an object, and in the settings
    // store as JSON text under a versioned key.
    answerer.answers = { form({ { "deburringMode", "manualDoubleSided" } }) };
    ASSERT_EQ(internal("editAutomaticProcessConfig").type, ScriptResult::Type::Success);
    EXPECT_EQ(QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("automaticProcessConfig").toObject(),
        (QJsonObject { { "deburringMode", "manualDoubleSided" } }));
    EXPECT_EQ(probe("stored", { "gui_local_settings_automatic_process_config_v0" }),
        QString(R"({"deburringMode":"manualDoubleSided"})"));
    // The choice "none" is shared as an absent member, so the object becomes empty instead of
    // holding the text "none".
    answerer.answers = { form({ { "deburringMode", "none" } }) };
    ASSERT_EQ(internal("editAutomaticProcessConfig").type, ScriptResult::Type::Success);
    EXPECT_EQ(QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("automaticProcessConfig").toObject(),
        QJsonObject {});

    // One dialog feeds two separate shared values, the mode and the length.
    answerer.answers = { form({ { "mode", "all" }, { "length", 500 } }) };
    ASSERT_EQ(internal("showBendLineEngravingConfigDialog").type, ScriptResult::Type::Success);
    QJsonObject shared = QJsonDocument::fromJson(probe("shared").toUtf8()).object();
    EXPECT_EQ(shared.value("defaultBendLineEngravingMode"), QJsonValue("all"));
    EXPECT_EQ(shared.value("bendLineEngravingLength"), QJsonValue(500));
    // Each bad answer has one wrong value next to a valid one: a length that is too large with a
    // known mode, then an unknown mode with a small length. Either is enough to refuse the whole
    // answer.
    for (const QVariantMap& bad : { QVariantMap { { "mode", "all" }, { "length", 10000001 } },
             QVariantMap { { "mode", "sideways" }, { "length", 5 } } }) {
        answerer.answers = { form(bad) };
        EXPECT_TRUE(failsWith(internal("showBendLineEngravingConfigDialog"), "Return value invalid"));
    }
    // With the queue empty this run is a cancelled dialog, which ends in success and not in an
    // error.
    answerer.answers = {};
    ASSERT_EQ(internal("showBendLineEngravingConfigDialog").type, ScriptResult::Type::Success);
    shared = QJsonDocument::fromJson(probe("shared").toUtf8()).object();
    EXPECT_EQ(shared.value("bendLineEngravingLength"), QJsonValue(500)) << "refused and cancelled answers keep it";
    // The store must agree with the shared data: the refused answers reached neither of them.
    EXPECT_EQ(probe("stored", { "gui_local_settings_bend_line_engraving_length" }), QString("500"));

    answerer.answers = { form({ { "merging", false } }) };
    ASSERT_EQ(internal("editLocalNestorSettings").type, ScriptResult::Type::Success);
    EXPECT_EQ(
        QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("sheetMergingEnabled"), QJsonValue(false));
}

// Dialogs of the settings store: written whole on a valid answer, kept on a
// cancelled one, and a malformed answer ends the run with nothing written.
TEST_F(GuiEntryPointsTest, StoredSettingsDialogsWriteWholeAnswersOnly)
{
    // Fills the tables first; without that there would be no sheet material to pick.
    probe("configureTables");
    const QString material = QJsonDocument::fromJson(probe("tableJson", { "sheetMaterial" }).toUtf8())
                                 .array()[0]
                                 .toObject()
                                 .value("identifier")
                                 .toString();
    // An empty identifier would make the material cases at the end of the list meaningless, so the
    // test stops here.
    ASSERT_FALSE(material.isEmpty());
    // A complete answer needs the two name settings and all the flags added below.
    QVariantMap exportAnswer { { "nameElisionMode", "right" }, { "nameElisionThreshold", 12 } };
    for (const char* flag : { "threeDimStepGenerated", "threeDimStepInput", "twoDimDxfCutting", "twoDimDxfBending",
             "twoDimSvg", "twoDimGeoCutting", "twoDimGeoBending", "bendDrawing", "coatingDetails", "threeDimPng",
             "joiningInstructions", "jobCards", "calculation", "erpInputData", "bomCsv", "createArticleDir",
             "quotation", "subGraphs" }) {
        exportAnswer.insert(flag, false);
    }
    // Differs from the good answer in the threshold alone, so a refusal can have no other cause.
    QVariantMap exportBadThreshold = exportAnswer;
    exportBadThreshold.insert("nameElisionThreshold", 0);

    // One dialog run, followed by a look at a single key of the settings store. Refused answers
    // name the value expected to survive as well as the error.
    struct Case {
        const char* dialog;
        std::optional<WidgetResult> answer;
        // The key read back, and what it holds after the dialog (JSON text, or
        // "undefined"); or the run's error.
        const char* key;
        QString stored;
        const char* error = nullptr;
    };
    // The list of scale values is typed as text: "10; 100, 1000" is split at semicolons and commas
    // and stored as the numbers 10, 100 and 1000.
    const QString calc = R"({"baseScaleValues":[10,100,1000],"scaleValueMode":"absolute"})";
    // The order of the cases matters. The refused calculation answers follow a good one and must
    // leave its value standing, while the bad and the cancelled export answers come first and must
    // leave the key undefined. An unknown material passes the form but fails when it is looked up
    // in the table.
    const std::vector<Case> cases {
        { "showCalcSettingsDialog", std::nullopt, "calc_settings", "undefined" },
        { "showCalcSettingsDialog", form({ { "scaleValueMode", "absolute" }, { "baseScaleValues", "10; 100, 1000" } }),
            "calc_settings", calc },
        { "showCalcSettingsDialog", form({ { "scaleValueMode", "absolute" }, { "baseScaleValues", "10; many" } }),
            "calc_settings", calc, "Return value invalid" },
        { "showCalcSettingsDialog", form({ { "scaleValueMode", "most" }, { "baseScaleValues", "5" } }), "calc_settings",
            calc, "Return value invalid" },
        { "showExportSettingsDialog", form(exportBadThreshold), "export_settings", "undefined",
            "Return value invalid" },
        { "showExportSettingsDialog", std::nullopt, "export_settings", "undefined" },
        { "showExportSettingsDialog", form(exportAnswer), "export_settings",
            QString::fromUtf8(
                QJsonDocument(QJsonObject::fromVariantMap(exportAnswer)).toJson(QJsonDocument::Compact)) },
        { "showNodeUserDataDefaultValuesDialog", form({ { "sheetMaterial", "no such material" } }),
            "gui_local_settings_default_sheet_material_id", "undefined", "does not match any row in submitted table" },
        { "showNodeUserDataDefaultValuesDialog", form({ { "sheetMaterial", material } }),
            "gui_local_settings_default_sheet_material_id", QString("\"%1\"").arg(material) },
    };
    for (const Case& c : cases) {
        answerer.answers = { c.answer };
        const ScriptResult r = internal(c.dialog);
        if (c.error != nullptr) {
            EXPECT_TRUE(failsWith(r, c.error)) << c.dialog << ": " << r.error.toStdString();
        } else {
            EXPECT_EQ(r.type, ScriptResult::Type::Success) << c.dialog << ": " << r.error.toStdString();
        }
        const QString stored = probe("stored", { c.key });
        // Objects are compared after parsing, so the order of members does not count. The text
        // "undefined" and quoted strings are compared as they are.
        if (c.stored.startsWith("{")) {
            EXPECT_EQ(
                QJsonDocument::fromJson(stored.toUtf8()).object(), QJsonDocument::fromJson(c.stored.toUtf8()).object())
                << c.dialog << ": " << stored.toStdString();
        } else {
            EXPECT_EQ(stored, c.stored) << c.dialog;
        }
    }
    // The store holds the identifier as JSON with quotes, while the shared data hold the bare
    // text.
    EXPECT_EQ(QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("defaultSheetMaterialId"),
        QJsonValue(material));
}

// A stored engraving length that the shared data would refuse is read as the
// default, so that the configuration still starts and shares a length it takes.
TEST_F(GuiEntryPointsTest, AStoredEngravingLengthTheSharedDataRefuseIsReadAsTheDefault)
{
    // Four ways for a stored length to be unfit: negative, fractional, far too large, and a text
    // instead of a number.
    for (const char* stored : { "-1", "2.5", "1e300", "\"12\"" }) {
        SCOPED_TRACE(stored);
        // Writes straight to the settings store, since the dialog would refuse these values.
        probe("store", { "gui_local_settings_bend_line_engraving_length", stored });
        // The configuration must finish normally; an unfit stored value is not allowed to end the
        // start with an error.
        const ScriptResult r = module(QStringLiteral(":/js/src/gui_configuration.js"), QStringLiteral("run"));
        ASSERT_EQ(r.type, ScriptResult::Type::Success) << r.error.toStdString();
        EXPECT_EQ(
            QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("bendLineEngravingLength"), QJsonValue(0));
    }
    // The counter-check: a valid stored length is passed on, so the 0 seen above is the fallback
    // and not a constant.
    probe("store", { "gui_local_settings_bend_line_engraving_length", "40" });
    ASSERT_EQ(module(QStringLiteral(":/js/src/gui_configuration.js"), QStringLiteral("run")).type,
        ScriptResult::Type::Success);
    EXPECT_EQ(
        QJsonDocument::fromJson(probe("shared").toUtf8()).object().value("bendLineEngravingLength"), QJsonValue(40));
}

// The table editors start from the tables in force; a part is created only
// from a confirmed answer within the bounds of its rows.
TEST_F(GuiEntryPointsTest, EditorDataComeFromTheTablesAndPartsAreAddedOnlyWhenConfirmed)
{
    probe("configureTables");
    // Returns a map with one list of rows per table. Comparing the row count with the table's own
    // JSON shows that the data come from the tables in force.
    const ScriptResult sheets = internal("sheetTablesDialogInit");
    ASSERT_EQ(sheets.type, ScriptResult::Type::Success) << sheets.error.toStdString();
    const QVariantMap data = sheets.returnValue.toMap();
    // The number of lists is fixed here and for the tubes below, so a table added to an editor
    // means a change to these checks.
    EXPECT_EQ(data.size(), 12);
    EXPECT_EQ(data.value("sheetMaterials").toList().size(),
        QJsonDocument::fromJson(probe("tableJson", { "sheetMaterial" }).toUtf8()).array().size());
    const ScriptResult tubes = internal("tubeTablesDialogInit");
    ASSERT_EQ(tubes.type, ScriptResult::Type::Success) << tubes.error.toStdString();
    EXPECT_EQ(tubes.returnValue.toMap().size(), 5);
    EXPECT_EQ(tubes.returnValue.toMap().value("tubes").toList().size(),
        QJsonDocument::fromJson(probe("tableJson", { "tube" }).toUtf8()).array().size());

    answerer.answers = {};
    // With no answer queued the dialog is cancelled: the run succeeds and the graph stays empty.
    ASSERT_EQ(internal("createLProfilePart").type, ScriptResult::Type::Success);
    EXPECT_EQ(probe("vertexCount"), QString("0"));
    answerer.answers = { form({ { "name", "angle" }, { "thickness", 2 }, { "innerRadius", 2 }, { "xFlangeLength", 40 },
        { "yFlangeLength", 30 }, { "depth", 100 } }) };
    // This engine has no graph editor: a confirmed part passes its checks and
    // reaches the graph manipulation, which cannot add it here.
    const ScriptResult created = internal("createLProfilePart");
    ASSERT_EQ(created.type, ScriptResult::Type::Success) << created.error.toStdString();
    // The requests so far are the cancelled dialog and the confirmed one, as the list is not
    // cleared in between.
    EXPECT_EQ(answerer.requests.size(), 2u) << "one dialog per creation";
    // The same part with thickness 0, so that the lower bound of that row is the only thing that
    // can refuse it.
    answerer.answers = { form({ { "name", "angle" }, { "thickness", 0 }, { "innerRadius", 2 }, { "xFlangeLength", 40 },
        { "yFlangeLength", 30 }, { "depth", 100 } }) };
    EXPECT_TRUE(failsWith(internal("createLProfilePart"), "Return value invalid"));

    // The two tube cases fail at different stages: an unknown tube passes the form check and then
    // matches no row, while an answer without a tube fails the form check itself. The elision
    // cases each spoil one of their two values.
    const struct {
        const char* dialog;
        QVariantMap answer;
        const char* error;
    } refused[] = {
        { "createTube", { { "tube", "no such tube" }, { "length", 100 }, { "name", "t" } },
            "does not match any row in submitted table" },
        { "createTube", { { "length", 100 }, { "name", "t" } }, "Return value invalid" },
        { "showArticleNameElisionDialog", { { "mode", "middle" }, { "maxLength", 0 } }, "Return value invalid" },
        { "showArticleNameElisionDialog", { { "mode", "sideways" }, { "maxLength", 10 } }, "Return value invalid" },
    };
    for (const auto& c : refused) {
        answerer.answers = { form(c.answer) };
        EXPECT_TRUE(failsWith(internal(c.dialog), c.error)) << c.dialog;
    }
    // No confirmed, cancelled or refused dialog of this test has left a vertex behind.
    EXPECT_EQ(probe("vertexCount"), QString("0"));
}

TEST_F(GuiEntryPointsTest, EveryMenuEntryOfTheDialogsAndTheTableMenuNamesAFunction)
{
    const QJsonObject entries = QJsonDocument::fromJson(probe("menuEntries").toUtf8()).object();
    // The lower limit guards the next check: if no menu entry matched the two modules, the list of
    // missing functions would be empty as well and prove nothing.
    EXPECT_GE(entries.value("count").toInt(), 8);
    EXPECT_EQ(entries.value("missing").toArray(), QJsonArray {});
}

// Gives an empty text when the file cannot be opened, so a missing file shows up as a failed
// comparison in the caller.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every internal table goes to one file and comes back from it; JSON and CSV
// files come one per table, without external tables and the settings table,
// and come back through the table import.
TEST_F(GuiEntryPointsTest, TablesGoOutAndComeBackInEachForm)
{
    probe("configureTables");
    // The locale is fixed before any CSV file is written, because the header check below splits
    // its line at commas.
    probe("setInternal",
        { "setting", QVariantList { QVariantMap { { "key", "csvLocale" }, { "value", "\"en_US\"" } } } });
    // Makes one table external, so that the exports below have one to leave out.
    probe("setExternal", { "tubeMaterial", QVariantList {} });
    // These two texts are the reference for each round trip that follows. They must hold rows, or
    // an import that brought nothing back would pass unnoticed.
    const QString sheets = probe("tableJson", { "sheet" });
    const QString materials = probe("tableJson", { "sheetMaterial" });
    ASSERT_FALSE(QJsonDocument::fromJson(sheets.toUtf8()).array().isEmpty());
    ASSERT_FALSE(QJsonDocument::fromJson(materials.toUtf8()).array().isEmpty());

    // The storage's own form, with the extension added.
    answerer.answers = { paths({ out("all") }) };
    ASSERT_EQ(tableIo("exportTablesToFile").type, ScriptResult::Type::Success);
    ASSERT_TRUE(QFile::exists(out("all.dat")));
    // One table is removed and the other is emptied, so the import has to deal with both a missing
    // and an existing table.
    probe("removeInternal", { "sheet" });
    probe("setInternal", { "sheetMaterial", QVariantList {} });
    // Confirms that the rows are really gone; otherwise the comparison after the import would hold
    // without it.
    ASSERT_TRUE(QJsonDocument::fromJson(probe("tableJson", { "sheet" }).toUtf8()).array().isEmpty());
    int before = commits;
    answerer.answers = { paths({ out("all.dat") }) };
    const ScriptResult imported = tableIo("importTablesFromFile");
    ASSERT_EQ(imported.type, ScriptResult::Type::Success) << imported.error.toStdString();
    EXPECT_EQ(probe("tableJson", { "sheet" }), sheets);
    EXPECT_EQ(probe("tableJson", { "sheetMaterial" }), materials);
    // The whole file is committed once, not once per table.
    EXPECT_EQ(commits, before + 1);
    // A file of another kind sets nothing.
    QFile junk(out("junk.dat"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no tables here");
    // Closing the file flushes it, so the import reads the full text.
    junk.close();
    before = commits;
    answerer.answers = { paths({ out("junk.dat") }) };
    // Unlike a malformed dialog answer, an unfit file does not end the run with an error; what
    // shows it is that no commit follows and the rows stay.
    EXPECT_EQ(tableIo("importTablesFromFile").type, ScriptResult::Type::Success);
    EXPECT_EQ(commits, before);
    EXPECT_EQ(probe("tableJson", { "sheet" }), sheets);

    // One per-table file format: the functions that write and read it, and its extension with the
    // dot.
    struct Form {
        const char* exporter;
        const char* importer;
        const char* extension;
    };
    for (const Form& f : { Form { "exportJsonTables", "importJsonTables", ".json" },
             Form { "exportCsvTables", "importCsvTables", ".csv" } }) {
        // The folder is named after the extension, as in "tables.json", so the two formats do not
        // mix their files.
        const QString folder = out(QString("tables") + f.extension);
        answerer.answers = { paths({ folder }) };
        const ScriptResult exported = tableIo(f.exporter);
        ASSERT_EQ(exported.type, ScriptResult::Type::Success) << f.exporter << ": " << exported.error.toStdString();
        // Each file is named after its table type, which the import below relies on when it is
        // given the paths.
        EXPECT_TRUE(QFile::exists(folder + "/sheet" + f.extension)) << f.exporter;
        EXPECT_TRUE(QFile::exists(folder + "/sheetMaterial" + f.extension)) << f.exporter;
        EXPECT_FALSE(QFile::exists(folder + "/setting" + f.extension)) << f.exporter;
        EXPECT_FALSE(QFile::exists(folder + "/tubeMaterial" + f.extension)) << f.exporter << ": external";
        if (QString(f.extension) == ".csv") {
            // A header of member names, then one line per row, lines ended by CR LF.
            const QStringList lines = readText(folder + "/sheetMaterial.csv").split("\r\n");
            // The member names are quoted in the file, so the expected ones carry quotes as well.
            const QStringList header = lines.front().split(",");
            for (const char* member : { "\"identifier\"", "\"name\"", "\"description\"" }) {
                EXPECT_TRUE(header.contains(member)) << member << " in " << lines.front().toStdString();
            }
            // A header and n rows split into n + 1 parts. This holds only if the last row has no
            // line end after it, which would add an empty part.
            EXPECT_EQ(lines.size() - 1, QJsonDocument::fromJson(materials.toUtf8()).array().size());
        }

        // Both tables are emptied first, so equal text afterwards can only come from the import.
        probe("setInternal", { "sheet", QVariantList {} });
        probe("setInternal", { "sheetMaterial", QVariantList {} });
        // The import opens three dialogs, and the queue knows nothing but their order: first the
        // files, then the tables to take from them, then whether they are external. A new dialog
        // in between would shift the later answers.
        answerer.answers = { paths({ folder + "/sheet" + f.extension, folder + "/sheetMaterial" + f.extension }),
            form({ { "question", "" }, { "sheet", true }, { "sheetMaterial", true } }),
            form({ { "external", false } }) };
        const ScriptResult back = tableIo(f.importer);
        ASSERT_EQ(back.type, ScriptResult::Type::Success) << f.importer << ": " << back.error.toStdString();
        // The rows must come back with exactly the same JSON text, also after the detour through
        // CSV, where each value was written as text.
        EXPECT_EQ(probe("tableJson", { "sheet" }), sheets) << f.importer;
        EXPECT_EQ(probe("tableJson", { "sheetMaterial" }), materials) << f.importer;
    }

    // One table, chosen and saved under the name given.
    answerer.answers = { form({ { "type", "sheetMaterial" } }), paths({ out("one") }) };
    // This exporter asks for the table type first and for the file second, and adds ".json" to the
    // name "one".
    ASSERT_EQ(tableIo("exportJsonTable").type, ScriptResult::Type::Success);
    // Both sides are parsed, so the layout of the file's JSON does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(readText(out("one.json")).toUtf8()), QJsonDocument::fromJson(materials.toUtf8()));
    // The settings table and the external table are left out here too: naming one of them in the
    // answer is refused.
    for (const char* refused : { "setting", "tubeMaterial" }) {
        answerer.answers = { form({ { "type", refused } }) };
        EXPECT_TRUE(failsWith(tableIo("exportCsvTable"), "Return value invalid")) << refused;
    }
}

// The file of all tables is offered again by both of its dialogs, whichever
// used it last; the folder of the per-table files is kept apart from it.
TEST_F(GuiEntryPointsTest, TheFileOfAllTablesIsOfferedAgain)
{
    probe("configureTables");
    // The path that the first dialog of a call offered.
    const auto offered = [this](std::size_t first) {
        // The index is checked before the access, and another kind of dialog gives a null pointer.
        // Both cases end in a text that is no expected path, so the comparison fails readably
        // instead of crashing.
        const auto* dialog = first < answerer.requests.size()
            ? std::get_if<WidgetConfigContent<WidgetType::fileDialog>>(&answerer.requests[first])
            : nullptr;
        return dialog == nullptr ? QStringLiteral("<no file dialog>") : dialog->defaultPath;
    };
    // One run in a sequence whose steps depend on each other: the path offered at one step is the
    // one stored by an earlier step.
    struct Step {
        const char* function;
        QString answer;
        QString offeredBefore;
        QString storedAfter;
    };
    // Export and import of all tables share one remembered path, so "other.dat", chosen in an
    // import, is what the next export offers. The JSON export in the middle is offered nothing and
    // leaves "all.dat" remembered. The first step stores the name with the added extension, not
    // the "all" that was typed.
    const std::vector<Step> steps {
        { "exportTablesToFile", out("all"), "", out("all.dat") },
        { "importTablesFromFile", out("all.dat"), out("all.dat"), out("all.dat") },
        { "exportJsonTables", out("folder"), "", out("all.dat") },
        { "importTablesFromFile", out("other.dat"), out("all.dat"), out("other.dat") },
        { "exportTablesToFile", out("again.dat"), out("other.dat"), out("again.dat") },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.function) + " " + step.answer.toStdString());
        // The import of "other.dat" needs a real file. Once the first step has written "all.dat",
        // this copies it a single time.
        if (QFile::exists(out("all.dat")) && !QFile::exists(out("other.dat"))) {
            ASSERT_TRUE(QFile::copy(out("all.dat"), out("other.dat")));
        }
        // Requests pile up over the steps, so the position of this call's first dialog is noted
        // before the run.
        const std::size_t first = answerer.requests.size();
        answerer.answers = { paths({ step.answer }) };
        const ScriptResult r = tableIo(step.function);
        EXPECT_EQ(r.type, ScriptResult::Type::Success) << r.error.toStdString();
        EXPECT_EQ(offered(first), step.offeredBefore);
        EXPECT_EQ(probe("stored", { "table_io_file_path" }), step.storedAfter);
    }
    // The folder has its own key and still holds its value after the two later runs that changed
    // the file path.
    EXPECT_EQ(probe("stored", { "table_io_export_dir_path" }), out("folder"));
}

} // namespace

#include "guientrypoints_test.moc"
