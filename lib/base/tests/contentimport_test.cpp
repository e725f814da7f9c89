// DXF and GEO file content to layered drawings, as the graph's imports see it.
#include <kelo/base/documentgraph/importdxf.h>
#include <kelo/base/documentgraph/importgeo.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>

#include <gtest/gtest.h>
#include <tngeo/elements.h>
#include <tngeo/part.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::filesystem::path fixturesDir()
{
    return kelo::testing::fixturesRoot();
}

// Reads in binary mode so that no byte is translated on the way to the importer. A file that
// cannot be opened gives an empty string, which importDxf rejects as the "empty" row below
// expects.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A closed outline: each segment starts where the one before ends. Its three segments are what the
// GEO test counts as three layered paths.
nkgeo::d2::Path triangle()
{
    const nkgeo::Point2d a { 0, 0 }, b { 10, 0 }, c { 10, 10 };
    return { nkgeo::d2::Segment(a, b), nkgeo::d2::Segment(b, c), nkgeo::d2::Segment(c, a) };
}

TEST(ImportDxf, Outcomes)
{
    struct Case {
        const char* what;
        std::string content;
        // valid and status are separate answers. The TEXT row is valid with status 1, because its
        // content is read but yields no path. Status 0 goes with at least one path.
        bool valid;
        std::int32_t status;
    };
    const Case cases[] = {
        { "a line", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n", true,
            0 },
        { "entities section empty", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", false, 1 },
        { "entities that draw nothing", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nx\n0\nENDSEC\n0\nEOF\n", true, 1 },
        { "not DXF", "hello", false, 1 },
        { "empty", "", false, 1 },
    };
    for (const Case& c : cases) {
        const auto result = kelo::importDxf(c.content);
        EXPECT_EQ(result.valid, c.valid) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.layered.layeredPaths.empty(), c.status != 0) << c.what;
    }
}

TEST(ImportDxf, EveryFixtureDrawingImports)
{
    const auto dir = fixturesDir();
    if (dir.empty()) {
        // GTEST_FAIL leaves the test, so the loop below never lists a relative "dxf" directory
        // built from an empty root.
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    kelo::testing::LogCapture quiet;
    std::size_t drawings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "dxf")) {
        if (entry.path().extension() != ".dxf") {
            continue;
        }
        ++drawings;
        const auto result = kelo::importDxf(readFile(entry.path()));
        EXPECT_TRUE(result.valid) << entry.path();
        EXPECT_EQ(result.status, 0) << entry.path();
        EXPECT_FALSE(result.layered.layeredPaths.empty()) << entry.path();
    }
    // Without this count a directory that holds no .dxf file would pass with nothing checked.
    EXPECT_GT(drawings, 0u) << kelo::testing::fixtureAbsent("dxf");
}

TEST(ImportGeo, Outcomes)
{
    nkgeo::d2::Scene scene;
    scene.sceneData.identifier = "Bracket";
    scene.sceneData.material = "1.4301";
    scene.sceneData.thickness = 1.5;
    scene.add(nkgeo::d2::Polygon(triangle()), {}, {});
    const std::string text = nkgeo::d2::createGeoText(scene);

    const auto good = kelo::importGeo(text);
    EXPECT_TRUE(good.valid);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.layered.layeredPaths.size(), 3u);
    EXPECT_EQ(good.name, "Bracket");
    // The expected material is the scene's material with a suffix: "1.4301" at thickness 1.5 gives
    // "1.4301-15".
    EXPECT_EQ(good.material, "1.4301-15");
    EXPECT_DOUBLE_EQ(good.thickness, 1.5);

    // Reads, but a circle below the smallest radius cannot be drawn.
    auto geo = nkgeo::d2::readGeo(text);
    ASSERT_TRUE(geo);
    // Works on copies of the part and, below, of the file, so what readGeo returned stays
    // unchanged. The casts are to references and throw if the object has another type.
    auto part = std::make_shared<TnGeo::TcPart>(dynamic_cast<const TnGeo::TcPart&>(*(*geo)->geoFile->getParts()[0]));
    auto tiny = std::make_shared<TnGeo::TcCircleElement>();
    tiny->setCenterPoint(1);
    tiny->setRadius(1e-5);
    part->setElements({ tiny });
    auto file = std::make_shared<TnGeo::TcGeoFile>(dynamic_cast<const TnGeo::TcGeoFile&>(*(*geo)->geoFile));
    file->setParts({ part });
    const auto unconverted
        = kelo::importGeo(nkgeo::d2::writeGeo(std::make_shared<nkgeo::d2::GeoLocal>(nkgeo::d2::GeoLocal { file })));
    // Content that parses stays valid even when nothing can be drawn from it. The result then
    // carries no name, material or thickness either, not just no paths.
    EXPECT_TRUE(unconverted.valid);
    EXPECT_EQ(unconverted.status, 1);
    EXPECT_TRUE(unconverted.layered.layeredPaths.empty());
    EXPECT_EQ(unconverted.thickness, 0.0);
    EXPECT_EQ(unconverted.name, "");
    EXPECT_EQ(unconverted.material, "");

    // The last entry is the first half of the good text. A truncated file has to be refused as a
    // whole, not imported up to the cut.
    for (const std::string& bad : { std::string(), std::string("hello"), text.substr(0, text.size() / 2) }) {
        const auto result = kelo::importGeo(bad);
        EXPECT_FALSE(result.valid);
        EXPECT_EQ(result.status, 1);
    }
}

} // namespace
