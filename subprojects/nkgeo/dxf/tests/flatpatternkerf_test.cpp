// Kerf offsets of real flat patterns: every contour of the drawn flats moved by
// 0.1 to 0.3 mm lies at the kerf from its contour everywhere, and encloses the
// area the kit's own offset of the same contour encloses.
#include "exactarea.h"
#include "fixtures.h"

#include <kelo/testing/fixtures.h>
#include <nkgeo/d2/buildinnerouterpolygons.h>
#include <nkgeo/d2/chainoffset.h>
#include <nkgeo/d2/dxf/getters.h>
#include <nkgeo/d2/dxf/parse.h>
#include <nkgeo/d2/dxf/tolayered.h>
#include <nkgeo/kit/planaroffset.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace nkgeo::d2::dxf;
using nkgeo::d2::Path;
using nkgeo::d2::Segment;

using nkgeo::testing::exactArea;

// Walks the offset with sample points at most 0.1 apart and returns the largest deviation of their
// distance to the chain from the kerf. A segment of length 0.25 gets ceil(2.5) + 1 = 4 points, a
// very short one still 2. The distance has no sign, hence abs(kerf) for inward offsets.
double worstDistanceError(const Path& offset, const Path& chain, double kerf)
{
    double worst = 0;
    for (const Segment& s : offset) {
        const std::size_t n = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(s.length / 0.1)) + 1);
        for (const auto& p : s.samplePoints(n)) {
            worst = std::max(worst, std::abs(nkgeo::d2::distance(p, chain, 1e-4) - std::abs(kerf)));
        }
    }
    return worst;
}

TEST(FlatPatternKerf, OffsetContoursOfTheDrawnFlats)
{
    const auto dir = fixtures::fixturesDir();
    if (dir.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent();
    }
    for (const char* file : { "flat_hat_bracket_t2.dxf", "flat_support_bracket_t1p2.dxf", "flat_front_panel_t2.dxf" }) {
        SCOPED_TRACE(file);
        const auto parsed = parse(fixtures::readFile(dir / "dxf" / file));
        ASSERT_TRUE(parsed);
        nkgeo::d2::Layered layered;
        ASSERT_TRUE(toLayered(*parsed, layered));
        std::vector<Segment> cut;
        for (std::size_t i = 0; i < parsed->entities.size(); ++i) {
            // Lines of type CENTERX2 mark bends and would break the contours, so they stay out of
            // the cut. Using index i on both sides needs one path per entity, in entity order.
            if (getString(6, parsed->entities[i], "") != "CENTERX2") {
                const auto& path = layered.layeredPaths[i].second;
                cut.insert(cut.end(), path.begin(), path.end());
            }
        }
        const auto built = nkgeo::d2::buildInnerOuterPolygons(cut, 1e-3, nullptr);
        ASSERT_TRUE(built);
        // Every contour counter-clockwise, as the kit offsets outward for positive distances.
        const auto region = nkgeo::d2::normalized(*built);
        std::vector<Path> contours { region.outerPolygon.segments };
        for (const auto& hole : region.innerPolygons) {
            // Turned round, a hole grows with a positive kerf just as the outer contour does.
            contours.push_back(nkgeo::d2::reversed(hole.segments));
        }
        for (std::size_t c = 0; c < contours.size(); ++c) {
            // Both signs, so that contours are tested growing and shrinking.
            for (const double kerf : { 0.1, 0.2, 0.3, -0.1, -0.3 }) {
                SCOPED_TRACE(testing::Message() << "contour " << c << " kerf " << kerf);
                const Path offset = nkgeo::d2::offsetPath(contours[c], kerf);
                ASSERT_FALSE(offset.empty());
                EXPECT_LT(worstDistanceError(offset, contours[c], kerf), 1e-6);
                const auto kit = nkgeo::kit::offsetContourArea(contours[c], kerf);
                ASSERT_TRUE(kit.has_value());
                // The tolerance is relative: an area of 2500 may differ by 0.25.
                EXPECT_NEAR(exactArea(offset), *kit, 1e-4 * *kit);
            }
        }
    }
}

} // namespace
