// Tubes of every section unrolled from the fixture models: the band of the
// outer and of the inner surface is as long as the tube and as wide as the
// surface's developed width, with the cut-outs inside it.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/sheet/partdetection.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using std::numbers::pi;

TEST(TubeSections, FixtureTubesUnrollToTheirDevelopedWidths)
{
    struct Case {
        const char* file;
        double length;
        // Developed widths of the outer and the inner surface.
        double outer, inner;
        std::size_t cutOuts;
        bool rectangular;
        double tolerance = 1e-3;
    };
    // The perforated tube: 1.5 in square of 12 gauge at 1:48, inner corner radius 0.032.
    const double side = 0.79375, wall = 0.0556, corner = 0.032;
    const Case cases[] = {
        // Figures of the JSON beside each model. The round tube's hole at angle
        // 0 lies on the seam: two notches of the outline, no inner contour.
        { "generated/tube_round_40.step", 300, 125.66370614359172, 113.09733552923255, 3, false },
        { "generated/tube_rect_60x40.step", 250, 192.27433388230813, 173.42477796076938, 4, true },
        { "step/tube_square_perforated_1to48.step", 50.8, 4 * side - (8 - 2 * pi) * (corner + wall),
            4 * (side - 2 * wall) - (8 - 2 * pi) * corner, 4 * 96, true, 1e-3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto brep = sheetbodies::fixtureBrep(c.file);
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        const auto parts = nkcad::detectTubeParts(*brep);
        ASSERT_EQ(parts.size(), 1u);
        const auto& tube = parts.front().tube();
        const nkcad::TubeSection section = nkcad::tubeSection(tube);
        EXPECT_EQ(section.sides.has_value(), c.rectangular);
        EXPECT_NEAR(section.perimeter, c.outer, c.tolerance);
        const auto outer = nkcad::unrollOuterFaces(tube);
        const auto inner = nkcad::unrollInnerFaces(tube);
        ASSERT_TRUE(outer && inner);
        for (const auto& [band, width] : { std::pair { &*outer, c.outer }, std::pair { &*inner, c.inner } }) {
            const auto box = nkgeo::d2::createArea(*band).tightBoundingBox();
            EXPECT_NEAR(box.upper.x() - box.lower.x(), c.length, c.tolerance);
            EXPECT_NEAR(box.upper.y() - box.lower.y(), width, c.tolerance);
            EXPECT_EQ(band->innerPolygons.size(), c.cutOuts);
            for (const auto& hole : band->innerPolygons) {
                const auto hb = hole.boundingBox();
                EXPECT_GE(hb.lower.y(), box.lower.y());
                EXPECT_LE(hb.upper.y(), box.upper.y());
            }
        }
    }
}

// The cut-outs of the rectangular tube where its description puts them: on
// the developed outer surface, a wall's features lie at their offset from the
// wall's centre line, and the next wall begins after a quarter arc of the
// outer corner radius 4.5.
TEST(TubeSections, RectangularTubeHasItsCutOutsInPlace)
{
    const auto brep = sheetbodies::fixtureBrep("generated/tube_rect_60x40.step");
    if (!brep) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_rect_60x40.step");
    }
    const auto parts = nkcad::detectTubeParts(*brep);
    ASSERT_EQ(parts.size(), 1u);
    const auto band = nkcad::unrollOuterFaces(parts.front().tube());
    ASSERT_TRUE(band);
    const double perimeter = 2 * (60 + 40) - (8 - 2 * pi) * 4.5;
    struct CutOut {
        // Extent along the axis, and the expected place from the first hole:
        // along the axis and around the tube, in the way of the faces 0 to 3.
        double axialSize, axial, around;
    };
    const double faceOneStart = 51.0 / 2 + pi / 2 * 4.5;
    const CutOut expected[] = {
        { 10, 0, 0 },
        { 8, 70, 15 },
        { 6, 30, faceOneStart + 31.0 / 2 - 5 },
        { 40, 130, faceOneStart + 31.0 / 2 },
    };
    std::vector<nkgeo::Point2d> centres;
    for (const CutOut& cutOut : expected) {
        bool found = false;
        for (const auto& hole : band->innerPolygons) {
            const auto box = hole.boundingBox();
            if (std::abs(box.upper.x() - box.lower.x() - cutOut.axialSize) < 1e-3) {
                centres.emplace_back((box.lower.x() + box.upper.x()) / 2, (box.lower.y() + box.upper.y()) / 2);
                found = true;
            }
        }
        ASSERT_TRUE(found) << cutOut.axialSize;
    }
    ASSERT_EQ(centres.size(), 4u);
    // Around the tube the way round is one for all of them; the seam may lie between.
    const auto around = [&](const nkgeo::Point2d& p) {
        double d = std::fmod(p.y() - centres[0].y(), perimeter);
        d = d < -perimeter / 2 ? d + perimeter : (d > perimeter / 2 ? d - perimeter : d);
        return d;
    };
    const double way = around(centres[1]) < 0 ? -1.0 : 1.0;
    for (std::size_t i = 1; i < centres.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::abs(centres[i].x() - centres[0].x()), expected[i].axial, 1e-3);
        EXPECT_NEAR(way * around(centres[i]), expected[i].around, 1e-3);
    }
}

} // namespace
