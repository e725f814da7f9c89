// The feature passes on plates made by the geometry kit: countersunk holes,
// pockets, counterbores and plain holes, on a sheet laid out by hand as the
// detection lays out a flat plate.
#include "support/sheetbodies.h"

#include <kelo/testing/fixtures.h>
#include <nkcad/features/countersinkshape.h>
#include <nkcad/features/featureclassification.h>
#include <nkcad/features/featurerims.h>
#include <nkcad/features/surfacefeatures.h>
#include <nkcad/sheet/part.h>
#include <nkcad/sheet/sheetdetection.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/kit/primitives.h>
#include <nkgeo/kit/solidboolean.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using nkcad::Feature;
using nkcad::Sheet;
using nkgeo::Point3d;
using nkgeo::d3::Brep;
using nkgeo::d3::FaceUseDescriptor;
using nkgeo::d3::graph::FaceGraph;
namespace kit = nkgeo::kit;

constexpr double thickness = 2.0;

void cut(kit::Body& body, kit::Body tool)
{
    ASSERT_TRUE(kit::solidBooleanOperation(body, std::move(tool), kit::BooleanType::subtract));
}

// A 90 degree countersink: a cone from radius r at z = 1 widening to r + 1 at
// the top, and a through hole of radius r below it.
void countersink(kit::Body& body, double x, double y, double r)
{
    cut(body, kit::makeCone(Point3d(x, y, 1.0), r, r + 2.0, 2.0));
    cut(body, kit::makeCylinder(Point3d(x, y, -1.0), r, 2.5));
}

kit::Body plateWith(const std::string& kind)
{
    kit::Body body = sheetbodies::plate(40, 30, thickness);
    if (kind == "countersink") {
        countersink(body, 20, 15, 2.0);
    } else if (kind == "two countersinks") {
        countersink(body, 10, 15, 2.0);
        countersink(body, 30, 15, 2.5);
    } else if (kind == "pocket") {
        cut(body, kit::makeBox(Point3d(10, 10, 1.2), 8, 6, 3));
    } else if (kind == "bead") {
        // A square cup pressed up out of the plate: raised by 2 above the top,
        // hollow by 2 from below, walls as thick as the sheet.
        cut(body, kit::makeBox(Point3d(15, 10, -1), 10, 10, 4));
        kit::Body cup = kit::makeBox(Point3d(15, 10, 0), 10, 10, 4);
        cut(cup, kit::makeBox(Point3d(17, 12, -1), 6, 6, 3));
        EXPECT_TRUE(kit::solidBooleanOperation(body, std::move(cup), kit::BooleanType::unite));
    } else if (kind == "round pocket") {
        cut(body, kit::makeCylinder(Point3d(20, 15, 1.2), 3.0, 2.0));
    } else if (kind == "stepped pocket") {
        cut(body, kit::makeBox(Point3d(10, 10, 1.2), 8, 6, 3));
        cut(body, kit::makeBox(Point3d(14, 12, 0.6), 8, 2, 3));
    } else if (kind == "counterbore") {
        cut(body, kit::makeCylinder(Point3d(20, 15, 1.2), 3.0, 2.0));
        cut(body, kit::makeCylinder(Point3d(20, 15, -1.0), 1.5, 3.0));
    } else if (kind == "hole") {
        cut(body, kit::makeCylinder(Point3d(20, 15, -1.0), 2.0, 4.0));
    }
    return body;
}

// The outward face use of the planar face whose normal is the given one and
// which lies at the given height.
FaceUseDescriptor outwardFace(const Brep& brep, double z, double nz)
{
    for (const auto raw : brep.shellFaceUses(brep.regionShells(0).front())) {
        const FaceUseDescriptor fu(raw);
        const auto face = Brep::faceOf(fu);
        if (!nkgeo::d3::isPlanar(brep, face)) {
            continue;
        }
        const auto n = nkgeo::d3::faceNormal(brep, fu, 0.5, 0.5);
        const auto p = nkgeo::d3::facePoint(brep, face, 0.5, 0.5);
        if (std::abs(n.z() - nz) < 1e-9 && std::abs(p.z() - z) < 1e-9) {
            return fu;
        }
    }
    throw std::runtime_error("no such face");
}

// A flat plate as the detection gives it: one region per side, the two
// surfaces partners of each other.
Sheet plateSheet(const std::shared_ptr<const Brep>& brep, FaceUseDescriptor top, FaceUseDescriptor bottom, double t)
{
    Sheet sheet(brep);
    sheet.thickness = t;
    auto upper = std::make_shared<nkcad::SheetSurfaceProperty>();
    upper->faceUses = { top };
    auto lower = std::make_shared<nkcad::SheetSurfaceProperty>();
    lower->faceUses = { bottom };
    upper->opposite = lower;
    lower->opposite = upper;
    sheet.surfaceRelations = std::make_shared<nkcad::SurfaceRelations>();
    (*sheet.surfaceRelations)[top] = upper;
    (*sheet.surfaceRelations)[bottom] = lower;
    sheet.surfaceGraph = FaceGraph(brep);
    sheet.surfaceGraph.addVertex({ top });
    sheet.lowerSurfaceGraph = FaceGraph(brep);
    sheet.lowerSurfaceGraph.addVertex({ bottom });
    return sheet;
}

Sheet flatSheet(const std::shared_ptr<const Brep>& brep)
{
    return plateSheet(brep, outwardFace(*brep, thickness, 1.0), outwardFace(*brep, 0.0, -1.0), thickness);
}

// The largest planar face on top, the largest one facing the other way below.
Sheet largestFacesSheet(const std::shared_ptr<const Brep>& brep)
{
    std::vector<std::pair<double, FaceUseDescriptor>> planar;
    for (const auto raw : brep->shellFaceUses(brep->regionShells(0).front())) {
        const FaceUseDescriptor fu(raw);
        if (nkgeo::d3::isPlanar(*brep, Brep::faceOf(fu))) {
            planar.emplace_back(nkgeo::d3::faceArea(*brep, Brep::faceOf(fu)), fu);
        }
    }
    std::sort(planar.begin(), planar.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const FaceUseDescriptor top = planar.at(0).second;
    const auto n = nkgeo::d3::faceNormal(*brep, top, 0.5, 0.5);
    for (const auto& [area, fu] : planar) {
        if (dot(nkgeo::d3::faceNormal(*brep, fu, 0.5, 0.5), n) < -0.99999) {
            const auto p = nkgeo::d3::facePoint(*brep, Brep::faceOf(top), 0.5, 0.5);
            const auto q = nkgeo::d3::facePoint(*brep, Brep::faceOf(fu), 0.5, 0.5);
            return plateSheet(brep, top, fu, std::abs(dot(p - q, n)));
        }
    }
    throw std::runtime_error("no opposite face");
}

std::string kinds(const std::vector<Feature>& features)
{
    static const char* names[] = { "sheet", "protrusion", "beading", "pocket", "countersinking", "tube" };
    std::string out;
    for (const auto& f : features) {
        out += out.empty() ? "" : " ";
        out += names[f.index()];
    }
    return out;
}

TEST(FeaturePasses, KindsOfFeaturesOnAPlate)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        { "plain", "sheet" },
        // Plain holes are side faces of the sheet, never features.
        { "hole", "sheet" },
        // Seen from both sides; the view from below fails the shape test and goes.
        { "countersink", "sheet countersinking" },
        { "two countersinks", "sheet countersinking countersinking" },
        // Seen from both sides with faces a thickness apart.
        { "bead", "sheet beading" },
        { "pocket", "sheet pocket" },
        { "round pocket", "sheet pocket" },
        // Two bottoms.
        { "stepped pocket", "sheet protrusion" },
        // A step in a hole is neither a pocket nor a countersink.
        { "counterbore", "sheet protrusion protrusion" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto brep = sheetbodies::brepOf(plateWith(c.body));
        const auto features = nkcad::detectSheetFeatures(flatSheet(brep));
        EXPECT_EQ(kinds(features), c.expected);
        for (const auto& f : features) {
            if (const auto* cs = std::get_if<nkcad::Countersinking>(&f)) {
                EXPECT_NE(cs->upperSurfaceGraphFlag, 0);
            }
        }
        // The detection's own sheet gives the same features.
        auto detected = nkcad::detectSheet(*brep, true);
        ASSERT_TRUE(detected.has_value());
        EXPECT_NEAR(detected->thickness, thickness, 1e-9);
        EXPECT_EQ(kinds(nkcad::detectSheetFeatures(std::move(*detected))), c.expected);
    }
}

TEST(FeaturePasses, FixturePlates)
{
    struct Case {
        const char* file;
        std::string expected;
    };
    // The back plate's four countersunk M3 holes: 90 degree cones down to a
    // radius of 1.6 at 1.65 below the surface. The switch plate's cut-outs run
    // straight through and are side faces.
    const Case cases[] = {
        { "step/plate_kb_back_t2p5_tilted.step", "sheet countersinking countersinking countersinking countersinking" },
        { "step/plate_kb_switch_t1p5.step", "sheet" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto brep = sheetbodies::fixtureBrep(c.file);
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        const auto features = nkcad::detectSheetFeatures(largestFacesSheet(brep));
        EXPECT_EQ(kinds(features), c.expected);
        const auto& sheet = std::get<Sheet>(features.front());
        for (const auto& f : features) {
            if (const auto* cs = std::get_if<nkcad::Countersinking>(&f)) {
                const auto m = nkcad::countersinkingMeasures(*cs, sheet);
                ASSERT_TRUE(m.has_value());
                EXPECT_NEAR(m->radius, 1.6, 1e-6);
                EXPECT_NEAR(m->distance, 1.65, 1e-6);
                EXPECT_EQ(nkcad::featureBoundaryLoopUses(*cs, sheet).size(), 1u);
            }
        }
    }
}

TEST(FeaturePasses, DetectedFixtureModels)
{
    struct Case {
        const char* file;
        int countersinkings;
    };
    // Bent parts and plates with countersunk holes, and two without features
    // (the bracket's holes and the switch plate's cut-outs run straight through).
    const Case cases[] = {
        { "step/sm_base_tray_t2.step", 16 },
        { "step/sm_front_panel_t2.step", 4 },
        { "step/plate_kb_back_t2p5_tilted.step", 4 },
        { "step/sm_hat_bracket_t2.step", 0 },
        { "step/plate_kb_switch_t1p5.step", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto brep = sheetbodies::fixtureBrep(c.file);
        if (!brep) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        auto sheet = nkcad::detectSheet(*brep, true);
        ASSERT_TRUE(sheet.has_value());
        const auto features = nkcad::detectSheetFeatures(std::move(*sheet));
        ASSERT_FALSE(features.empty());
        ASSERT_TRUE(std::holds_alternative<Sheet>(features.front()));
        const auto& detected = std::get<Sheet>(features.front());
        int countersinkings = 0;
        for (std::size_t k = 1; k < features.size(); ++k) {
            const auto* cs = std::get_if<nkcad::Countersinking>(&features[k]);
            ASSERT_NE(cs, nullptr) << "element " << k << " is of kind " << features[k].index();
            ++countersinkings;
            const auto m = nkcad::countersinkingMeasures(*cs, detected);
            ASSERT_TRUE(m.has_value());
            EXPECT_GT(m->radius, 0.0);
            EXPECT_GT(m->distance, 0.0);
            EXPECT_LT(m->distance, detected.thickness);
        }
        EXPECT_EQ(countersinkings, c.countersinkings);
    }
}

TEST(FeaturePasses, PocketDepthAndRim)
{
    const auto brep = sheetbodies::brepOf(plateWith("pocket"));
    const auto features = nkcad::detectSheetFeatures(flatSheet(brep));
    ASSERT_EQ(kinds(features), "sheet pocket");
    const auto& pocket = std::get<nkcad::Pocket>(features[1]);
    EXPECT_NEAR(pocket.depth, 0.8, 1e-9);
    ASSERT_EQ(pocket.rim.size(), 1u);
    const auto& sheet = std::get<Sheet>(features[0]);
    const FaceUseDescriptor top = sheet.surfaceGraph[pocket.protrusion.vertex].upwardFaces.front();
    const auto inner = brep->loopUses(top);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(pocket.rim.front(), inner.front());
    EXPECT_EQ(nkcad::featureBoundaryLoopUses(pocket, sheet), pocket.rim);
}

TEST(FeaturePasses, CountersinkingMeasures)
{
    const auto brep = sheetbodies::brepOf(plateWith("countersink"));
    const auto features = nkcad::detectSheetFeatures(flatSheet(brep));
    ASSERT_EQ(kinds(features), "sheet countersinking");
    const auto& sheet = std::get<Sheet>(features[0]);
    const auto& cs = std::get<nkcad::Countersinking>(features[1]);
    const auto measures = nkcad::countersinkingMeasures(cs, sheet);
    ASSERT_TRUE(measures.has_value());
    EXPECT_NEAR(measures->radius, 2.0, 1e-7);
    EXPECT_NEAR(measures->distance, 1.0, 1e-7);
    // The rim is the wide circle in the top face.
    const auto first = nkcad::firstFeatureBoundaryLoopUse(cs, sheet);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(measures->loopUse, *first);
    const auto rimEdges = brep->edgeUses(*first);
    ASSERT_EQ(rimEdges.size(), 1u);
    EXPECT_NEAR(nkgeo::d3::circleRadius(*brep, brep->edgeOf(rimEdges.front())), 3.0, 1e-7);
}

TEST(FeaturePasses, AbsentRimsAndAnchorsAnswerEmpty)
{
    const auto brep = sheetbodies::brepOf(plateWith("countersink"));
    const Sheet sheet = flatSheet(brep);
    // An anchor that is not a vertex of its graph, and a feature without faces.
    nkcad::Countersinking stray { 7, FaceGraph(brep), 1 };
    EXPECT_FALSE(nkcad::firstFeatureBoundaryLoopUse(stray, sheet).has_value());
    EXPECT_FALSE(nkcad::countersinkingMeasures(stray, sheet).has_value());
    stray.vertex = ~std::uint64_t { 0 };
    EXPECT_TRUE(nkcad::featureBoundaryLoopUses(stray, sheet).empty());
    EXPECT_FALSE(nkcad::isCountersinking(
        nkcad::Protrusion { 0, FaceGraph(brep), 1 }, *brep, nkcad::sheetSurfaceFaceUses(sheet)));
}

TEST(FeaturePasses, PassesLeaveListsWithoutSheetAlone)
{
    std::vector<Feature> empty;
    nkcad::classifyPockets(empty);
    nkcad::classifyCountersinkings(empty);
    EXPECT_TRUE(empty.empty());

    const auto brep = sheetbodies::brepOf(plateWith("countersink"));
    Sheet sheet = flatSheet(brep);
    auto found = nkcad::findSurfaceFeatures(sheet);
    ASSERT_EQ(kinds(found), "sheet protrusion protrusion");
    std::vector<Feature> headless(std::make_move_iterator(found.begin() + 1), std::make_move_iterator(found.end()));
    nkcad::classifyPockets(headless);
    nkcad::classifyCountersinkings(headless);
    EXPECT_EQ(kinds(headless), "protrusion protrusion");
}

// The upper and lower views of every feature, as the search lists them.
struct Views {
    std::vector<Feature> list;
    std::vector<nkcad::Protrusion> upper;
    std::vector<nkcad::Protrusion> lower;
};

Views viewsOf(const std::string& body)
{
    const auto brep = sheetbodies::brepOf(plateWith(body));
    Sheet sheet = flatSheet(brep);
    Views v { nkcad::findSurfaceFeatures(sheet), {}, {} };
    for (const auto& f : v.list) {
        if (const auto* p = std::get_if<nkcad::Protrusion>(&f)) {
            (p->upperSurfaceGraphFlag != 0 ? v.upper : v.lower).push_back(*p);
        }
    }
    return v;
}

std::vector<nkgeo::d3::FaceUseDescriptor> facesOf(const Feature& f)
{
    return std::visit(
        [](const auto& e) -> std::vector<nkgeo::d3::FaceUseDescriptor> {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, nkcad::Protrusion> || std::is_same_v<T, nkcad::Countersinking>) {
                return nkcad::sortedGraphFaceUses(e.protrusionGraph_);
            } else {
                return {};
            }
        },
        f);
}

TEST(FeaturePasses, APartnerlessCountersinkEndsThePass)
{
    auto views = viewsOf("two countersinks");
    ASSERT_EQ(views.upper.size(), 2u);
    ASSERT_EQ(views.lower.size(), 2u);
    const Sheet& sheet = std::get<Sheet>(views.list.front());
    // The first countersink loses its view from below: it has no partner. The
    // second one keeps both views. Whichever candidate comes first decides:
    // the partnerless one ends the pass and leaves the other one a
    // protrusion; the paired one becomes a countersinking, its partner view
    // goes, and then the partnerless one ends the pass.
    std::vector<nkcad::Protrusion> rest { views.upper[0], views.upper[1], views.lower[1] };
    std::vector<int> order { 0, 1, 2 };
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        std::vector<Feature> list;
        list.emplace_back(sheet);
        for (const int k : order) {
            list.emplace_back(rest[k]);
        }
        const bool partnerlessFirst
            = std::find(order.begin(), order.end(), 0) < std::find(order.begin(), order.end(), 1);
        nkcad::classifyCountersinkings(list);
        if (partnerlessFirst) {
            ASSERT_EQ(kinds(list), "sheet protrusion protrusion protrusion");
            for (std::size_t k = 1; k < list.size(); ++k) {
                EXPECT_EQ(facesOf(list[k]), nkcad::sortedGraphFaceUses(rest[order[k - 1]].protrusionGraph_));
            }
            continue;
        }
        ASSERT_EQ(list.size(), 3u);
        int countersinkings = 0;
        for (std::size_t k = 1; k < list.size(); ++k) {
            if (std::holds_alternative<nkcad::Countersinking>(list[k])) {
                ++countersinkings;
                EXPECT_EQ(facesOf(list[k]), nkcad::sortedGraphFaceUses(views.upper[1].protrusionGraph_));
            } else {
                ASSERT_TRUE(std::holds_alternative<nkcad::Protrusion>(list[k]));
                EXPECT_EQ(facesOf(list[k]), nkcad::sortedGraphFaceUses(views.upper[0].protrusionGraph_));
            }
        }
        EXPECT_EQ(countersinkings, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FeaturePasses, CountersinkShapeTestSeesOnlyTheUpperView)
{
    const auto views = viewsOf("countersink");
    ASSERT_EQ(views.upper.size(), 1u);
    ASSERT_EQ(views.lower.size(), 1u);
    const Sheet& sheet = std::get<Sheet>(views.list.front());
    const auto s = nkcad::sheetSurfaceFaceUses(sheet);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(nkcad::isCountersinking(views.upper[0], *sheet.brep, s));
    EXPECT_FALSE(nkcad::isCountersinking(views.lower[0], *sheet.brep, s));
    // Both views hold the same own faces: the cone and the hole.
    EXPECT_TRUE(nkcad::haveSameFeatureFaces(views.upper[0], views.lower[0], s));
    EXPECT_EQ(nkcad::featureOwnFaceUses(views.upper[0].protrusionGraph_, s).size(), 2u);
    // The hole's wall carries a straight edge along the normal: its circles
    // must have the smallest radius, 2, within 1e-6.
    const auto own = nkcad::featureOwnFaceUses(views.upper[0].protrusionGraph_, s);
    const auto wall = std::find_if(own.begin(), own.end(),
        [&](FaceUseDescriptor x) { return std::abs(nkgeo::d3::faceNormal(*sheet.brep, x, 0.5, 0.5).z()) < 1e-9; });
    ASSERT_NE(wall, own.end());
    const nkgeo::Vector3d up(0, 0, 1);
    EXPECT_TRUE(nkcad::isMinimumRadiusWall(*sheet.brep, *wall, up, 2.0));
    EXPECT_TRUE(nkcad::isMinimumRadiusWall(*sheet.brep, *wall, up, 2.0 - 5e-7));
    EXPECT_FALSE(nkcad::isMinimumRadiusWall(*sheet.brep, *wall, up, 2.0 - 1e-5));
    // Without the sheet's faces there is no anchor side.
    EXPECT_FALSE(nkcad::isCountersinking(views.upper[0], *sheet.brep, { FaceUseDescriptor(~0u) }));
}

TEST(FeaturePasses, AxisTestOfSingleEdges)
{
    const auto brep = sheetbodies::brepOf(plateWith("countersink"));
    // Circles about the hole's axis at (20, 15) pass; shifted axes fail
    // beyond a squared distance of 1e-8.
    std::vector<nkgeo::d3::EdgeDescriptor> circles;
    for (nkgeo::d3::EdgeDescriptor e = 0; e < brep->edgeCount(); ++e) {
        if (nkgeo::d3::isCircular(*brep, e)) {
            circles.push_back(e);
        }
    }
    ASSERT_FALSE(circles.empty());
    const auto axisAt = [](double dx) {
        return nkcad::CountersinkAxis { Point3d(20 + dx, 15, 0), Point3d(20 + dx, 15, 1) };
    };
    for (const auto e : circles) {
        EXPECT_TRUE(nkcad::isEdgeAroundAxis(e, *brep, axisAt(0)));
        EXPECT_TRUE(nkcad::isEdgeAroundAxis(e, *brep, axisAt(5e-5)));
        EXPECT_FALSE(nkcad::isEdgeAroundAxis(e, *brep, axisAt(2e-4)));
    }
}

TEST(FeaturePasses, SearchKeepsTheGraphsOfAPlainPlate)
{
    const auto brep = sheetbodies::brepOf(plateWith("hole"));
    Sheet sheet = flatSheet(brep);
    const FaceGraph upperBefore = sheet.surfaceGraph;
    const auto features = nkcad::findSurfaceFeatures(sheet);
    ASSERT_EQ(kinds(features), "sheet");
    const auto& result = std::get<Sheet>(features[0]);
    EXPECT_TRUE(result.surfaceGraph == upperBefore);
    EXPECT_EQ(result.surfaceGraph.faceUseToVertex(), upperBefore.faceUseToVertex());
}

TEST(FeaturePasses, MissingRelationOfTheAnchorIsAnError)
{
    const auto brep = sheetbodies::brepOf(plateWith("pocket"));
    Sheet sheet = flatSheet(brep);
    sheet.surfaceRelations->clear();
    try {
        nkcad::detectSheetFeatures(sheet);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Unable to find key in unordered_map.");
    }
}

TEST(FeaturePasses, ExpiredPartnerLeavesTheProtrusionUnpaired)
{
    const auto brep = sheetbodies::brepOf(plateWith("countersink"));
    Sheet sheet = flatSheet(brep);
    // The top's surface loses its partner: nothing across the material is
    // known, so the search from above also walks through to the bottom.
    const FaceUseDescriptor top = sheet.surfaceGraph[0].upwardFaces.front();
    auto alone = std::make_shared<nkcad::SheetSurfaceProperty>();
    alone->faceUses = { top };
    (*sheet.surfaceRelations)[top] = alone;
    const auto features = nkcad::findSurfaceFeatures(sheet);
    ASSERT_FALSE(features.empty());
    for (std::size_t k = 1; k < features.size(); ++k) {
        EXPECT_FALSE(std::holds_alternative<nkcad::Beading>(features[k]));
    }
}

} // namespace
