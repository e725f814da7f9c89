// Settings and severities of the interactive modules, read through the real
// settings store: stored export settings completed member by member, and the
// export severities of reply states and constraints.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;

namespace {

// The module every test runs. exportSettings stores the given text only when the guard lets it
// through, reads it back with readExportSettings, and returns JSON text because run() hands back a
// string. The valid member judges the completed settings, while partialValid judges the stored
// text as parsed; text that does not parse leaves parsed undefined instead of ending the script.
// In replyLevel, String() turns an unknown indicator into "undefined", whereas an unknown type
// throws.
const char* const settingsModule = R"(
import * as e from "qrc:/js/src/gui_export_settings.js";
import { guiReplyStateLevelMap, guiConstraintLevelMap } from "qrc:/js/src/gui_manufacturing_state.js";
export function exportSettings(stored) {
  if (stored !== "") { kelo.io.settings.write("export_settings", stored); }
  var read = e.readExportSettings();
  var parsed;
  try { parsed = JSON.parse(stored); } catch (x) { parsed = undefined; }
  return JSON.stringify({ read: read, valid: e.isExportSettings(read), partialValid: e.isExportSettings(parsed) });
}
export function replyLevel(type, indicator) { return String(guiReplyStateLevelMap[type][indicator]); }
export function constraintLevels() { return JSON.stringify(guiConstraintLevelMap); }
)";

class InteractiveSettingsTest : public ::testing::Test {
protected:
    // The members are already built here, so dir exists. The file is flushed and closed when the
    // local QFile goes out of scope, before a test can load the module. EXPECT_TRUE is used
    // because gtest's fatal assertions cannot stand in a constructor.
    InteractiveSettingsTest()
    {
        QFile file(dir.filePath(QStringLiteral("settings.js")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingsModule);
    }

    // A failed script is recorded with its error text but does not stop the test, so callers still
    // get whatever text the return value converts to.
    QString run(const QString& function, const QVariantList& arguments)
    {
        const ScriptResult r = engine.runScriptModule(
            QStringLiteral("t"), dir.filePath(QStringLiteral("settings.js")), function, arguments);
        EXPECT_EQ(r.type, ScriptResult::Type::Success) << r.error.toStdString();
        return r.returnValue.toString();
    }

    // Text that is not a JSON object becomes an empty object, so a failed call shows up in the
    // callers as missing members and not as a crash.
    QJsonObject json(const QString& function, const QVariantList& arguments)
    {
        return QJsonDocument::fromJson(run(function, arguments).toUtf8()).object();
    }

    // Declaration order matters: the environment is set up before the engine exists, and the
    // engine is destroyed before the directory and the environment.
    kelo::testing::IsolatedEnvironment environment;
    QTemporaryDir dir;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(InteractiveSettingsTest, ExportSettingsAreCompletedMemberByMember)
{
    const QJsonObject fresh = json("exportSettings", { "" });
    const QJsonObject defaults = fresh.value("read").toObject();
    EXPECT_TRUE(fresh.value("valid").toBool());
    // The loop below visits only the members that are present, so this count is what catches a
    // missing one. With the four specially treated names present, 16 members remain that must
    // default to true.
    EXPECT_EQ(defaults.size(), 20);
    for (const auto& key : defaults.keys()) {
        if (key == "quotation" || key == "subGraphs") {
            EXPECT_EQ(defaults.value(key), QJsonValue(false)) << key.toStdString();
        } else if (key == "nameElisionMode") {
            EXPECT_EQ(defaults.value(key), QJsonValue("none"));
        } else if (key == "nameElisionThreshold") {
            EXPECT_EQ(defaults.value(key), QJsonValue(10));
        } else {
            EXPECT_EQ(defaults.value(key), QJsonValue(true)) << key.toStdString();
        }
    }
    // A member of the wrong type keeps its default; the others are kept.
    const QJsonObject partial
        = json("exportSettings", { R"({"quotation": true, "jobCards": "no", "nameElisionMode": "middle"})" });
    // The three stored members differ on purpose: quotation true replaces its default false,
    // jobCards "no" is a string and falls back to true, and "middle" replaces "none". The
    // calculation member is not stored at all, so it shows that gaps are filled as well.
    const QJsonObject read = partial.value("read").toObject();
    // The checker sees the object before completion, so it refuses what the reader tolerates.
    EXPECT_FALSE(partial.value("partialValid").toBool());
    EXPECT_EQ(read.value("quotation"), QJsonValue(true));
    EXPECT_EQ(read.value("jobCards"), QJsonValue(true));
    EXPECT_EQ(read.value("nameElisionMode"), QJsonValue("middle"));
    EXPECT_EQ(read.value("calculation"), QJsonValue(true));
    // Text that is no JSON at all gives the defaults.
    EXPECT_EQ(json("exportSettings", { "{broken" }).value("read").toObject(), defaults);
}

TEST_F(InteractiveSettingsTest, ExportSeveritiesOfReplyStatesAndConstraints)
{
    // Each row is type, indicator and expected level. The level belongs to the pair, not to the
    // indicator alone: undefinedError is fatalError for sheet but recoverableError for
    // sheetBending.
    const std::vector<std::tuple<const char*, const char*, const char*>> levels {
        { "sheet", "nestingFailed", "recoverableError" },
        { "sheet", "undefinedError", "fatalError" },
        { "sheetBending", "undefinedError", "recoverableError" },
        { "sheetBending", "undetectedFeatures", "warning" },
        { "sheetBending", "multipleOuterContours", "warning" },
        { "sheetBending", "contourInBend", "warning" },
        { "sheetBending", "invalidBend", "fatalError" },
        { "sheetCutting", "undetectedFeatures", "warning" },
        { "sheetCutting", "multipleOuterContours", "warning" },
        { "tubeCutting", "undetectedFeatures", "warning" },
        { "tubeCutting", "undefinedError", "fatalError" },
        { "packaging", "overweightParts", "fatalError" },
        { "joining", "undefinedError", "fatalError" },
    };
    for (const auto& [type, indicator, level] : levels) {
        EXPECT_EQ(run("replyLevel", { type, indicator }), QString(level)) << type << " " << indicator;
    }
    const QJsonObject constraints = json("constraintLevels", {});
    // Three of the 20 constraints are compared by value, one for each level; the rest are covered
    // only by this count.
    EXPECT_EQ(constraints.size(), 20);
    EXPECT_EQ(constraints.value("profileSupport"), QJsonValue("fatalError"));
    EXPECT_EQ(constraints.value("maxDimensions"), QJsonValue("warning"));
    EXPECT_EQ(constraints.value("tubeNestingAvailability"), QJsonValue("recoverableError"));
}

} // namespace
