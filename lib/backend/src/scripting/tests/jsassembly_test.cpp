// geo.assembly and geo.brep through a real engine, on bodies extruded from plane regions.
#include "scriptenginetesting.h"

#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/isolatedenvironment.h>
#include <kelo/testing/logcapture.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>

namespace {

using kelo::ScriptResult;
using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

const char* prelude = R"(
var a3 = kelo.geo.assembly;
var u = kelo.geo.util;
var P = function (x, y) { return { entries: [x, y] }; };
var L = function (a, b, c, d) { return { type: "line", content: { from: P(a, b), to: P(c, d) } }; };
var rect = function (x0, y0, x1, y1) { return [L(x0, y0, x1, y0), L(x1, y0, x1, y1), L(x1, y1, x0, y1), L(x0, y1, x0, y0)]; };
var block = function (depth) { return a3.fromIop(u.createIop(rect(0, 0, 10, 20)), depth, "block"); };
var round = function (v) { return Math.round(v * 1e6) / 1e6; };
// The kernel widens boxes by its tolerance.
var box = function (b) { return b.lower.entries.concat(b.upper.entries).map(function (v) { return Math.round(v * 100) / 100; }); };
)";

class JsAssemblyTest : public ::testing::Test {
protected:
    ScriptResult run(const std::string& body)
    {
        return kelo::testing::runAfterPrelude(engine, prelude, QString::fromStdString(body));
    }
    std::string json(const std::string& body)
    {
        return kelo::testing::returned(run(body), QString::fromStdString(body)).toString().toStdString();
    }
    std::string error(const std::string& body)
    {
        return kelo::testing::withoutLocation(kelo::testing::failure(run(body), QString::fromStdString(body)));
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsAssemblyTest, ExtrudedRegionsAndTheirMeasures)
{
    EXPECT_EQ(json("var a = block(2), b = block(-2);"
                   "return JSON.stringify([a3.name(a), box(u.boundingBox3d(a)), box(u.boundingBox3d(b)), "
                   "round(u.volume(a)), round(kelo.geo.brep.area(a3.brep(a))), a3.subAssemblies(a).length, "
                   "a3.name(a3.recursiveSubAssemblies(a)[0]), a3.recursiveSubAssemblies(a).length, "
                   "a3.coordinateSystem(a), "
                   "JSON.stringify(a3.worldCoordinateSystem(a)) === JSON.stringify(a3.coordinateSystem(a)), "
                   "u.isIsomorphic(a, a), u.isIsomorphic(a, b)]);"),
        "[\"block\",[0,0,-2,10,20,0],[0,0,0,10,20,2],400,520,0,\"block\",1,"
        "{\"origin\":{\"entries\":[0,0,0]},\"unitaryMatrix\":{\"entries\":[1,0,0,0,1,0,0,0,1]}},true,true,false]");
    EXPECT_EQ(error("a3.fromIop(u.createIop(rect(0, 0, 1, 1)), 0, 'flat');"),
        "geo.assembly.fromIop(): depth must be a finite number other than 0");
    EXPECT_EQ(error("a3.fromIop(u.createIop(rect(0, 0, 1, 1)), NaN, 'flat');"),
        "geo.assembly.fromIop(): depth must be a finite number other than 0");
    EXPECT_EQ(error("a3.fromIop({ outerPolygon: { path: [] }, innerPolygons: [] }, 1, 'x');"),
        "Error converting script argument of type InnerOuterPolygon (argument 1 \"iop\", field \"outerPolygon\" is "
        "an object) for function \"fromIop\"");
}

TEST_F(JsAssemblyTest, PathsCopiesAndColours)
{
    EXPECT_EQ(json("var a = block(1);"
                   "var moved = a3.setCoordinateSystem(a, { origin: { entries: [1, 2, 3] }, unitaryMatrix: { entries: "
                   "[1, 0, 0, 0, 1, 0, 0, 0, 1] } });"
                   "var coloured = a3.setEntityColors(a, [{ assemblyPath: { indices: [] }, descriptor: { type: 'face', "
                   "content: { value: 0 } } }, { assemblyPath: { indices: [4] }, descriptor: { type: 'face', content: "
                   "{ value: 0 } } }], { entries: [1, 0, 0] });"
                   "return JSON.stringify([a3.computePath(a, a), a3.name(a3.resolvePath(a, { indices: [] })), "
                   "a3.resolvePath(a, { indices: [0] }) === undefined, a3.computePath(a, moved) === undefined, "
                   "a3.coordinateSystem(a).origin.entries, a3.coordinateSystem(moved).origin.entries, "
                   "box(u.boundingBox3d(moved)), u.isIsomorphic(a, coloured), "
                   "Object.keys(a3.computeDefaultCamera(a)).sort()]);"),
        "[{\"indices\":[]},\"block\",true,true,[0,0,0],[1,2,3],[0,0,-1,10,20,0],false,[\"center\",\"eye\",\"up\"]]");
}

TEST_F(JsAssemblyTest, FailuresEndAsScriptErrors)
{
    // A misspelt entity kind is a bad argument, not an entity to skip.
    const std::string misspelt = error("a3.setEntityColors(block(1), [{ assemblyPath: { indices: [] }, descriptor: { "
                                       "type: 'Face', content: { value: 0 } } }], { entries: [1, 0, 0] });");
    EXPECT_EQ(misspelt.rfind("Error converting script argument of type ", 0), 0u) << misspelt;
    EXPECT_NE(misspelt.find("for function \"setEntityColors\""), std::string::npos) << misspelt;
    kelo::testing::LogCapture log;
    EXPECT_EQ(error("a3.createFileContent(block(1), 'svg');"),
        "geo.assembly.createFileContent(): Invalid file type for assembly: svg");
    bool warned = false;
    for (const auto& m : log.messages(spdlog::level::warn)) {
        warned = warned || m.find("geo.assembly.createFileContent(): This function is deprecated.") == 0;
    }
    EXPECT_TRUE(warned);
    EXPECT_EQ(json("var step = a3.createStep(block(1));"
                   "var file = a3.createFileContent(block(1), 'step');"
                   "var head = function (b) { var u = new Uint8Array(b), s = ''; for (var i = 0; i < 12; ++i) { "
                   "s += String.fromCharCode(u[i]); } return s; };"
                   "return JSON.stringify([head(step), head(file), step.byteLength > 1000]);"),
        "[\"ISO-10303-21\",\"ISO-10303-21\",true]");
    EXPECT_EQ(error("kelo.geo.brep.faceArea(a3.brep(block(1)), 6);"), "FaceDescriptor invalid");
    const auto last = run("return kelo.geo.brep.faceArea(a3.brep(block(1)), 5);");
    EXPECT_EQ(last.type, ScriptResult::Type::Success) << last.error.toStdString();
    EXPECT_GT(last.returnValue.toDouble(), 0.0);
    // A face descriptor reads like a record of its number: a one-element list
    // holding it names the same face.
    const auto listed = run("return kelo.geo.brep.faceArea(a3.brep(block(1)), [5]);");
    EXPECT_EQ(listed.type, ScriptResult::Type::Success) << listed.error.toStdString();
    EXPECT_EQ(listed.returnValue.toDouble(), last.returnValue.toDouble());
    EXPECT_EQ(error("kelo.geo.brep.faceArea(a3.brep(block(1)), [6]);"), "FaceDescriptor invalid");
    EXPECT_EQ(error("a3.name({ _type: 'St10shared_ptrIKN5nkgeo2d3BrepEE', _referenceId: 0 });"),
        "Error converting script argument of type Assembly (argument 1 \"assembly\" is an object) for function "
        "\"name\"");
}

// The same picture synchronously, from the pool, and through the deprecated
// export with the default camera: a 400 x 300 PNG of the block on a
// transparent background.
TEST_F(JsAssemblyTest, PngRendersOfAnAssembly)
{
    const std::string pictures
        = json("var a = block(5), c = a3.computeDefaultCamera(a);"
               "var f = a3.asyncRenderIntoPng(a, c);"
               "var t = function (b) { return kelo.util.arrayBufferToString(kelo.util.toBase64(b)); };"
               "return JSON.stringify([t(a3.renderIntoPng(a, c)), t(kelo.util.getFutureResult(f)), "
               "t(a3.createFileContent(a, 'png'))]);");
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(pictures)).array();
    ASSERT_EQ(list.size(), 3);
    const QByteArray png = QByteArray::fromBase64(list[0].toString().toLatin1());
    EXPECT_EQ(QByteArray::fromBase64(list[1].toString().toLatin1()), png);
    EXPECT_EQ(QByteArray::fromBase64(list[2].toString().toLatin1()), png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(200, 150)), 255);
}

// The STEP header the script's export hands the writer, and binary glTF the
// same from the pool as at once.
TEST_F(JsAssemblyTest, StepHeaderAndGltfOfAnAssembly)
{
    EXPECT_EQ(json("var s = kelo.util.arrayBufferToString(a3.createStep(block(1)));"
                   "var from = s.indexOf('FILE_NAME('), line = s.substring(from, s.indexOf(';', from));"
                   "var t = function (b) { return kelo.util.arrayBufferToString(kelo.util.toBase64(b)); };"
                   "var g = t(a3.gltf(block(1))), f = t(kelo.util.getFutureResult(a3.asyncGltf(block(1))));"
                   "return JSON.stringify([from > 0, line.indexOf(\"'NKgeo'\") > 0, "
                   "line.indexOf(\"'Korvalia GmbH'\") > 0, g === f, g.substring(0, 4)]);"),
        "[true,true,true,true,\"Z2xU\"]");
}

} // namespace

// Exports take every placement as a rigid motion of model size: a coordinate
// system of no numbers, with scaled, skewed or mirrored axes or an absurd
// origin is refused where it is set, naming the value.
TEST_F(JsAssemblyTest, CoordinateSystemsThatNoExportCanTakeAreRefused)
{
    const std::string prefix = "geo.assembly.setCoordinateSystem(): the coordinate system is refused: ";
    struct Case {
        const char* origin;
        const char* matrix;
        std::string error;
    };
    const Case cases[] = {
        { "[0, 0, 0]", "[1, 0, 0, 0, NaN, 0, 0, 0, 1]", "matrix entry 4 (row 1, column 1) is nan" },
        { "[0, 0, Infinity]", "[1, 0, 0, 0, 1, 0, 0, 0, 1]", "origin coordinate 2 is inf" },
        { "[1e300, 0, 0]", "[1, 0, 0, 0, 1, 0, 0, 0, 1]", "origin coordinate 0 is 1e+300, beyond 10000000000 mm" },
        { "[0, 0, 0]", "[1, 0, 0, 0, 1.5, 0, 0, 0, 1]", "axis 1 has length 1.5, not 1 (a scaled placement)" },
        { "[0, 0, 0]", "[1, 0, 0, 0.6, 0.8, 0, 0, 0, 1]",
            "axes 0 and 1 are not perpendicular (dot product 0.6, a skewed placement)" },
        { "[0, 0, 0]", "[3, 0, 0, 0, 3, 0, 0, 0, 3]", "axis 0 has length 3, not 1 (a scaled placement)" },
        { "[0, 0, 0]", "[0, 1, 0, 1, 0, 0, 0, 0, 1]",
            "the axes are left-handed (determinant -1, a mirrored placement)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        EXPECT_EQ(error(std::string("a3.setCoordinateSystem(block(1), { origin: { entries: ") + c.origin
                      + " }, unitaryMatrix: { entries: " + c.matrix + " } });"),
            prefix + c.error);
    }
    // A turned placement far out stays, and its glTF file is written.
    EXPECT_EQ(json("var c = Math.cos(0.3), s = Math.sin(0.3);"
                   "var moved = a3.setCoordinateSystem(block(1), { origin: { entries: [1e10, -1e10, 5] }, "
                   "unitaryMatrix: { entries: [c, s, 0, -s, c, 0, 0, 0, 1] } });"
                   "return JSON.stringify([a3.coordinateSystem(moved).origin.entries, "
                   "new Uint8Array(a3.gltf(moved)).length > 0]);"),
        "[[10000000000,-10000000000,5],true]");
}

// Depths that give no body are refused: below ten times the tolerance of
// plane areas, or beyond the largest coordinate of a model.
TEST_F(JsAssemblyTest, ExtrusionDepthsThatGiveNoBodyAreRefused)
{
    for (const char* depth : { "1e+300", "-1e+300", "1e-12", "-1e-12", "0.0009", "1.5e+10" }) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(error(std::string("a3.fromIop(u.createIop(rect(0, 0, 10, 20)), ") + depth + ", 'x');"),
            std::string("geo.assembly.fromIop(): depth ") + depth
                + " is out of range: its magnitude must lie between 0.001 and 1e+10 mm");
    }
    // The bounds themselves make bodies of six faces.
    EXPECT_EQ(json("return JSON.stringify([0.001, -0.001, 1e10, -1e10].map(function (d) {"
                   "  return round(u.volume(block(d)) / (200 * Math.abs(d))); }));"),
        "[1,1,1,1]");
}

// Outlines and names a sheet part's files cannot hold are refused where the
// part is made: before, a rectangle beyond the largest model coordinate gave
// a glTF file without a mesh and a STEP file that the program refuses, and a
// long name a STEP file that classifies as nothing.
TEST_F(JsAssemblyTest, OutlinesAndNamesTheFilesCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        std::string call;
        std::string error;
    };
    const std::string prefix = "geo.assembly.fromIop(): ";
    const std::string far = "the outline reaches ";
    const Case cases[] = {
        { "ten million kilometres", "a3.fromIop(u.createIop(rect(0, 0, 1e13, 5e12)), 2, 'x')",
            far + "1e+13 mm from the origin: its coordinates must lie within 1e+10 mm" },
        { "small but far out", "a3.fromIop(u.createIop(rect(-2e10, 0, -2e10 + 5, 5)), 2, 'x')",
            far + "2e+10 mm from the origin: its coordinates must lie within 1e+10 mm" },
        { "a long sliver", "a3.fromIop(u.createIop(rect(0, -3e10, 10, 20)), 2, 'x')",
            far + "3e+10 mm from the origin: its coordinates must lie within 1e+10 mm" },
        { "lines longer than the largest coordinate", "a3.fromIop(u.createIop(rect(-6e9, -6e9, 6e9, 6e9)), 2, 'x')",
            "a line of the outline is 1.2e+10 mm: lines and radii must be at most 1e+10 mm long" },
        { "a megabyte name", "a3.fromIop(u.createIop(rect(0, 0, 10, 20)), 2, 'n'.repeat(1048576))",
            "the name of 1048576 bytes is too long: STEP files carry names of at most 4000 bytes (UTF-8)" },
        { "one byte too many", "a3.fromIop(u.createIop(rect(0, 0, 10, 20)), 2, 'n'.repeat(4001))",
            "the name of 4001 bytes is too long" },
        { "characters of three bytes", "a3.fromIop(u.createIop(rect(0, 0, 10, 20)), 2, '\\u20ac'.repeat(1334))",
            "the name of 4002 bytes is too long" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = error(c.call + ";");
        EXPECT_EQ(message.substr(0, prefix.size() + c.error.size()), prefix + c.error) << message;
    }
    // At the bounds the body's STEP file reads back as a model with its name:
    // the widest name (characters written as the longest control directives
    // of the format) and an outline out to the largest coordinate with a line
    // of that length.
    EXPECT_EQ(json("var name = '\\u20ac'.repeat(1333) + 'n';"
                   "var parts = [a3.fromIop(u.createIop(rect(0, 0, 10, 20)), 2, name),"
                   "  a3.fromIop(u.createIop(rect(0, -1e10, 5e9, 0)), 2, 'far')];"
                   "return JSON.stringify(parts.map(function (p) {"
                   "  return kelo.classifier.classify(a3.createStep(p)); }).concat([a3.name(parts[0]) === name]));"),
        "[\"assembly\",\"assembly\",true]");
}

class JsAssemblyLimitTest : public JsAssemblyTest {
protected:
    kelo::testing::IsolatedEnvironment environment;
};

// A region of more segments than the program setting allows is refused by
// name, whether it comes as loose segments or as a region of the script's
// own; at the limit it is made.
TEST_F(JsAssemblyLimitTest, RegionsAboveTheSegmentLimitAreRefused)
{
    const std::string ring = "var ring = function (n) { var s = [], p = function (i) {"
                             "  var t = 2 * Math.PI * i / n, r = i % 2 ? 9 : 10;"
                             "  return [r * Math.cos(t), r * Math.sin(t)]; };"
                             "  for (var i = 0; i < n; ++i) { var a = p(i), b = p(i + 1);"
                             "    s.push(L(a[0], a[1], b[0], b[1])); } return s; };";
    const std::string made = json(ring + "return JSON.stringify(u.createIop(ring(40)));");
    ASSERT_NE(made.find("outerPolygon"), std::string::npos) << made;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName());
    settings.setValue("geometry/max_polygon_segments", 36);
    settings.sync();
    const std::string refusal = "40 segments are more than the 36 a region may have (program setting "
                                "geometry/max_polygon_segments)";
    EXPECT_EQ(error(ring + "u.createIop(ring(40));"), "geo.util.createIop():  " + refusal);
    // The region made before, as the script's own value (JSON text is an object literal).
    EXPECT_EQ(error("a3.fromIop(" + made + ", 1, 'x');"), "geo.assembly.fromIop(): " + refusal);
    EXPECT_EQ(json(ring + "return String(u.volume(a3.fromIop(u.createIop(ring(36)), 1, 'x')) > 0);"), "true");
    // A value that is no positive number leaves the default.
    settings.setValue("geometry/max_polygon_segments", "none");
    settings.sync();
    EXPECT_EQ(json(ring + "return String(u.volume(a3.fromIop(u.createIop(ring(40)), 1, 'x')) > 0);"), "true");
}
