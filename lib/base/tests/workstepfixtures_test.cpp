// Work steps made from the shared fixture models: every sheet model's cut
// part against the flat pattern of its unfolding, the flat plates' outlines
// and holes, and the tubes' cutting layers against their dimensions.
#include "camfixtures.h"

#include <kelo/base/cam/tubecuttingupdate.h>
#include <kelo/base/cam/workstepdispatch.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/testing/fixtures.h>
#include <kelo/testing/sweep.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/flatlayout.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkcad/sheet/bendtests.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d2/areapolygons.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numbers>

namespace {

using namespace kelo::cam;

std::vector<std::string> stepFiles()
{
    return kelo::testing::stepFixtureFiles();
}

std::size_t holeCount(const TwoDimRepresentation& rep)
{
    std::size_t holes = 0;
    for (const auto& c : rep.innerOuterPolygons) {
        holes += c.innerPolygons.size();
    }
    return holes;
}

double netArea(const TwoDimRepresentation& rep)
{
    double area = 0;
    for (const auto& c : rep.innerOuterPolygons) {
        area += c.area();
    }
    return area;
}

// The step a bending step hands on to cutting: the part and its unfolding.
WorkStep unfoldedStep(const std::shared_ptr<const nkcad::Part>& part)
{
    WorkStep step;
    step.type = WorkStepType::sheetBending;
    step.part = part;
    step.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(nkcad::bendgraph::unfold(part, true), false);
    return step;
}

// What a refused cut reports.
std::string describe(const WorkStepResult& r)
{
    std::string text = "status " + std::to_string(r.status);
    if (const auto& map = r.replyStateIndicators.member<WorkStepType::sheetCutting>()) {
        using I = laser::ReplyStateIndicator;
        for (const auto& [indicator, name] : { std::pair { I::undefinedError, "undefinedError" },
                 std::pair { I::undetectedFeatures, "undetectedFeatures" },
                 std::pair { I::multipleOuterContours, "multipleOuterContours" } }) {
            if (map->has(indicator)) {
                text += std::string(" ") + name;
            }
        }
    }
    return text;
}

TEST(WorkStepFixtures, CutPartsMatchTheFlatPatternOfTheirUnfolding)
{
    const auto files = stepFiles();
    if (files.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step");
    }
    // Holes of the flat patterns the modelling system drew, and of the plates.
    const std::map<std::string, std::size_t> knownHoles {
        { "step/sm_hat_bracket_t2.step", 7 },
        { "step/sm_support_bracket_t1p2.step", 12 },
        { "step/sm_center_bracket_t2.step", 124 },
        { "step/sm_side_panel_t0p8.step", 16 },
        { "generated/plate_200x100.step", 10 },
        { "generated/L90.step", 2 },
        { "step/plate_kb_back_t2p5_tilted.step", 4 },
    };
    // Flat parts that only a forced cut takes, and why.
    const std::map<std::string, const char*> refusedUnlessForced {
        { "step/plate_kb_back_t2p5_tilted.step", "a part with countersinks is cut only when forced" },
    };
    // One model of each road: a flat plate, a bent part, a plate cut only
    // when forced, the sheet whose unfolding cannot be laid flat.
    const char* const representatives[] = { "generated/plate_200x100.step", "step/sm_hat_bracket_t2.step",
        "step/plate_kb_back_t2p5_tilted.step", "step/ns_thermoformed_cover_t3.step" };
    std::size_t cut = 0;
    for (const auto& file : files) {
        if (!kelo::testing::runsInThisBuild(file, representatives)) {
            continue;
        }
        for (const auto& assembly : kelo::testing::fixtureAssemblies(file)) {
            const WorkStep imported = kelo::testing::importedStep(assembly);
            if (!imported.part || !imported.part->isSheet() || file.find("tube_") != std::string::npos) {
                continue;
            }
            SCOPED_TRACE(file);
            const bool flat = imported.part->sheet().surfaceGraph.numEdges() == 0;
            WorkStepResult r;
            const WorkStep source = flat ? imported : unfoldedStep(imported.part);
            if (file.find("ns_thermoformed_cover") != std::string::npos) {
                // Detected as a sheet, but its flanges close rings: the
                // unfolding cannot be laid flat, and the cut says so.
                const auto refused = createWorkStep(source, WorkStepType::sheetCutting, std::nullopt);
                EXPECT_EQ(refused.status, 0);
                const auto& map = refused.replyStateIndicators.member<WorkStepType::sheetCutting>();
                ASSERT_TRUE(map);
                EXPECT_TRUE(map->has(laser::ReplyStateIndicator::undefinedError));
                EXPECT_FALSE(refused.workStep.twoDimRep);
                continue;
            }
            if (flat) {
                // The road of a node nobody forced: no options.
                const auto byDefault = createWorkStep(imported, WorkStepType::sheetCutting, std::nullopt);
                CreateWorkStepOptions cutting;
                cutting.workStepType = WorkStepType::sheetCutting;
                r = createWorkStep(imported, WorkStepType::sheetCutting, cutting);
                if (const auto why = refusedUnlessForced.find(file); why != refusedUnlessForced.end()) {
                    EXPECT_EQ(byDefault.status, 0) << why->second;
                    EXPECT_FALSE(byDefault.workStep.twoDimRep);
                } else {
                    // Unforced, the same cut as forced.
                    EXPECT_NE(byDefault.status, 0) << "refused unless forced: " << describe(byDefault);
                    if (byDefault.status != 0 && r.status != 0) {
                        ASSERT_TRUE(byDefault.workStep.twoDimRep);
                        ASSERT_TRUE(r.workStep.twoDimRep);
                        EXPECT_EQ(byDefault.workStep.twoDimRep->innerOuterPolygons.size(),
                            r.workStep.twoDimRep->innerOuterPolygons.size());
                        EXPECT_EQ(holeCount(*byDefault.workStep.twoDimRep), holeCount(*r.workStep.twoDimRep));
                        EXPECT_NEAR(netArea(*byDefault.workStep.twoDimRep), netArea(*r.workStep.twoDimRep),
                            1e-6 * netArea(*r.workStep.twoDimRep));
                    }
                }
            } else {
                EXPECT_EQ(createWorkStep(imported, WorkStepType::sheetCutting, std::nullopt).status, 0)
                    << "a bent part is cut from its unfolding only";
                r = createWorkStep(source, WorkStepType::sheetCutting, std::nullopt);
            }
            if (r.status == 0) {
                // Every other sheet part of the fixtures is cut on its road.
                EXPECT_FALSE(r.workStep.twoDimRep);
                ADD_FAILURE() << "refused: " << describe(r);
                continue;
            }
            ++cut;
            ASSERT_TRUE(r.workStep.twoDimRep);
            const auto& rep = *r.workStep.twoDimRep;
            ASSERT_FALSE(rep.innerOuterPolygons.empty());
            EXPECT_EQ(r.status == 2,
                rep.innerOuterPolygons.size() > 1
                    || r.replyStateIndicators.member<WorkStepType::sheetCutting>()->has(
                        laser::ReplyStateIndicator::undetectedFeatures));

            // The same pieces, holes and area as the unfolding laid flat.
            const auto dbg
                = flat ? r.workStep.internalDetails.deductionBendGraph : source.internalDetails.deductionBendGraph;
            const auto pattern = nkcad::bendgraph::flatBendGraph(*dbg->deductedBendGraph());
            ASSERT_TRUE(pattern);
            // Pieces of the pattern below 2.5 % of the largest are slivers,
            // not parts to cut (models whose bend zones do not all develop).
            const auto pieces = nkgeo::d2::innerOuterPolygons((*pattern)[0].area, 0.1, 0.01, 0.01);
            double largest = 0;
            for (const auto& p : pieces) {
                largest = std::max(largest, p.area());
            }
            double patternArea = 0;
            for (const auto& p : pieces) {
                patternArea += p.area() >= 0.025 * largest ? p.area() : 0;
            }
            EXPECT_NEAR(netArea(rep), patternArea, 1e-3 * patternArea);
            if (const auto known = knownHoles.find(file); known != knownHoles.end()) {
                EXPECT_EQ(rep.innerOuterPolygons.size(), 1u);
                EXPECT_EQ(holeCount(rep), known->second);
            }
            // Laid along x: the longer side of the box.
            const auto box = rep.innerOuterPolygons.front().outerPolygon.boundingBox();
            EXPECT_GE(box.upper[0] - box.lower[0], box.upper[1] - box.lower[1] - 1e-6);
            // The raw sheet proposed has the part's thickness.
            const auto sheet = updateAfterProcessing(r.workStep);
            ASSERT_EQ(sheet.sources.size(), 1u);
            EXPECT_NEAR(
                std::get<WorkStepDataContent<WorkStepType::sheet>>(sheet.sources[0].workStep.content).sheetThickness,
                imported.part->sheet().thickness, 1e-9);
        }
    }
    EXPECT_GE(cut, kelo::testing::sanitizedBuild ? 3u : 15u);
}

TEST(WorkStepFixtures, FlatPlatesKeepTheirSize)
{
    struct Case {
        const char* file;
        double length;
        double width;
        double thickness;
    };
    const Case cases[] = {
        { "generated/plate_200x100.step", 200, 100, 1.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto assemblies = kelo::testing::fixtureAssemblies(c.file);
        if (assemblies.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        const auto r
            = createWorkStep(kelo::testing::importedStep(assemblies.front()), WorkStepType::sheetCutting, std::nullopt);
        ASSERT_EQ(r.status, 1);
        const auto box = r.workStep.twoDimRep->innerOuterPolygons.front().outerPolygon.boundingBox();
        EXPECT_NEAR(box.upper[0] - box.lower[0], c.length, 1e-3);
        EXPECT_NEAR(box.upper[1] - box.lower[1], c.width, 1e-3);
        EXPECT_NEAR(*sheetThickness(r.workStep), c.thickness, 1e-6);
    }
}

TEST(WorkStepFixtures, TubesUnrollIntoTheirCuttingLayers)
{
    using std::numbers::pi;
    struct Case {
        const char* file;
        double length;
        // The unrolled outer surface: around the profile, corners as arcs.
        double band;
        // Closed cut-outs (holes and slots) on the red layer.
        std::size_t cutOuts;
        std::optional<TubeProfileShape> profile;
        // Side of every cut-out's box, when they are all alike.
        std::optional<double> cutOutSize;
    };
    const Case cases[] = {
        // The hole at angle 0 lies on the seam: split there into two pieces.
        { "generated/tube_round_40.step", 300, 2 * pi * 20, 5, CircularShape { 20 }, std::nullopt },
        { "generated/tube_rect_60x40.step", 250, 2 * (60 + 40) - (8 - 2 * pi) * 4.5, 4, RectangularShape { 60, 40 },
            std::nullopt },
        // 1.5 in square tube at 1:48, 2438 mm long: outer corner radius
        // 0.032 + 0.0556, 96 holes of 7/16 in in each of its four faces.
        { "step/tube_square_perforated_1to48.step", 50.8, 4 * 0.79375 - (8 - 2 * pi) * (0.032 + 0.0556), 4 * 96,
            RectangularShape { 0.79375, 0.79375 }, 11.1125 / 48 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto assemblies = kelo::testing::fixtureAssemblies(c.file);
        if (assemblies.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(c.file);
        }
        const WorkStep imported = kelo::testing::importedStep(assemblies.front());
        // Every section is a tube to the part model, and takes the tube's one road.
        ASSERT_TRUE(imported.part && imported.part->isTube());
        CreateWorkStepOptions tube;
        tube.workStepType = WorkStepType::tubeCutting;
        const auto r = createWorkStep(imported, WorkStepType::tubeCutting, tube);
        ASSERT_EQ(r.status, 1) << "every face is the tube's";
        EXPECT_EQ(createWorkStep(imported, WorkStepType::tubeCutting, std::nullopt).status, 1);
        const auto& content = std::get<WorkStepDataContent<WorkStepType::tubeCutting>>(r.workStep.content);
        EXPECT_NEAR(content.extrusionLength, c.length, 1e-3);
        ASSERT_TRUE(content.profile);
        if (const auto* circle = std::get_if<CircularShape>(&*content.profile)) {
            EXPECT_NEAR(circle->outerRadius, std::get<CircularShape>(*c.profile).outerRadius, 1e-3);
        } else {
            const auto& rectangle = std::get<RectangularShape>(*content.profile);
            EXPECT_NEAR(rectangle.dimY, std::get<RectangularShape>(*c.profile).dimY, 1e-3);
            EXPECT_NEAR(rectangle.dimZ, std::get<RectangularShape>(*c.profile).dimZ, 1e-3);
        }

        // The band: the two cut ends and the seam edges enclose the unrolled
        // surface, the tube's length along x and its outer perimeter along y.
        const auto boxOf = [](const nkgeo::d2::Path& path) {
            nkgeo::Box2d box;
            for (const auto& segment : path) {
                nkgeo::extend(box, segment.boundingBox());
            }
            return box;
        };
        nkgeo::Box2d band;
        for (const std::uint32_t layer : { 0u, 2u }) {
            for (const auto& path : content.layered.paths(layer)) {
                nkgeo::extend(band, boxOf(path));
            }
        }
        EXPECT_EQ(content.layered.paths(0).size(), 2u) << "the two ends";
        EXPECT_NEAR(band.upper[0] - band.lower[0], c.length, 1e-3);
        EXPECT_NEAR(band.upper[1] - band.lower[1], c.band, 1e-3);

        EXPECT_EQ(content.layered.paths(1).size(), c.cutOuts);
        for (const auto& path : content.layered.paths(1)) {
            const auto box = boxOf(path);
            // Within the band: a cut-out crossing the seam is split along it.
            EXPECT_GE(box.lower[0], band.lower[0]);
            EXPECT_LE(box.upper[0], band.upper[0]);
            EXPECT_GE(box.lower[1], band.lower[1] - 1e-6);
            EXPECT_LE(box.upper[1], band.upper[1] + 1e-6);
            EXPECT_LT(box.upper[1] - box.lower[1], c.band);
            if (c.cutOutSize) {
                EXPECT_NEAR(box.upper[0] - box.lower[0], *c.cutOutSize, 1e-4);
                EXPECT_NEAR(box.upper[1] - box.lower[1], *c.cutOutSize, 1e-4);
            }
        }
        const auto raw = updateAfterProcessing(r.workStep);
        ASSERT_EQ(raw.sources.size(), 1u);
        EXPECT_EQ(raw.sources[0].workStep.type, WorkStepType::tube);
    }
}

} // namespace

namespace {

TEST(WorkStepFixtures, BentSheetsThatCloseNoRingAreNoTubes)
{
    // hat4 has four bends of 90 degrees but its flanges form a chain.
    for (const char* file : { "generated/hat4.step", "generated/L90.step", "generated/plate_200x100.step" }) {
        SCOPED_TRACE(file);
        const auto assemblies = kelo::testing::fixtureAssemblies(file);
        if (assemblies.empty()) {
            GTEST_FAIL() << kelo::testing::fixtureAbsent(file);
        }
        const WorkStep imported = kelo::testing::importedStep(assemblies.front());
        ASSERT_TRUE(imported.part && imported.part->isSheet());
        EXPECT_FALSE(isTubeCandidate(*imported.part));
        CreateWorkStepOptions tube;
        tube.workStepType = WorkStepType::tubeCutting;
        const auto r = createWorkStep(imported, WorkStepType::tubeCutting, tube);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.replyStateIndicators.empty());
        WorkStep asTube = imported;
        asTube.type = WorkStepType::tubeCutting;
        EXPECT_TRUE(updateAfterProcessing(asTube).sources.empty());
    }
}

} // namespace

namespace {

nkgeo::Vector3d unit(const nkgeo::Vector3d& v)
{
    return v / nkgeo::norm(v);
}

// Columns: the direction and two more axes completing a right-handed frame.
nkgeo::Matrix<double, 3, 3> frameAlong(const nkgeo::Vector3d& direction)
{
    const auto d = unit(direction);
    const nkgeo::Vector3d helper = std::abs(d[0]) < 0.9 ? nkgeo::Vector3d { 1, 0, 0 } : nkgeo::Vector3d { 0, 1, 0 };
    const auto p = unit(nkgeo::cross(d, helper));
    const auto q = nkgeo::cross(d, p);
    nkgeo::Matrix<double, 3, 3> m;
    for (std::size_t row = 0; row < 3; ++row) {
        m(row, 0) = d[row];
        m(row, 1) = p[row];
        m(row, 2) = q[row];
    }
    return m;
}

TEST(WorkStepFixtures, RectangularTubeKeepsItsProfileWhateverWayItsAxisPoints)
{
    const auto assemblies = kelo::testing::fixtureAssemblies("generated/tube_rect_60x40.step");
    if (assemblies.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/tube_rect_60x40.step");
    }
    const auto node = assemblies.front();
    const WorkStep imported = kelo::testing::importedStep(node);
    ASSERT_TRUE(imported.part && imported.part->isTube());
    const auto from = frameAlong(imported.part->tube().axisDirection());
    // Along a space diagonal the camera's up vector must not be taken as a
    // turn of the view direction's coordinates: it would be the direction itself.
    const nkgeo::Vector3d axes[]
        = { { 1, 1, 1 }, { -1, -1, -1 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, -1 }, { 1, -2, 0.5 } };
    for (const auto& axis : axes) {
        SCOPED_TRACE(testing::Message() << axis[0] << " " << axis[1] << " " << axis[2]);
        // The body turned so that the tube runs along `axis`.
        const auto to = frameAlong(axis);
        nkgeo::Matrix<double, 3, 3> turn;
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t col = 0; col < 3; ++col) {
                double sum = 0;
                for (std::size_t k = 0; k < 3; ++k) {
                    sum += to(row, k) * from(col, k);
                }
                turn(row, col) = sum;
            }
        }
        node->coordinateSystem.rotationMatrix = turn;
        CreateWorkStepOptions tube;
        tube.workStepType = WorkStepType::tubeCutting;
        const auto r = createWorkStep(imported, WorkStepType::tubeCutting, tube);
        ASSERT_NE(r.status, 0);
        const auto& content = std::get<WorkStepDataContent<WorkStepType::tubeCutting>>(r.workStep.content);
        EXPECT_NEAR(content.extrusionLength, 250, 1e-3);
        ASSERT_TRUE(content.profile);
        const auto* rectangle = std::get_if<RectangularShape>(&*content.profile);
        ASSERT_NE(rectangle, nullptr);
        EXPECT_NEAR(rectangle->dimY, 60, 1e-3);
        EXPECT_NEAR(rectangle->dimZ, 40, 1e-3);
    }
}

} // namespace
