// Drawings read by scripts: large ones convert into script values whole, bombs are
// refused with their reason, and an import that outlasts the run's time limit ends with it.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/dxfscriptbuilders.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/logcapture.h>
#include <kelo/testing/timefactor.h>

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;
using Type = kelo::ScriptResult::Type;

// Builders of DXF text for the scripts below: the shared ones and a block of
// two ellipses inserted side by side.
const QString builders = QString::fromUtf8(kelo::testing::dxfScriptBuilders) + QStringLiteral(R"(
function ellipseBomb(inserts) {
    var entities = "";
    for (var i = 0; i < inserts; ++i) {
        entities += insert("E", i * 1000, 0);
    }
    return group(0, "SECTION") + group(2, "BLOCKS") + block("E", ellipse(0) + ellipse(1)) + group(0, "ENDSEC")
        + group(0, "SECTION") + group(2, "ENTITIES") + entities + group(0, "ENDSEC") + group(0, "EOF");
}
)");

class DrawingImportTest : public ::testing::Test {
protected:
    ScriptResult run(const QString& body) { return runText(engine, QStringLiteral("drawing"), builders + body); }

    kelo::testing::IsolatedEnvironment environment;
    kelo::testing::LogCapture quiet;
    MainScriptEngine engine { false, false, {}, std::nullopt };
};

// 131k paths from nested blocks (once 37 s, the conversion was quadratic; its
// speed is in geoscript_bench): every path comes through, and back to native calls.
TEST_F(DrawingImportTest, LargeDrawingsConvertWhole)
{
    EXPECT_EQ(run("layered(doubling(17)).layeredPaths.length").returnValue, QVariant(131072));
    const ScriptResult roundTrip = run(QStringLiteral(
        "var d = layered(doubling(17)); var u = kelo.geo.util; u.layers(d).length + u.layerPaths(d, 0).length"));
    EXPECT_EQ(roundTrip.type, Type::Success) << roundTrip.error.toStdString();
    EXPECT_EQ(roundTrip.returnValue.toInt(), 1 + 131072);
}

TEST_F(DrawingImportTest, BombsAreRefusedWithTheirReason)
{
    const ScriptResult bomb = run("layered(ellipseBomb(100))");
    EXPECT_EQ(bomb.type, Type::Error);
    EXPECT_TRUE(bomb.error.contains("The drawing makes more than 250000 segments (program settings "
                                    "DxfImport/max_segments, DxfImport/max_paths)"))
        << bomb.error.toStdString();
    const ScriptResult paths = run("layered(doubling(18))");
    EXPECT_EQ(paths.type, Type::Error);
    EXPECT_TRUE(paths.error.contains("The drawing makes more than 200000 paths")) << paths.error.toStdString();
    // The limits are settings.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    settings.setValue("DxfImport/max_paths", 100000);
    settings.sync();
    const ScriptResult lower = run("layered(doubling(17))");
    EXPECT_TRUE(lower.error.contains("The drawing makes more than 100000 paths")) << lower.error.toStdString();
    settings.remove("DxfImport/max_paths");
    settings.sync();
    EXPECT_EQ(run("layered(doubling(17)).layeredPaths.length").returnValue, QVariant(131072));
}

TEST_F(DrawingImportTest, AnImportEndsWhenTheRunIsInterrupted)
{
    // Far above the drawing: only the interruption can end it early.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    settings.setValue("DxfImport/max_segments", "1000000000");
    settings.sync();
    std::atomic<bool> done { false };
    const auto start = std::chrono::steady_clock::now();
    std::thread timer([this, &done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        while (!done) {
            engine.interruptRun("Error: Interrupted: time limit of 0.5 s exceeded");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ScriptResult r = run("layered(ellipseBomb(100)) === undefined");
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    timer.join();
    EXPECT_EQ(r.type, Type::Error);
    EXPECT_EQ(r.error, "Error: Interrupted: time limit of 0.5 s exceeded");
    // The interruption after half a second takes the import down within a
    // few seconds, more in slower builds and on a loaded machine.
    EXPECT_LT(elapsed, 0.5 + 2.5 * kelo::testing::timeFactor);
    EXPECT_EQ(runText(engine, QStringLiteral("after"), QStringLiteral("1 + 1")).returnValue, QVariant(2));
}

} // namespace
