// classifier: the kind of submitted bytes, run through a real engine.
#include "scriptenginetesting.h"

#include <kelo/base/documentgraph/projectfilebytes.h>
#include <kelo/scripting/scriptengine.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/geo/creategeo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using kelo::backend::MainScriptEngine;
using kelo::testing::runText;

// The fixture models of the checkout (or those KELO_FIXTURES names).
std::filesystem::path fixturesDir()
{
    return kelo::testing::fixturesRoot();
}

// Reads the file unchanged, as binary mode keeps line ends as they are. A path that cannot be
// opened gives an empty array, not an error; the classifier calls that "undefined", so the
// caller's comparison reports the missing file.
QByteArray readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

// Builds the GEO case in memory from a closed right triangle with legs of 10, so this kind needs
// no fixture file.
QByteArray geoDrawing()
{
    nkgeo::d2::Scene scene;
    const nkgeo::Point2d a { 0, 0 }, b { 10, 0 }, c { 10, 10 };
    scene.add(nkgeo::d2::Polygon(
                  nkgeo::d2::Path { nkgeo::d2::Segment(a, b), nkgeo::d2::Segment(b, c), nkgeo::d2::Segment(c, a) }),
        {}, {});
    return QByteArray::fromStdString(nkgeo::d2::createGeoText(scene));
}

class JsClassifierTest : public ::testing::Test {
protected:
    // The bytes reach the script as numbers and are handed on as an ArrayBuffer, as scripts hold them.
    kelo::ScriptResult classify(const QByteArray& data)
    {
        QVariantList codes;
        codes.reserve(data.size());
        for (const char c : data) {
            // A plain char may be signed; going through unsigned char gives 0 to 255, so the byte
            // 0xFF is sent as 255 and not as -1.
            codes.push_back(static_cast<int>(static_cast<unsigned char>(c)));
        }
        // The script text is a function expression and the list is its argument. Wrapping the list
        // in a QVariant hands it over as one argument instead of one argument per byte.
        return runText(engine, "t",
            "(function (codes) { var a = new Uint8Array(codes.length); "
            "for (var i = 0; i < codes.length; ++i) a[i] = codes[i]; return kelo.classifier.classify(a.buffer); })",
            { QVariant(codes) });
    }

    MainScriptEngine engine { false, false, {}, std::nullopt };
};

TEST_F(JsClassifierTest, KindsOfContent)
{
    const QByteArray magic(kelo::documentFileMagic.data(), static_cast<int>(kelo::documentFileMagic.size()));
    // A DXF is pairs of lines, a group code and its value. This one holds a single LINE on layer 0
    // from (0, 0) to (5, 0): codes 10 and 20 give the start, 11 and 21 the end.
    const QByteArray dxf("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n");
    struct Case {
        const char* what;
        QByteArray data;
        const char* kind;
    };
    // The garbage case passes its length of 9 (two control bytes and seven letters) because its
    // first byte is zero, where a length taken from the C string would stop.
    const Case cases[] = {
        { "signature then anything", magic + QByteArray("\x00\x01garbage", 9), "documentGraph" },
        { "DXF", dxf, "layered" },
        // Parses with entities but draws nothing: still a drawing by kind.
        { "DXF of text only", QByteArray("0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nx\n0\nENDSEC\n0\nEOF\n"), "layered" },
        { "GEO", geoDrawing(), "layered" },
        { "nothing known", QByteArray("hello world"), "undefined" },
        { "empty", QByteArray(), "undefined" },
        { "shorter than the signature", magic.left(5), "undefined" },
    };
    kelo::testing::LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = classify(c.data);
        EXPECT_EQ(result.returnValue.toString(), c.kind) << result.error.toStdString();
    }
}

TEST_F(JsClassifierTest, FixtureFiles)
{
    const auto dir = fixturesDir();
    // Fails instead of skipping when there are no fixtures. Going on with an empty path would look
    // for the files relative to the working directory.
    if (dir.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    kelo::testing::LogCapture quiet;
    EXPECT_EQ(classify(readFile(dir / "step" / "ns_cube_cylinder.step")).returnValue.toString(), "assembly");
    EXPECT_EQ(classify(readFile(dir / "dxf" / "gear_outline.dxf")).returnValue.toString(), "layered");
}

// Any value is read as the byte arguments read it: a text as its UTF-8 bytes,
// a value without a byte form as no bytes, which are nothing known.
TEST_F(JsClassifierTest, TextsAreReadAsTheirBytesOtherValuesAsNone)
{
    // The argument is script source, pasted into the call, so it can also name values that have no
    // byte form.
    struct Case {
        const char* argument;
        const char* kind;
    };
    // The raw literal leaves each \n to the script, which turns it into a line break; a quoted
    // script string cannot hold a real one.
    const Case cases[] = {
        { R"('0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n')", "layered" },
        { "'hello world'", "undefined" },
        { "''", "undefined" },
        { "undefined", "undefined" },
        { "null", "undefined" },
        { "({ a: 1 })", "undefined" },
        { "[48, 10]", "undefined" },
        { "5", "undefined" },
    };
    kelo::testing::LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const auto result = runText(engine, "t", QStringLiteral("kelo.classifier.classify(%1)").arg(c.argument));
        // Checked apart from the kind: a value that cannot be read as bytes has to be answered
        // with the text "undefined", not with an exception.
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.returnValue.toString(), c.kind);
    }
}

} // namespace
