// Tubes of every section unrolled from the fixture models: the band of the
// outer and of the inner surface is as long as the tube and as wide as the
// surface's developed width, with the cut-outs inside it.
#include "support/sheetbodies.h"

#include <nkcad/sheet/partdetection.h>
#include <nkcad/tube/rectangulartube.h>
#include <nkcad/tube/tubeunrolling.h>
#include <nkgeo/d2/area.h>
#include <nkgeo/d2/createarea.h>

#include <gtest/gtest.h>

#include <numbers>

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
            GTEST_SKIP() << "shared fixtures absent";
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

} // namespace
