// Drawings from outside against the running server: bombs and numbers that are not finite are
// refused with a clear error, a slow import ends at the run's time limit, and the server answers
// the next request with its memory back.
#include "kelocliprocess.h"
#include "rawhttpclient.h"
#include "scriptserver.h"

#include <kelo/testing/dxfscriptbuilders.h>
#include <kelo/testing/timefactor.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace kelo::cli {
namespace {

using namespace std::chrono_literals;
using testing::answerObject;
using testing::httpPost;
using testing::Kelocli;
using testing::rawExchange;
using testing::RawExchange;

// The drawings are built by the module: a block of two ellipses that each ask for millions of
// samples, inserted 10 x 10 times; a polyline with a bulge that is not a number.
const QByteArray drawingsModule = R"(
function ellipseBomb() {
    var text = group(0, "SECTION") + group(2, "BLOCKS") + group(0, "BLOCK") + group(8, "0") + group(2, "E")
        + group(70, 0) + group(10, 0) + group(20, 0) + ellipse(0) + ellipse(1) + group(0, "ENDBLK") + group(0, "ENDSEC")
        + group(0, "SECTION") + group(2, "ENTITIES");
    for (var i = 0; i < 10; ++i) {
        for (var j = 0; j < 10; ++j) {
            text += group(0, "INSERT") + group(8, "0") + group(2, "E") + group(10, i * 1000) + group(20, j * 1000);
        }
    }
    return text + group(0, "ENDSEC") + group(0, "EOF");
}
function sideBySide() {
    var text = group(0, "SECTION") + group(2, "ENTITIES");
    for (var i = 0; i < 200; ++i) {
        text += ellipse(i * 1000000);
    }
    return text + group(0, "ENDSEC") + group(0, "EOF");
}
function nanBulge() {
    return group(0, "SECTION") + group(2, "ENTITIES") + group(0, "LWPOLYLINE") + group(8, "0") + group(90, 2)
        + group(70, 0) + group(10, 0) + group(20, 0) + group(42, "nan") + group(10, 10) + group(20, 0)
        + group(0, "ENDSEC") + group(0, "EOF");
}
export function add(a, b) { return a + b; }
export function bombSize() { return ellipseBomb().length; }
export function bomb() { return layered(ellipseBomb()) === undefined; }
export function bombClassified() { return kelo.classifier.classify(kelo.util.stringToArrayBuffer(ellipseBomb())); }
export function nan() { return layered(nanBulge()) === undefined; }
export function sizes() { return [sideBySide().length, doubling(17).length]; }
export function ellipses() { return layered(sideBySide()) === undefined; }
export function nested(levels) { return layered(doubling(levels)).layeredPaths.length; }
// A 20 x 20 mm square added as a flat part of the given thickness: what add()
// answers, and the thickness of every cut node it makes.
function side(a, b, c, d) {
    return group(0, "LINE") + group(8, "0") + group(10, a) + group(20, b) + group(11, c) + group(21, d);
}
export function square() {
    var thickness = kelo.sharedData.positionalArguments()[0];
    var drawing = layered(group(0, "SECTION") + group(2, "ENTITIES") + side(0, 0, 20, 0) + side(20, 0, 20, 20)
        + side(20, 20, 0, 20) + side(0, 20, 0, 0) + group(0, "ENDSEC") + group(0, "EOF"));
    var all = kelo.geo.util.layers(drawing).map(function (l) { return l.descriptor; });
    var rep = kelo.cam.util.twoDimRepFromLayered(drawing, all, [], 0.001).content.twoDimRep;
    var added = kelo.graphManipulator.add([{ type: "twoDimRep",
        content: { twoDimRep: rep, thickness: Number(thickness), name: "square", id: "square" } }]);
    var cuts = kelo.graph.vertices().filter(function (v) { return kelo.node.workStepType(v) === "sheetCutting"; });
    return added.map(function (r) { return r.id + " " + r.status; }).join(", ") + " | "
        + cuts.map(function (v) { return kelo.node.sheetThickness(v); }).join(", ");
}
)";

std::string call(const std::string& function, const std::string& args = "[]")
{
    return R"({"modulePath":"drawings.js","functionName":")" + function + R"(","args":)" + args + "}";
}

class KelocliDrawingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kelocli.writeScript(
            QStringLiteral("drawings.js"), QByteArray(kelo::testing::dxfScriptBuilders) + drawingsModule);
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/server_time_limit_seconds", 2);
        // The run memory watch stays out of the way: the time limit is under test.
        settings.setValue("script/max_run_memory_bytes", "17179869184");
    }

    void startServer() { testing::startServer(kelocli, port, server); }

    void expectStillServing() { testing::expectStillServing(port, *server, "drawings.js"); }

    Kelocli kelocli;
    testing::ServerProcess server;
    std::uint16_t port = 0;
};

TEST_F(KelocliDrawingsTest, BombsAndNumbersThatAreNotFiniteAreRefused)
{
    // Out of the way of the 131,072 paths that convert.
    QSettings(kelocli.nativeSettingsFile(), QSettings::NativeFormat)
        .setValue("script/server_time_limit_seconds", kelo::testing::scaledSeconds(20));
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_LT(answerObject(rawExchange(port, httpPost(call("bombSize")))).value("return").toInt(), 4000);
    const QJsonArray sizes = answerObject(rawExchange(port, httpPost(call("sizes")))).value("return").toArray();
    EXPECT_LT(sizes.at(0).toInt(), 30000);
    EXPECT_LT(sizes.at(1).toInt(), 4000);
    const std::int64_t before = testing::residentBytes(server->processId());
    struct Case {
        std::string function;
        std::string args;
        QString error;
    };
    const Case cases[] = {
        { "bomb", "[]",
            "geo.util.createLayered():  The drawing makes more than 250000 segments (program settings "
            "DxfImport/max_segments, DxfImport/max_paths)" },
        { "ellipses", "[]", "geo.util.createLayered():  The drawing makes more than 250000 segments" },
        { "nested", "[18]", "geo.util.createLayered():  The drawing makes more than 200000 paths" },
        { "nan", "[]",
            "geo.util.createLayered():  The drawing holds a number that is not finite (LWPOLYLINE entity, "
            "group code 42)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        const QJsonObject answer = answerObject(rawExchange(port, httpPost(call(c.function, c.args))));
        EXPECT_EQ(answer.value("type").toString(), "Error");
        EXPECT_TRUE(answer.value("error").toString().contains(c.error))
            << answer.value("error").toString().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectStillServing());
    }
    // The classifier still knows a drawing too large to convert for one.
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("bombClassified")))).value("return").toString(), "layered");
#if !defined(__SANITIZE_ADDRESS__) // the address sanitizer keeps freed memory in quarantine
    EXPECT_LT(testing::residentBytes(server->processId()) - before, std::int64_t(200) << 20);
#else
    static_cast<void>(before);
#endif
    // 131,072 paths from 2.4 KB convert (their speed is the import benchmark's).
    EXPECT_EQ(answerObject(rawExchange(port, httpPost(call("nested", "[17]")))).value("return").toInt(), 131072);
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
}

TEST_F(KelocliDrawingsTest, ASlowImportEndsAtTheTimeLimitAndTheNextRequestIsServed)
{
    // Limits far above the drawing: only the time limit can end it (it would take minutes and
    // gigabytes otherwise).
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("DxfImport/max_segments", "1000000000");
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    const std::int64_t before = testing::residentBytes(server->processId());
    const auto start = std::chrono::steady_clock::now();
    auto slow = std::async(std::launch::async, [this] { return rawExchange(port, httpPost(call("bomb"))); });
    std::this_thread::sleep_for(300ms);
    // Sent alongside: answered right after the slow one, not when its reader would have returned.
    auto good = std::async(std::launch::async, [this] { return rawExchange(port, httpPost(call("add", "[1,2]"))); });
    const QJsonObject answer = answerObject(slow.get());
    const auto answered = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.value("type").toString(), "Error");
    EXPECT_TRUE(answer.value("error").toString().contains("Interrupted: time limit of 2 s exceeded"))
        << answer.value("error").toString().toStdString();
    // The limit strikes after 2 s; the answer and the next one come a few
    // seconds later at most, more in slower builds and on a loaded machine.
    EXPECT_GE(answered, 1900ms);
    EXPECT_LT(answered, 2s + kelo::testing::scaled(4s));
    EXPECT_EQ(answerObject(good.get()).value("return").toInt(), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s + kelo::testing::scaled(6s));
    ASSERT_NO_FATAL_FAILURE(expectStillServing());
#if !defined(__SANITIZE_ADDRESS__) // the address sanitizer keeps freed memory in quarantine
    EXPECT_LT(testing::residentBytes(server->processId()) - before, std::int64_t(300) << 20);
#else
    static_cast<void>(before);
#endif
}

TEST_F(KelocliDrawingsTest, AModuleRunsImportEndsAtItsTimeLimit)
{
    {
        QSettings settings(kelocli.nativeSettingsFile(), QSettings::NativeFormat);
        settings.setValue("script/module_time_limit_seconds", 1);
        settings.setValue("DxfImport/max_segments", "1000000000");
    }
    const auto start = std::chrono::steady_clock::now();
    const testing::RunResult run
        = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"), kelocli.scriptDir(), QStringLiteral("-m"),
            QStringLiteral("drawings.js"), QStringLiteral("--function"), QStringLiteral("bomb") });
    // The limit of 1 s, and the program's start and end around it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s + kelo::testing::scaled(9s));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.out.indexOf(R"("error":"Error: Interrupted: time limit of 1 s exceeded")"), -1)
        << run.out.toStdString();
}

// A flat part keeps the thickness its user gave. One below the thinnest sheet
// (a thickness in metres: 0.002 for 2 mm) or above the thickest (one in
// micrometres: 2000 for 2 mm) is refused with a message naming the input, its
// value and the limit, rather than made a part that is priced and cut as if it
// were right; the limits are those the shop refuses beyond.
TEST_F(KelocliDrawingsTest, AFlatPartOutsideTheSheetThicknessesIsRefusedNotChanged)
{
    struct Case {
        const char* thickness;
        const char* answer;
        // The refusal in the log, after "Invalid thickness. Expecting double ".
        const char* refusal;
    };
    const Case cases[] = {
        { "0.002", "square undefinedError | ", ">= 0.01; input \"square\" has 0.002" },
        { "0.0099", "square undefinedError | ", ">= 0.01; input \"square\" has 0.0099" },
        { "0", "square undefinedError | ", ">= 0.01; input \"square\" has 0" },
        { "2mm", "square undefinedError | ", ">= 0.01; input \"square\" has nan" },
        { "2000", "square undefinedError | ", "<= 1000 (mm); input \"square\" has 2000" },
        { "1000.5", "square undefinedError | ", "<= 1000 (mm); input \"square\" has 1000.5" },
        { "0.01", "square success | 0.01", nullptr },
        { "2", "square success | 2", nullptr },
        { "1000", "square success | 1000", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        const testing::RunResult result = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"),
            kelocli.scriptDir(), QStringLiteral("-m"), QStringLiteral("drawings.js"), QStringLiteral("--function"),
            QStringLiteral("square"), QString::fromLatin1(c.thickness) });
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        EXPECT_EQ(answer.value("return").toString().toStdString(), c.answer) << result.err.toStdString();
        if (c.refusal == nullptr) {
            EXPECT_FALSE(result.err.contains("Invalid thickness")) << result.err.toStdString();
        } else {
            EXPECT_TRUE(result.err.contains(
                QByteArray("graphManipulator::add(): Invalid thickness. Expecting double ") + c.refusal + '\n'))
                << result.err.toStdString();
        }
    }
    // The shop takes its limits from the same place, and names them.
    kelocli.writeScript(QStringLiteral("range.js"), R"js(
import { sheetThicknessRange } from 'qrc:/js/lib/input_checks.js';
export function run() {
  const native = kelo.graphManipulator.sheetThicknessRange();
  const shop = sheetThicknessRange();
  return [native.min, native.max, shop.min, shop.max].join(' ');
}
)js");
    const testing::RunResult range = kelocli.run({ QStringLiteral("-c"), QStringLiteral("--script-dir"),
        kelocli.scriptDir(), QStringLiteral("-m"), QStringLiteral("range.js") });
    EXPECT_EQ(
        QJsonDocument::fromJson(range.out).object().value("return").toString().toStdString(), "0.01 1000 0.01 1000")
        << range.err.toStdString();
}

} // namespace
} // namespace kelo::cli
