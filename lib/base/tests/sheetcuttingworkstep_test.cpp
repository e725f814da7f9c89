// The sheet-cutting work step: the choice between drawing, earlier unfolding
// and detected part, what each path makes, and the raw sheet it proposes.
#include "bendgraph_helpers.h"
#include "camfixtures.h"

#include <kelo/base/cam/sheetcuttingworkstep.h>
#include <kelo/base/cam/workstepqueries.h>
#include <kelo/testing/fixtures.h>
#include <nkcad/bendgraph/deductionbendgraph.h>
#include <nkcad/bendgraph/unfold.h>
#include <nkgeo/d2/createarea.h>
#include <nkgeo/d3/bodybuilder.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>

#include <gtest/gtest.h>

namespace {

using namespace kelo::cam;
using nkgeo::Point2d;
using nkgeo::d2::Segment;

// Position of the sheet-cutting details in the content variant. The tests compare the index
// because a step can carry the right type and still hold the details of another one.
constexpr std::size_t sheetCuttingContent = 3;

// With x0 < x1 and y0 < y1 the corners run counter-clockwise, and the last segment returns to the
// first corner. Callers that need a hole turn the result with oriented(..., -1).
nkgeo::d2::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    const Point2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a) });
}

// The indicators the tests loop over, so that they can assert the absent ones as well as the one
// expected.
const laser::ReplyStateIndicator allLaser[] = { laser::ReplyStateIndicator::undefinedError,
    laser::ReplyStateIndicator::undetectedFeatures, laser::ReplyStateIndicator::multipleOuterContours };

// The member is optional: a step refused for its type carries none, while a successful one carries
// an empty map. Test it before dereferencing. The reference points into the result, which has to
// outlive it.
const auto& laserMap(const WorkStepResult& r)
{
    return r.replyStateIndicators.member<WorkStepType::sheetCutting>();
}

// A drawing 10..50 x 0..20 with a hole, two engraving segments and a text.
WorkStep drawingSource()
{
    auto drawing = std::make_shared<TwoDimRepresentation>();
    // The hole spans 20..25 x 5..10. It lies off the middle, so a mirrored copy can be told from
    // the original by its position.
    drawing->innerOuterPolygons.push_back(
        { rectangle(10, 0, 50, 20), { nkgeo::d2::oriented(rectangle(20, 5, 25, 10), -1) } });
    drawing->innerOuterPolygons.front().normalizeOrientation();
    // Just the first segment is red, which lets a test see both that styles survive and that the
    // order is kept.
    nkgeo::d2::scene::Style red;
    red.strokeColor = nkgeo::d2::scene::Color::red;
    nkgeo::d2::scene::ObjectData data;
    // A value other than the default, so that dropping the data during mirroring becomes visible.
    data.zValue = 4;
    // The text goes in first. If the mirrored copy kept the old numbering instead of counting
    // afresh, the segments would not start at 0.
    drawing->engravings.add(nkgeo::d2::Text {}, {}, {});
    drawing->engravings.add(Segment(Point2d(12, 1), Point2d(14, 1)), red, data);
    drawing->engravings.add(Segment(Point2d(30, 15), Point2d(40, 15)), {}, data);
    WorkStep source;
    source.type = WorkStepType::userDefinedBase;
    // The drawing brings its own thickness of 3, which the raw sheet proposed later has to repeat.
    // No part is set, so the drawing is what there is to cut.
    source.twoDimInput = WorkStep::TwoDimInput { drawing, 3.0 };
    auto body = nkgeo::d3::Brep::fromArea(nkgeo::d2::createArea(drawing->innerOuterPolygons.front()), { 0, 0, 3 });
    auto assembly = nkgeo::d3::Assembly::create();
    assembly->setBrep(body);
    source.assembly = assembly;
    // Set to a value the tests can recognise when they check that the options of the source are
    // carried over.
    source.internalDetails.createWorkStepOptions.bendCorrection = true;
    return source;
}

// The colour of the first face whose outward normal is along z with the given sign.
nkgeo::Vector3d colourOfFaceAlong(const nkgeo::d3::Assembly& assembly, double sign)
{
    const auto& body = *assembly.brep();
    for (std::uint32_t f = 0; f < body.faceCount(); ++f) {
        const nkgeo::d3::FaceDescriptor face(f);
        const auto [front, back] = nkgeo::d3::Brep::faceUses(face);
        // A face has two uses, one for each side. The use whose shell bounds region 0 is the one
        // looking out of the body; the other would give the normal with the opposite sign and swap
        // top and bottom.
        const auto use = body.shellRegion(body.faceUseShell(front)) == 0 ? front : back;
        // The normal is taken at parameter 0.5, 0.5. Multiplying by the sign lets one comparison
        // serve both directions: a bottom face with z = -1 and sign -1 gives 1. The bound 0.99
        // admits tilts up to about 8 degrees.
        if (nkgeo::d3::faceNormal(body, use, 0.5, 0.5)[2] * sign > 0.99) {
            return body.faceColor(face);
        }
    }
    // The failure is recorded without leaving the test, so a zero colour is returned and the
    // caller's comparison runs on.
    ADD_FAILURE() << "no such face";
    return {};
}

// Two kinds of refusal: by the type of the source, whatever it carries, and for want of anything
// to cut although the type is accepted.
TEST(SheetCuttingWorkStep, SourcesThatAreNoPartToCutAreRefused)
{
    for (const auto type :
        { WorkStepType::sheet, WorkStepType::userDefined, WorkStepType::packaging, WorkStepType::transform }) {
        SCOPED_TRACE(static_cast<int>(type));
        // The source has a complete drawing that would be cut under another type, so the type
        // alone decides here.
        WorkStep source = drawingSource();
        source.type = type;
        const auto r = createSheetCuttingWorkStep(source, std::nullopt);
        EXPECT_EQ(r.status, 0);
        // No indicators at all, unlike a failed attempt at cutting, which explains itself. The
        // returned step is a blank one, not the source.
        EXPECT_TRUE(r.replyStateIndicators.empty());
        EXPECT_EQ(r.workStep.type, WorkStepType::undefined);
        EXPECT_EQ(r.workStep.content.index(), 0u);
    }
    // Looked at, but without part, drawing or unfolding there is nothing to cut.
    for (const auto type : { WorkStepType::undefined, WorkStepType::sheetBending, WorkStepType::joining }) {
        WorkStep source;
        source.type = type;
        EXPECT_EQ(createSheetCuttingWorkStep(source, std::nullopt).status, 0);
    }
}

// The same drawing goes through twice: without options it is taken over as it stands, with
// flipSide it is mirrored about the y axis and rebuilt. The colours of the body tell which side is
// the one worked on.
TEST(SheetCuttingWorkStep, DrawingIsTakenOverOrMirrored)
{
    const WorkStep source = drawingSource();
    {
        const auto r = createSheetCuttingWorkStep(source, std::nullopt);
        ASSERT_EQ(r.status, 1);
        // The map has to exist even when there is nothing to report; empty and absent mean
        // different things to the caller.
        ASSERT_TRUE(laserMap(r));
        EXPECT_TRUE(laserMap(r)->empty());
        EXPECT_EQ(r.workStep.type, WorkStepType::sheetCutting);
        EXPECT_EQ(r.workStep.content.index(), sheetCuttingContent);
        EXPECT_FALSE(r.workStep.part);
        EXPECT_FALSE(r.workStep.inputAssembly);
        // The drawing is shared, not copied: both steps point to the same object.
        EXPECT_EQ(r.workStep.twoDimInput->twoDimRep, source.twoDimInput->twoDimRep);
        // No options were passed, so those stored in the source apply.
        EXPECT_TRUE(r.workStep.internalDetails.createWorkStepOptions.bendCorrection);
        const auto& rep = *r.workStep.twoDimRep;
        EXPECT_EQ(rep.transformation, nkgeo::CoordinateSystem2d {});
        EXPECT_EQ(rep.innerOuterPolygons, source.twoDimInput->twoDimRep->innerOuterPolygons);
        // The top face looks along +z.
        EXPECT_EQ(colourOfFaceAlong(*r.workStep.assembly, 1), (nkgeo::Vector3d { 0.3, 0.6, 0.3 }));
        EXPECT_EQ(colourOfFaceAlong(*r.workStep.assembly, -1), (nkgeo::Vector3d { 0.5, 0.5, 0.5 }));
    }
    CreateWorkStepOptions flip;
    // These options replace the stored ones, and all except the side are defaults.
    flip.flipSide = true;
    const auto r = createSheetCuttingWorkStep(source, flip);
    ASSERT_EQ(r.status, 1);
    const auto& rep = *r.workStep.twoDimRep;
    // The matrix maps (x, y) to (-x, y). It is recorded in the representation, and the contours
    // below are already given in mirrored coordinates.
    EXPECT_EQ(rep.transformation.rotationMatrix.entries, (std::array<double, 4> { -1, 0, 0, 1 }));
    ASSERT_EQ(rep.innerOuterPolygons.size(), 1u);
    const auto& contour = rep.innerOuterPolygons.front();
    // Mirroring reverses the sense of every contour, so outer and inner ones must be turned back
    // afterwards to count as normalized.
    EXPECT_TRUE(contour.isNormalized());
    // The outline 10..50 becomes -50..-10: the former right edge is now the lower bound.
    EXPECT_NEAR(contour.outerPolygon.boundingBox().lower[0], -50, 1e-12);
    EXPECT_NEAR(contour.outerPolygon.boundingBox().upper[0], -10, 1e-12);
    // The hole 20..25 becomes -25..-20, so its upper bound comes from the former left edge.
    EXPECT_NEAR(contour.innerPolygons.front().boundingBox().upper[0], -20, 1e-12);
    // Texts stay behind; segments keep their style, not their data, and are numbered afresh.
    const auto& segments = rep.engravings.objects<Segment>();
    ASSERT_EQ(segments.size(), 2u);
    // Counts objects of every kind, which proves the text is gone. Looking at the segments alone
    // would not show it.
    EXPECT_EQ(rep.engravings.objectCount(), 2u);
    EXPECT_EQ(segments[0].id, 0);
    EXPECT_EQ(segments[1].id, 1);
    EXPECT_EQ(segments[0].style.strokeColor, nkgeo::d2::scene::Color::red);
    EXPECT_EQ(segments[0].objectData, nkgeo::d2::scene::ObjectData {});
    // The start (30, 15) is mirrored to (-30, 15).
    EXPECT_EQ(segments[1].geometry.from, (Point2d(-30, 15)));
    // Seen from below, the bottom face is the one shown green.
    EXPECT_EQ(colourOfFaceAlong(*r.workStep.assembly, -1), (nkgeo::Vector3d { 0.3, 0.6, 0.3 }));
    EXPECT_EQ(colourOfFaceAlong(*r.workStep.assembly, 1), (nkgeo::Vector3d { 0.5, 0.5, 0.5 }));
}

// The follow-up of a cutting step is its source material: a sheet step that carries the thickness
// and nothing of the cut shape.
TEST(SheetCuttingWorkStep, AfterProcessingProposesTheRawSheet)
{
    const WorkStep source = drawingSource();
    const auto made = createSheetCuttingWorkStep(source, std::nullopt);
    // The step comes straight from the creation, so the thickness of 3 has to be found through
    // what the creation handed on.
    const auto r = updateSheetCuttingAfterProcessing(made.workStep);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.sources.size(), 1u);
    const auto& sheet = r.sources.front();
    EXPECT_TRUE(sheet.arcEntries.empty());
    EXPECT_EQ(sheet.workStep.type, WorkStepType::sheet);
    EXPECT_EQ(std::get<WorkStepDataContent<WorkStepType::sheet>>(sheet.workStep.content).sheetThickness, 3.0);
    // None of the three may be present. A drawing or body left on the raw sheet would make it look
    // like the cut part.
    EXPECT_FALSE(sheet.workStep.assembly || sheet.workStep.twoDimRep || sheet.workStep.twoDimInput);

    // No thickness to give the sheet: no raw sheet rather than one of thickness 0.
    WorkStep bare;
    bare.type = WorkStepType::sheetCutting;
    // A step with nothing but its type has no thickness to read. Status 0 stops the proposal
    // before a sheet is made.
    EXPECT_EQ(updateSheetCuttingAfterProcessing(bare).status, 0);
}

// What sheet bending would have found for a fixture: the imported body, the part detected on it
// and its unfolding.
struct Unfolded {
    std::shared_ptr<nkgeo::d3::Assembly> assembly;
    std::shared_ptr<const nkcad::Part> part;
    std::shared_ptr<const nkcad::bendgraph::DeductionBendGraph> dbg;
};

// A missing fixture gives an Unfolded with null members. Callers have to test the assembly before
// using the part or the graph.
Unfolded unfoldedFixture(const std::string& file)
{
    const auto assemblies = kelo::testing::fixtureAssemblies(file);
    if (assemblies.empty()) {
        return {};
    }
    Unfolded u;
    u.assembly = assemblies.front();
    u.part = detectPart(*u.assembly);
    // The part is unfolded with its first surface as reference, and the graph is wrapped for
    // sharing between steps, which hold it as const.
    u.dbg = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(nkcad::bendgraph::unfold(u.part, true), false);
    return u;
}

// A step that already carries an unfolding is cut from it, although its part is bent. The later
// blocks change the representation in the same source to show when it is reused and when it is
// refused, and the last one removes the unfolding to show that it was needed.
TEST(SheetCuttingWorkStep, EarlierUnfoldingIsReused)
{
    const auto bent = unfoldedFixture("generated/L90.step");
    if (!bent.assembly) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/L90.step");
    }
    // Checks the fixture itself: two vertices are the two flanges of the L. With one flange the
    // test would pass without a bend being involved.
    ASSERT_EQ(bent.dbg->bendGraph()->numVertices(), 2u);
    // What sheet bending hands on: no input assembly, the unfolding with two flanges.
    WorkStep bending;
    bending.type = WorkStepType::sheetBending;
    bending.part = bent.part;
    bending.internalDetails.deductionBendGraph = bent.dbg;
    const auto r = createSheetCuttingWorkStep(bending, std::nullopt);
    ASSERT_EQ(r.status, 1);
    ASSERT_TRUE(laserMap(r));
    EXPECT_TRUE(laserMap(r)->empty());
    EXPECT_EQ(r.workStep.content.index(), sheetCuttingContent);
    EXPECT_EQ(r.workStep.part, bent.part);
    // The graph is handed on as the same object, so nothing was unfolded a second time.
    EXPECT_EQ(r.workStep.internalDetails.deductionBendGraph, bent.dbg);
    // Both flanges and the bend between them merge into one outline, which carries the two holes.
    ASSERT_EQ(r.workStep.twoDimRep->innerOuterPolygons.size(), 1u);
    EXPECT_EQ(r.workStep.twoDimRep->innerOuterPolygons.front().innerPolygons.size(), 2u);
    ASSERT_TRUE(r.workStep.assembly && r.workStep.assembly->brep());

    // An existing representation is handed on as the same object.
    bending.twoDimRep = r.workStep.twoDimRep;
    // A pointer comparison: an equal but newly built representation would fail.
    EXPECT_EQ(createSheetCuttingWorkStep(bending, std::nullopt).workStep.twoDimRep, r.workStep.twoDimRep);

    // An empty one is refused and the source comes back unchanged.
    bending.twoDimRep = std::make_shared<const TwoDimRepresentation>();
    // The empty representation takes precedence over the unfolding, which could still be laid
    // flat. The refusal therefore does not fall back to building a new one.
    const auto empty = createSheetCuttingWorkStep(bending, std::nullopt);
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(empty.replyStateIndicators.empty());
    // Here the source comes back with its own type, whereas a refusal by type returns a blank
    // step.
    EXPECT_EQ(empty.workStep.type, WorkStepType::sheetBending);
    EXPECT_EQ(empty.workStep.twoDimRep, bending.twoDimRep);

    // A bent part is not cut directly.
    const auto direct = createSheetCuttingWorkStep(kelo::testing::importedStep(bent.assembly), std::nullopt);
    // The imported step has no unfolding, so the choice falls to the detected part, and a part
    // with a bend is turned down there without an explanation.
    EXPECT_EQ(direct.status, 0);
    EXPECT_TRUE(direct.replyStateIndicators.empty());
}

// The path of a freshly imported plate, from the detected part to pattern and body, followed by
// two repeats on the finished step. The repeats show that the options decide between reuse and
// rebuilding.
TEST(SheetCuttingWorkStep, FlatPlateIsCutAndKeepsItsOptions)
{
    const auto assemblies = kelo::testing::fixtureAssemblies("generated/plate_200x100.step");
    if (assemblies.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/plate_200x100.step");
    }
    const WorkStep source = kelo::testing::importedStep(assemblies.front());
    // Guards the whole test: without a detected sheet the creation would be refused and the checks
    // below would say nothing about cutting.
    ASSERT_TRUE(source.part && source.part->isSheet());
    const auto r = createSheetCuttingWorkStep(source, std::nullopt);
    ASSERT_EQ(r.status, 1);
    ASSERT_TRUE(laserMap(r));
    for (const auto i : allLaser) {
        EXPECT_FALSE(laserMap(r)->has(i));
    }
    const auto& step = r.workStep;
    EXPECT_EQ(step.type, WorkStepType::sheetCutting);
    EXPECT_EQ(step.part, source.part);
    EXPECT_EQ(step.inputAssembly, source.inputAssembly);
    EXPECT_EQ(step.content.index(), sheetCuttingContent);
    ASSERT_TRUE(step.internalDetails.bendGraph && step.internalDetails.deductionBendGraph);
    // A flat part is one flange without bends, so its graph has no edges.
    EXPECT_EQ(step.internalDetails.bendGraph->numEdges(), 0u);
    // Without options from the caller the side is derived from the part, and the derived options
    // are stored. The repeat below passes the stored ones and so counts as unchanged.
    EXPECT_EQ(step.internalDetails.createWorkStepOptions, defaultFlipSide(*source.part));
    ASSERT_EQ(step.twoDimRep->innerOuterPolygons.size(), 1u);
    const auto& contour = step.twoDimRep->innerOuterPolygons.front();
    EXPECT_EQ(contour.innerPolygons.size(), 10u);
    const auto box = contour.outerPolygon.boundingBox();
    // Extents are compared, not corners, because the position of the pattern follows from the
    // frame of the unfolding.
    EXPECT_NEAR(box.upper[0] - box.lower[0], 200, 1e-3);
    EXPECT_NEAR(box.upper[1] - box.lower[1], 100, 1e-3);
    EXPECT_NEAR(*sheetThickness(step), 1.5, 1e-6);

    // The flat body: the pattern swept down by the thickness, its top face green.
    const auto& assembly = *step.assembly;
    ASSERT_TRUE(assembly.brep());
    EXPECT_EQ(colourOfFaceAlong(assembly, 1), (nkgeo::Vector3d { 0.3, 0.6, 0.3 }));
    EXPECT_EQ(colourOfFaceAlong(assembly, -1), (nkgeo::Vector3d { 0.5, 0.5, 0.5 }));

    // Same options again with the unfolding present: the representation is reused.
    WorkStep again = step;
    again.inputAssembly = source.inputAssembly;
    const auto reused = createSheetCuttingWorkStep(again, step.internalDetails.createWorkStepOptions);
    // The same object, so neither the unfolding nor the pattern was made again.
    EXPECT_EQ(reused.workStep.twoDimRep, step.twoDimRep);
    // Another bend correction makes the part path run again: a new representation.
    auto other = step.internalDetails.createWorkStepOptions;
    // This one option differs from the stored set. That is enough to make the earlier
    // representation unusable, even on a plate without bends.
    other.bendCorrection = !other.bendCorrection;
    const auto rebuilt = createSheetCuttingWorkStep(again, other);
    EXPECT_EQ(rebuilt.status, 1);
    // The contours may well be equal to the old ones; the new address shows that they were built
    // again.
    EXPECT_NE(rebuilt.workStep.twoDimRep, step.twoDimRep);
    EXPECT_EQ(rebuilt.workStep.internalDetails.createWorkStepOptions, other);
}

// A cut step holds the details of its own type on every path, as a step read
// back from a project file does: the first save of a job is then the same as
// every later one. A plate made here needs no fixture.
TEST(SheetCuttingWorkStep, EveryPathHoldsTheDetailsOfItsOwnType)
{
    // An outline of 80 x 50 with one hole. It is normalized before the body is made, so the area
    // gets its outer contour and its hole in the expected senses.
    nkgeo::d2::InnerOuterPolygon outline { rectangle(0, 0, 80, 50),
        { nkgeo::d2::oriented(rectangle(10, 10, 30, 20), -1) } };
    outline.normalizeOrientation();
    auto plate = nkgeo::d3::Assembly::create();
    // The area is swept along (0, 0, 2), which gives the plate its thickness of 2.
    plate->setBrep(nkgeo::d3::Brep::fromArea(nkgeo::d2::createArea(outline), { 0, 0, 2 }));
    const WorkStep detected = kelo::testing::importedStep(plate);
    ASSERT_TRUE(detected.part && detected.part->isSheet());
    const auto cut = createSheetCuttingWorkStep(detected, std::nullopt);
    ASSERT_EQ(cut.status, 1);
    // The same options again with the unfolding present take the earlier one.
    WorkStep again = cut.workStep;
    again.inputAssembly = detected.inputAssembly;
    const auto reused = createSheetCuttingWorkStep(again, cut.workStep.internalDetails.createWorkStepOptions);
    ASSERT_EQ(reused.status, 1);
    // Confirms that this step really took the reuse path. Had it been rebuilt, the table below
    // would list the part path twice.
    EXPECT_EQ(reused.workStep.twoDimRep, cut.workStep.twoDimRep);
    const auto drawn = createSheetCuttingWorkStep(drawingSource(), std::nullopt);
    ASSERT_EQ(drawn.status, 1);
    // Holds a reference, which works because the three results are locals that outlive the loop.
    struct Case {
        const char* path;
        const WorkStepResult& result;
    };
    for (const Case& c :
        { Case { "detected part", cut }, Case { "earlier unfolding", reused }, Case { "drawing", drawn } }) {
        EXPECT_EQ(c.result.workStep.type, WorkStepType::sheetCutting) << c.path;
        // The type and the content are stored separately, so each has to be checked; the path name
        // tells which one failed.
        EXPECT_EQ(c.result.workStep.content.index(), sheetCuttingContent) << c.path;
    }
}

// Flipped, the working side is 0 and the sheet's first surface is the
// reference of the unfolding; unflipped, the second. Bending and the side of
// single-sided features count the sides the same way.
TEST(SheetCuttingWorkStep, FlipSideChoosesTheSurfaceUnfolded)
{
    const auto assemblies = kelo::testing::fixtureAssemblies("generated/plate_200x100.step");
    if (assemblies.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("generated/plate_200x100.step");
    }
    const WorkStep source = kelo::testing::importedStep(assemblies.front());
    ASSERT_TRUE(source.part && source.part->isSheet());
    // The origins of both possible unfoldings are computed directly, as the values the cutting
    // step is measured against.
    const auto first = nkcad::bendgraph::unfold(source.part, true).graphData().coordinateSystem;
    const auto second = nkcad::bendgraph::unfold(source.part, false).graphData().coordinateSystem;
    // If both surfaces gave the same origin, the loop below would pass whichever surface was
    // chosen.
    ASSERT_NE(first.origin, second.origin);
    for (const bool flip : { true, false }) {
        SCOPED_TRACE(flip);
        CreateWorkStepOptions options;
        options.flipSide = flip;
        const auto r = createSheetCuttingWorkStep(source, options);
        ASSERT_EQ(r.status, 1);
        const auto& frame = r.workStep.internalDetails.bendGraph->graphData().coordinateSystem;
        // Both directions are tested, so ignoring the option and always taking one surface fails
        // in one of the two rounds.
        EXPECT_EQ(frame.origin, flip ? first.origin : second.origin);
    }
}

// The input has something in each place that must be dropped, and the shift of 10 along x makes
// the moved contours and segments easy to follow.
TEST(SheetCuttingWorkStep, TransformKeepsOnlyContoursAndSegments)
{
    TwoDimRepresentation rep;
    rep.innerOuterPolygons.push_back({ rectangle(0, 0, 4, 2), {} });
    rep.innerOuterPolygons.front().normalizeOrientation();
    rep.bendLines.push_back({});
    rep.overlappingAreas.push_back({ rectangle(0, 0, 1, 1), {} });
    // An earlier transformation that must be neither applied nor kept. If it were added to the
    // shift, the contour would start at (11, 1) instead of (10, 0).
    rep.transformation.origin = { 1, 1 };
    rep.engravings.sceneData.material = "steel";
    rep.engravings.add(Segment(Point2d(1, 1), Point2d(2, 1)), {}, {});
    nkgeo::CoordinateSystem2d shift;
    shift.origin = { 10, 0 };
    const auto moved = transformRepresentation(rep, shift);
    EXPECT_TRUE(moved.bendLines.empty());
    EXPECT_TRUE(moved.overlappingAreas.empty());
    // The shift is already contained in the coordinates. Storing it here as well would let a
    // reader apply it twice.
    EXPECT_EQ(moved.transformation, nkgeo::CoordinateSystem2d {});
    EXPECT_TRUE(moved.engravings.sceneData.material.empty());
    EXPECT_EQ(moved.innerOuterPolygons.front().outerPolygon.boundingBox().lower, (Point2d(10, 0)));
    // The end point (2, 1) moves to (12, 1), the same shift as the contour.
    EXPECT_EQ(moved.engravings.objects<Segment>().front().geometry.to, (Point2d(12, 1)));
}

} // namespace

namespace {

// The same part is tried twice. Left to itself the step refuses and lists the faces it can't
// account for; when the caller names sheet cutting as the wanted type, it is made with the same
// list as a warning.
TEST(SheetCuttingWorkStep, UncoveredFacesRefuseUnlessCuttingIsAskedFor)
{
    // The tilted keyboard back plate: its sheet covers about 96 % of the body.
    const auto assemblies = kelo::testing::fixtureAssemblies("step/plate_kb_back_t2p5_tilted.step");
    if (assemblies.empty()) {
        GTEST_FAIL() << kelo::testing::fixtureAbsent("step/plate_kb_back_t2p5_tilted.step");
    }
    const WorkStep source = kelo::testing::importedStep(assemblies.front());
    ASSERT_TRUE(source.part && source.part->isSheet());
    // Without uncovered faces the first attempt would succeed, and the test would lose its
    // subject.
    ASSERT_LT(source.part->coveredAreaRatio(), 1.0);
    const auto refused = createSheetCuttingWorkStep(source, std::nullopt);
    EXPECT_EQ(refused.status, 0);
    ASSERT_TRUE(laserMap(refused));
    // A reference into the refused result, which stays alive to the end of the test because the
    // second attempt is compared with it.
    const auto& faces = laserMap(refused)->at(laser::ReplyStateIndicator::undetectedFeatures).unassignedFaceDescriptors;
    EXPECT_FALSE(faces.empty());
    // Sorted faces make the lists of two runs comparable element by element.
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(refused.workStep.type, WorkStepType::undefined);

    // Starts from the derived side, the same one the first attempt used. The requested type is
    // then the one thing that differs between the attempts.
    CreateWorkStepOptions cutting = defaultFlipSide(*source.part);
    cutting.workStepType = WorkStepType::sheetCutting;
    const auto made = createSheetCuttingWorkStep(source, cutting);
    // Status 2 stands between refusal and plain success: the step is complete, but its indicators
    // have to be shown.
    EXPECT_EQ(made.status, 2);
    ASSERT_TRUE(laserMap(made));
    EXPECT_EQ(laserMap(made)->at(laser::ReplyStateIndicator::undetectedFeatures).unassignedFaceDescriptors, faces);
    EXPECT_EQ(made.workStep.type, WorkStepType::sheetCutting);
    ASSERT_TRUE(made.workStep.twoDimRep);
    EXPECT_EQ(made.workStep.twoDimRep->innerOuterPolygons.size(), 1u);
    EXPECT_EQ(made.workStep.internalDetails.createWorkStepOptions, cutting);
}

} // namespace

namespace {

// The first dimension is fixed at 0.5 while the radius varies, so every disc has the same faces in
// the same arrangement. discPart relies on this when it moves a sheet between them.
std::shared_ptr<const nkgeo::d3::Brep> disc(double radius)
{
    auto builder = nkgeo::d3::BodyBuilder::cylinder(0.5, radius, nkgeo::d3::BuilderFrame {});
    return nkgeo::d3::BodyBuilder::toBrep(builder);
}

// The sheet detected on a disc of radius 10, carried over onto a disc of the
// same faces and thickness but the given radius: a flat sheet by every rule
// the cutting checks, whatever its size.
WorkStep discPart(double radius)
{
    // Detection runs on the disc of radius 10, not on the requested one, so the tiny radii never
    // have to pass it.
    auto detected = nkgeo::d3::Assembly::create();
    detected->setBrep(disc(10));
    const auto part = detectPart(*detected);
    if (!part || !part->isSheet()) {
        ADD_FAILURE() << "the disc is no sheet";
        // A default step is returned after the failure. It has no part, so the caller's checks
        // fail too instead of working on a null pointer.
        return {};
    }
    const auto body = disc(radius);
    nkcad::Sheet sheet = part->sheet();
    // The copied sheet and both of its surface graphs refer to the body by face numbers. All three
    // must be given the new body together, or they would describe faces of different bodies.
    sheet.brep = body;
    sheet.surfaceGraph.setBrep(body);
    sheet.lowerSurfaceGraph.setBrep(body);
    // The measured distances belong to the old body and are emptied rather than carried over.
    sheet.faceDistances = nkcad::SheetFaceDistances();
    WorkStep source;
    // The part consists of this single sheet. The type of the step keeps its default, which the
    // cutting accepts for a detected part.
    source.part = std::make_shared<const nkcad::Part>(*body, nkstd::vector<nkcad::PartElement> { sheet });
    return source;
}

// The failure comes late, after the part has been accepted and unfolded. The result must then look
// like a clean refusal, with none of the intermediate work left in the step.
TEST(SheetCuttingWorkStep, FlatPartWithoutContourIsRefused)
{
    // A circle this small is below what the flat pattern can draw: the part
    // unfolds, but its representation holds no contour to cut.
    const auto empty = createSheetCuttingWorkStep(discPart(3e-4), std::nullopt);
    // A radius of 3e-4 gives a circle 6e-4 across.
    EXPECT_EQ(empty.status, 0);
    ASSERT_TRUE(laserMap(empty));
    // Goes through all three indicators: exactly the undefined error is set, so the failure is not
    // mistaken for missed features or several outlines.
    for (const auto i : allLaser) {
        EXPECT_EQ(laserMap(empty)->has(i), i == laser::ReplyStateIndicator::undefinedError);
    }
    EXPECT_EQ(empty.workStep.type, WorkStepType::undefined);
    EXPECT_FALSE(empty.workStep.twoDimRep);
    // The unfolding did exist while the step was being made, and it has to be gone as well. A
    // later attempt could otherwise pick it up as an earlier unfolding.
    EXPECT_FALSE(empty.workStep.internalDetails.deductionBendGraph);

    // A little larger, the same sheet is cut.
    const auto cut = createSheetCuttingWorkStep(discPart(1e-3), std::nullopt);
    // Proves that the size is the cause, since everything else in the source is made the same way.
    ASSERT_EQ(cut.status, 1);
    ASSERT_EQ(cut.workStep.twoDimRep->innerOuterPolygons.size(), 1u);
    const auto box = cut.workStep.twoDimRep->innerOuterPolygons.front().outerPolygon.boundingBox();
    // Twice the radius of 1e-3.
    EXPECT_NEAR(box.upper[0] - box.lower[0], 2e-3, 1e-6);
}

// Four flanges, each bent a quarter turn onto the next and the last onto the
// first: an unfolding whose flanges close a ring.
nkcad::bendgraph::BendGraph ringOfFlanges(const std::shared_ptr<const nkcad::Part>& part)
{
    nkcad::bendgraph::BendGraph graph;
    // All vertices are added before the first edge, because the last edge refers back to the first
    // flange.
    for (int i = 0; i < 4; ++i) {
        graph.addVertex(nkcad::bendgraph::VertexData(bendtest::rect(0, 0, 10, 5), {}));
    }
    for (nkgraph::Vertex v = 0; v < 4; ++v) {
        auto bend = bendtest::quarterBend();
        // The two ends of the bend are entered in the bend data as well as in the edge. They have
        // to agree, in the same order.
        bend.vertexBendData[0].vertex = v;
        // The modulus closes the ring: flange 3 is joined to (3 + 1) % 4 = 0.
        bend.vertexBendData[1].vertex = (v + 1) % 4;
        graph.addEdge(v, (v + 1) % 4, std::move(bend));
    }
    // The part is attached to the graph too, not just to the step that holds the graph.
    graph.graphData().part = part;
    return graph;
}

// Walking from flange to flange around a ring leads back to the first one, and after four quarter
// turns no flat layout satisfies every bend. The error has to arrive as a status with an
// indicator.
TEST(SheetCuttingWorkStep, UnfoldingThatCannotBeLaidFlatIsRefusedNotThrown)
{
    const auto plate = bendtest::platePart(2.0);
    ASSERT_TRUE(plate);
    WorkStep bending;
    bending.type = WorkStepType::sheetBending;
    bending.part = plate;
    bending.internalDetails.deductionBendGraph
        = std::make_shared<const nkcad::bendgraph::DeductionBendGraph>(ringOfFlanges(plate), false);
    // Declared outside the macro so that the result can be examined after the assignment inside
    // it.
    WorkStepResult r;
    // Called through the general dispatch, as a caller probing the possible target types would do.
    // An exception there would end the probing of the other types too.
    ASSERT_NO_THROW(r = createWorkStep(bending, WorkStepType::sheetCutting, std::nullopt));
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(laserMap(r));
    EXPECT_TRUE(laserMap(r)->has(laser::ReplyStateIndicator::undefinedError));
    EXPECT_EQ(r.workStep.type, WorkStepType::undefined);
    EXPECT_FALSE(r.workStep.twoDimRep);
}

} // namespace
