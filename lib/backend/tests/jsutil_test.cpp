// util: the log calls and translate.
#include "logcapture.h"
#include "scriptengine.h"
#include "scriptenginetesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelo::backend::MainScriptEngine;
using kelo::testing::LogCapture;
using kelo::testing::runText;

namespace {

class JsUtilTest : public ::testing::Test {
protected:
    QVariant run(const QString& script) { return runText(engine, "u", script).returnValue; }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsUtilTest, LogCallsWriteTheMessageUnchangedAtTheirLevel)
{
    LogCapture log;
    EXPECT_EQ(run("[kelo.util.info('i {} 1'), kelo.util.warn('w'), kelo.util.error('e'), kelo.util.info('')]"
                  ".map(function (v) { return typeof v; })"),
        QVariant(QVariantList { "undefined", "undefined", "undefined", "undefined" }));
    const std::vector<kelo::testing::LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, spdlog::level::info);
    EXPECT_EQ(lines[0].message, "i {} 1");
    EXPECT_EQ(lines[0].function, "infoImpl");
    EXPECT_EQ(lines[1].level, spdlog::level::warn);
    EXPECT_EQ(lines[1].message, "w");
    EXPECT_EQ(lines[1].function, "warnImpl");
    EXPECT_EQ(lines[2].level, spdlog::level::err);
    EXPECT_EQ(lines[2].message, "e");
    EXPECT_EQ(lines[2].function, "errorImpl");
    EXPECT_EQ(lines[3].message, "");
}

TEST_F(JsUtilTest, ErrorRaisesNoScriptError)
{
    EXPECT_EQ(runText(engine, "u", "kelo.util.error('bad'); 1").type, kelo::ScriptResult::Type::Success);
}

TEST_F(JsUtilTest, AMessageWithoutTextFormIsAConversionError)
{
    LogCapture log;
    EXPECT_EQ(run("try { kelo.util.warn({}); 'no' } catch (e) { e.message }"),
        QVariant(R"(Error converting script argument of type QString for function "warn")"));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string> {});
}

TEST_F(JsUtilTest, TranslateGivesTheSourceTextOfEachKindOfKeyWithoutACatalogue)
{
    struct Case {
        const char* key;
        const char* text;
    };
    const std::vector<Case> cases {
        { "SetupTime", "setup_time" },
        { "SetupTimeAbbr", "setup_time_abbr" },
        { "DimXInMm", "dim_x_in_mm" },
        { "lowerLeft", "lower_left" },
        { "evaporate_beforeEachPart", "evaporate_before_each_part" },
        { "ManufacturingGraph", "graph" },
        { "edit_flip_side_usage", "edit_bottom_usage" },
        { "lttIdentifier", "ltt_identifer" },
        { "paletteChangeLiftMasterSortPullingDevice", "loading_system_palette_change_lift_master_sort_pulling_device" },
        { "Material", "material" },
        { "material", "material" },
        { "file_adding_error_description_unsupported_format", "file_adding_error_description_unsupported_format" },
        { "tables_inconsistent_text.", "tables_inconsistent_text." },
        { "set_as_external_table(s)?", "set_as_external_table(s)?" },
        { "maximal_node_excl_manufacturing_time", "maximal_node_excl_manufacturing_time" },
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run(QStringLiteral("kelo.util.translate('%1')").arg(c.key)), QVariant(QString::fromUtf8(c.text)));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(JsUtilTest, AKeyWithoutEntryIsLoggedAndComesBackUnchanged)
{
    for (const char* key : { "setupTime", "", "tables_inconsistent_text" }) {
        SCOPED_TRACE(key);
        LogCapture log;
        EXPECT_EQ(run(QStringLiteral("kelo.util.translate('%1')").arg(key)), QVariant(QString::fromUtf8(key)));
        EXPECT_EQ(log.messages(spdlog::level::err),
            std::vector<std::string> {
                std::string("util.translate(): Missing key in translation map: \"") + key + "\"" });
    }
}

} // namespace
