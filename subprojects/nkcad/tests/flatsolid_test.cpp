// The flat solid of a bend graph with the part's pockets and countersinkings.
#include "support/sheetbodies.h"

#include <nkcad/bendgraph/flatsolid.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/partdetection.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace kit = nkgeo::kit;
using nkgeo::Point3d;

// Cuts one pocket or one countersink into a plate, detects the part, unfolds it and compares the
// volume of the flat solid with that of the modelled body. Each body goes through cut for its
// tools and detected for the part and reference volume, then unfold builds the graph from which
// flatSolid is made with different lists of element indices. The remaining test pins which element
// kinds count as pocket or countersinking.
void cut(kit::Body& body, kit::Body tool)
{
    ASSERT_TRUE(kit::solidBooleanOperation(body, std::move(tool), kit::BooleanType::subtract));
}

struct Solid {
    std::shared_ptr<const nkcad::Part> part;
    double volume = 0;
};

Solid detected(kit::Body body)
{
    // The body is consumed here, so detection and the volume below both work on this one brep.
    const auto brep = sheetbodies::brepOf(std::move(body));
    auto parts = nkcad::detectSheetParts(*brep, true);
    // The null part returned here stops the caller at its ASSERT_TRUE before anything is
    // dereferenced.
    if (parts.empty()) {
        return {};
    }
    return { std::make_shared<const nkcad::Part>(std::move(parts.front())), nkgeo::d3::volume(*brep) };
}

TEST(FlatSolid, PocketsAndCountersinksAreCutFromTheirSide)
{
    struct Case {
        const char* name;
        kit::Body body;
        double removed;
    };
    std::vector<Case> cases;
    {
        kit::Body plate = sheetbodies::plate(40, 30, 2.0);
        // The box spans z = 1.2 to 4.2 and the plate ends at z = 2, so the pocket is 0.8 deep and
        // removes 8 * 6 * 0.8 = 38.4.
        cut(plate, kit::makeBox(Point3d(10, 10, 1.2), 8, 6, 3));
        cases.push_back({ "pocket", std::move(plate), 48 * 0.8 });
    }
    {
        // 90 degrees: radius 2 at z = 1 widening to 3 at the top, hole below.
        kit::Body plate = sheetbodies::plate(40, 30, 2.0);
        cut(plate, kit::makeCone(Point3d(20, 15, 1.0), 2.0, 4.0, 2.0));
        // Ends at z = 1.5, inside the cone, whose radius there is 2.5, so the hole and the
        // countersink join without a remaining skin.
        cut(plate, kit::makeCylinder(Point3d(20, 15, -1.0), 2.0, 2.5));
        // Zero switches off the exact volume check at the end of the loop.
        cases.push_back({ "countersink", std::move(plate), 0 });
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Solid solid = detected(std::move(c.body));
        ASSERT_TRUE(solid.part);
        std::vector<std::int32_t> features;
        std::vector<std::int32_t> others;
        for (std::int32_t i = 0; i < solid.part->elementCount(); ++i) {
            (nkcad::isPocketOrCountersinking(solid.part->element(i)) ? features : others).push_back(i);
        }
        ASSERT_EQ(features.size(), 1u);
        const auto graph = nkcad::bendgraph::unfold(solid.part, true);
        const auto plain = nkcad::bendgraph::flatSolid(graph, 0, {});
        ASSERT_TRUE(plain);
        // The flat pattern holds the through hole of the countersink.
        const double plainVolume = nkgeo::d3::volume(*plain);
        // Indices of elements that are neither pocket nor countersinking must leave the solid
        // unchanged.
        const auto skipped = nkcad::bendgraph::flatSolid(graph, 0, others);
        EXPECT_NEAR(nkgeo::d3::volume(*skipped), plainVolume, 1e-6);
        // Cut from one side or the other, the volume matches the model.
        double best = 1e9;
        // The test does not assume which side the feature opens to, so it tries both and keeps the
        // closer volume.
        for (const std::int32_t side : { 0, 1 }) {
            const auto withFeatures = nkcad::bendgraph::flatSolid(graph, side, features);
            ASSERT_TRUE(withFeatures);
            best = std::min(best, std::abs(nkgeo::d3::volume(*withFeatures) - solid.volume));
        }
        // For the pocket this allows 0.05 * 38.4 + 0.5 = 2.42, far less than the 38.4 that an
        // uncut solid would be off by.
        EXPECT_LT(best, 0.05 * (plainVolume - solid.volume) + 0.5);
        if (c.removed > 0) {
            EXPECT_NEAR(plainVolume - solid.volume, c.removed, 0.5);
        }
    }
}

TEST(FlatSolid, ElementKinds)
{
    EXPECT_TRUE(nkcad::isPocketOrCountersinking(nkcad::PartElement(nkcad::Pocket {})));
    EXPECT_TRUE(nkcad::isPocketOrCountersinking(nkcad::PartElement(nkcad::Countersinking {})));
    EXPECT_FALSE(nkcad::isPocketOrCountersinking(nkcad::PartElement(nkcad::Protrusion {})));
    EXPECT_FALSE(nkcad::isPocketOrCountersinking(nkcad::PartElement(nkcad::CircularTube {})));
}

} // namespace
