// Real drawings through GEO: DXF fixtures to layered paths, to a scene, to GEO text and back.
#include <kelo/testing/fixtures.h>
#include <kelo/testing/logcapture.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/d2/geo/creategeo.h>
#include <nkgeo/d2/geo/geoimport.h>
#include <nkgeo/d2/segmentedit.h>
#include <nkgeo/d2/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace nkgeo::d2 {
namespace {

std::filesystem::path fixturesDir()
{
    return kelo::testing::fixturesRoot();
}

// Binary mode keeps the bytes as they are, without newline translation. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Whether two segments are the same within 1e-6: full circles by centre and radius (GEO draws
// them from their lowest point), other segments by their ends and kind.
bool sameSegment(const Segment& a, const Segment& b)
{
    // The limit holds for x and y separately, not for the distance.
    const auto near = [](const Point2d& p, const Point2d& q) {
        return std::abs(p.x() - q.x()) < 1e-6 && std::abs(p.y() - q.y()) < 1e-6;
    };
    if (a.type != b.type) {
        return false;
    }
    // A closed arc is recognised by exactly equal ends, and b must be closed too. Its start point
    // is left out of the comparison, since it may lie elsewhere on the same circle.
    if (a.isArc() && a.from == a.to) {
        return b.from == b.to && near(a.center, b.center) && std::abs(a.radius - b.radius) < 1e-6;
    }
    // Direction counts: a segment drawn from its other end is not the same.
    return near(a.from, b.from) && near(a.to, b.to);
}

TEST(GeoRoundTrip, FlatPatternsKeepTheirContoursAndBendLines)
{
    const auto dir = fixturesDir();
    if (dir.empty()) {
        // Absent fixtures end the test as failed, not as skipped.
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    kelo::testing::LogCapture quiet;
    for (const char* file : { "flat_hat_bracket_t2.dxf", "flat_support_bracket_t1p2.dxf", "flat_front_panel_t2.dxf",
             "flat_center_bracket_t2.dxf", "flat_side_panel_t0p8.dxf", "gear_outline.dxf", "vslot_2020_profile.dxf" }) {
        SCOPED_TRACE(file);
        const auto parsed = dxf::parse(readFile(dir / "dxf" / file));
        ASSERT_TRUE(parsed);
        Layered layered;
        ASSERT_TRUE(dxf::toLayered(*parsed, layered));
        // One path per entity is what lets the loop below use the same index for both lists.
        ASSERT_EQ(layered.layeredPaths.size(), parsed->entities.size());
        std::vector<Segment> outline;
        std::vector<Segment> bendLines;
        for (std::size_t i = 0; i < parsed->entities.size(); ++i) {
            const auto& path = layered.layeredPaths[i].second;
            // Group code 6 is the line type name in DXF; CENTERX2 marks a bend line here, and
            // anything else counts as outline.
            auto& target = dxf::getString(6, parsed->entities[i], "") == "CENTERX2" ? bendLines : outline;
            target.insert(target.end(), path.begin(), path.end());
        }
        auto region = buildInnerOuterPolygons(outline, 1e-3, nullptr);
        ASSERT_TRUE(region);
        Scene scene;
        // Material and thickness are the same for each drawing; neither is taken from the fixture
        // or its name.
        scene.sceneData.material = "1.0038";
        scene.sceneData.thickness = 2;
        scene.add(*region, {}, {});
        for (const Segment& bend : bendLines) {
            scene::Style style;
            style.strokeColor = scene::Color::bendLine;
            scene::ObjectData data;
            data.bendAngle = std::numbers::pi / 2;
            // Each bend line becomes an object of its own, so that the descriptors on layer 33 can
            // be counted against bendLines below.
            scene.add(Group { { bend } }, style, data);
        }
        const auto geo = createGeo(scene);
        ASSERT_TRUE(geo);
        const std::string text = writeGeo(*geo);
        const auto back = readGeo(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(isEqual(*geo, *back));
        // Points are renumbered by their written coordinates, so the text settles after one reading.
        const std::string settled = writeGeo(*back);
        // The first text is not held against the later ones; from the settled text on, reading and
        // writing again must reproduce it exactly.
        EXPECT_EQ(writeGeo(*readGeo(settled)), settled);
        // The header's area has passed through creation, text and reading; the region it is held
        // against has not.
        EXPECT_NEAR((*back)->geoFile->getHeader().getArea(), region->area(), 1e-6);

        const auto drawn = geoToLayered(*back);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->layerToLayeredPathDescriptors[33].size(), bendLines.size());
        // The same segments, moved so that the drawing starts at the origin.
        const Box2d box = scene.boundingBox();
        std::vector<Segment> expected;
        // Taken from the region and not from outline, because the region is what went into the
        // scene.
        std::vector<Segment> contourSegments = region->outerPolygon.segments;
        for (const Polygon& inner : region->innerPolygons) {
            contourSegments.insert(contourSegments.end(), inner.segments.begin(), inner.segments.end());
        }
        contourSegments.insert(contourSegments.end(), bendLines.begin(), bendLines.end());
        for (const Segment& s : contourSegments) {
            expected.push_back(translate(Vector2d { -box.lower.x(), -box.lower.y() }, s));
        }
        std::vector<Segment> actual;
        // The layers are pooled, so the match below does not tell on which layer a segment came
        // back.
        for (const auto& [layer, path] : drawn->layeredPaths) {
            actual.insert(actual.end(), path.begin(), path.end());
        }
        // With equal counts and each drawn segment used at most once, a full match also rules out
        // surplus segments.
        ASSERT_EQ(actual.size(), expected.size());
        std::vector<bool> used(actual.size(), false);
        for (const Segment& e : expected) {
            bool found = false;
            for (std::size_t i = 0; i < actual.size() && !found; ++i) {
                // Two equal expected segments need two drawn ones, because a used one is passed
                // over. Setting found also ends the inner loop.
                if (!used[i] && sameSegment(e, actual[i])) {
                    used[i] = found = true;
                }
            }
            EXPECT_TRUE(found) << e;
        }
    }
}

} // namespace
} // namespace nkgeo::d2
