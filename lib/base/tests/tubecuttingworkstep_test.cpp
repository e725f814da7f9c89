// Tube-cutting steps of circular tubes: layers, length, profile and the faces no element claims.
#include <kelo/base/cam/rectangularprofile.h>
#include <kelo/base/cam/tubecuttingworkstep.h>
#include <kelo/testing/logcapture.h>
#include <nkcad/sheet/part.h>
#include <nkcad/tube/tubedetection.h>
#include <nkgeo/d2/innerouterpolygon.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/bodybuilder.h>

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using kelo::cam::WorkStepType;
using nkgeo::d3::BodyBuilder;
using nkgeo::d3::BuilderFrame;

// The element is made of face uses of this very brep, so the two are kept together and a part is
// always built from both.
struct Tube {
    std::shared_ptr<const nkgeo::d3::Brep> brep;
    nkcad::CircularTube element;
};

Tube tube(double outer, double inner, double length)
{
    auto body = BodyBuilder::cylinder(length, outer, BuilderFrame {});
    // The bore is 20 longer than the tube and starts 10 below it, so it passes through both ends
    // and leaves them open.
    auto bore = BodyBuilder::cylinder(length + 20, inner, BuilderFrame { nkgeo::Point3d(0, 0, -10) });
    BodyBuilder::merge(2, body, bore);
    Tube t;
    t.brep = BodyBuilder::toBrep(body);
    const auto detected = nkcad::detectCircularTube(*t.brep);
    // A fatal assertion cannot be used in a function that returns a value. A failed detection is
    // recorded here, and the next line falls back to an empty element instead of reading an empty
    // optional.
    EXPECT_TRUE(detected);
    t.element = detected ? *detected : nkcad::CircularTube {};
    return t;
}

// Makes the input of a tube-cutting step: the part and an assembly whose root holds the body
// directly. Type and content keep their defaults, as creating the step fills them in.
kelo::cam::WorkStep source(std::shared_ptr<const nkcad::Part> part, std::shared_ptr<const nkgeo::d3::Brep> brep)
{
    auto root = nkgeo::d3::Assembly::create();
    root->setBrep(std::move(brep));
    kelo::cam::WorkStep step;
    step.part = std::move(part);
    step.inputAssembly = root;
    return step;
}

TEST(TubeCuttingWorkStep, CircularTube)
{
    const auto t = tube(30, 27, 120);
    // The part has the detected tube as its one element. With outer, inner and end faces all
    // claimed by it, no face is left over and the status is 1.
    const auto part = std::make_shared<const nkcad::Part>(*t.brep, nkstd::vector<nkcad::PartElement> { t.element });
    const auto step = source(part, t.brep);
    const auto r = kelo::cam::createTubeCuttingWorkStep(step, std::nullopt);
    ASSERT_EQ(r.status, 1);
    EXPECT_TRUE(r.replyStateIndicators.empty());
    EXPECT_EQ(r.workStep.type, WorkStepType::tubeCutting);
    // Compares pointers: the new step shares the input assembly and does not copy it.
    EXPECT_EQ(r.workStep.assembly, step.inputAssembly);
    EXPECT_EQ(r.workStep.part, part);
    // The reference points into the result, which must stay alive while it is used. If the step
    // held the content of another type, std::get would throw.
    const auto& content = std::get<kelo::cam::WorkStepDataContent<WorkStepType::tubeCutting>>(r.workStep.content);
    EXPECT_NEAR(content.extrusionLength, 120, 1e-6);
    ASSERT_TRUE(content.profile);
    EXPECT_NEAR(std::get<kelo::cam::CircularShape>(*content.profile).outerRadius, 30, 1e-9);
    EXPECT_EQ(content.layered.layers.size(), 4u);
    EXPECT_EQ(content.layered.paths(0).size(), 2u) << "the two tube ends";
    EXPECT_TRUE(content.layered.paths(3).empty());
}

TEST(TubeCuttingWorkStep, UnclaimedFacesAndRefusals)
{
    const auto t = tube(30, 27, 120);
    // Without its end faces the tube element leaves them unclaimed.
    const nkcad::CircularTube partial(*t.brep, t.element.outerFaceUses(), t.element.innerFaceUses(), {});
    const auto part = std::make_shared<const nkcad::Part>(*t.brep, nkstd::vector<nkcad::PartElement> { partial });
    const auto step = source(part, t.brep);

    // Without options, unclaimed faces are enough to refuse the step. The reply still names them,
    // so that the caller can show what was not recognised.
    const auto refused = kelo::cam::createTubeCuttingWorkStep(step, std::nullopt);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.workStep.type, WorkStepType::undefined);
    const auto& map = refused.replyStateIndicators.member<WorkStepType::tubeCutting>();
    ASSERT_TRUE(map);
    const auto& faces = map->at(kelo::cam::tubeCutting::ReplyStateIndicator::undetectedFeatures);
    EXPECT_FALSE(faces.unassignedFaceDescriptors.empty());
    // The descriptors come in sorted order, so two replies for the same part can be compared
    // directly, as is done below.
    EXPECT_TRUE(std::is_sorted(faces.unassignedFaceDescriptors.begin(), faces.unassignedFaceDescriptors.end()));

    kelo::cam::CreateWorkStepOptions asked;
    // Asking for the type by name turns the refusal into a step with status 2, together with the
    // same list of faces. Asking for a different type, as further down, gives status 0 again.
    asked.workStepType = WorkStepType::tubeCutting;
    const auto made = kelo::cam::createTubeCuttingWorkStep(step, asked);
    EXPECT_EQ(made.status, 2);
    EXPECT_EQ(made.workStep.type, WorkStepType::tubeCutting);
    EXPECT_EQ(made.replyStateIndicators, refused.replyStateIndicators);
    asked.workStepType = WorkStepType::sheetCutting;
    EXPECT_EQ(kelo::cam::createTubeCuttingWorkStep(step, asked).status, 0);

    auto noInput = step;
    noInput.inputAssembly = nullptr;
    EXPECT_EQ(kelo::cam::createTubeCuttingWorkStep(noInput, asked).status, 0);
    auto noPart = step;
    noPart.part = nullptr;
    // Without a part there are no elements to hold against the faces, so the refusal comes without
    // indicators.
    const auto none = kelo::cam::createTubeCuttingWorkStep(noPart, std::nullopt);
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.replyStateIndicators.empty());
}

// A circle of two half-turn arcs: the tube swept from it has two outer faces.
nkgeo::d2::Polygon halvedCircle(double r)
{
    using nkgeo::d2::Segment;
    const nkgeo::Point2d centre(0, 0);
    // The first arc runs over the upper half from (r, 0) to (-r, 0) and the second back through
    // the lower half. Both turn counter-clockwise, so together they form one closed circle.
    return nkgeo::d2::Polygon(nkgeo::d2::Path { Segment({ r, 0 }, { -r, 0 }, centre, Segment::Type::arcCcw),
        Segment({ -r, 0 }, { r, 0 }, centre, Segment::Type::arcCcw) });
}

TEST(TubeCuttingWorkStep, BandNarrowerThanTheProfileIsRefusedWithItsLocation)
{
    const nkgeo::d2::InnerOuterPolygon ring { halvedCircle(30), { halvedCircle(27) } };
    auto builder = BodyBuilder::sheet(ring, 120., BuilderFrame {});
    const std::shared_ptr<const nkgeo::d3::Brep> brep = BodyBuilder::toBrep(builder);
    const auto detected = nkcad::detectCircularTube(*brep);
    ASSERT_TRUE(detected);
    // The next step claims just one of the outer faces, which needs a tube whose outer surface is
    // split in two.
    ASSERT_EQ(detected->outerFaceUses().size(), 2u);
    const auto whole = std::make_shared<const nkcad::Part>(*brep, nkstd::vector<nkcad::PartElement> { *detected });
    // The split alone is no reason for refusal: with both halves claimed the band has its full
    // width and the step is made.
    EXPECT_EQ(kelo::cam::createTubeCuttingWorkStep(source(whole, brep), std::nullopt).status, 1);

    // Half the outer surface claimed: the band spans half the perimeter.
    const nkcad::CircularTube half(
        *brep, { detected->outerFaceUses().front() }, detected->innerFaceUses(), detected->connectingFaceUses());
    const auto part = std::make_shared<const nkcad::Part>(*brep, nkstd::vector<nkcad::PartElement> { half });
    // The request matters here. Without it the unclaimed half would already lead to a refusal, as
    // in the test before; with it the call gets as far as comparing the band, about 94.2 wide,
    // with the perimeter 2 * pi * 30, about 188.5.
    kelo::cam::CreateWorkStepOptions asked;
    asked.workStepType = WorkStepType::tubeCutting;
    // The capture has to exist before the call, since it is what collects the lines logged during
    // it.
    kelo::testing::LogCapture log;
    const auto r = kelo::cam::createTubeCuttingWorkStep(source(part, brep), asked);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.workStep.type, WorkStepType::undefined);
    // Empty indicators tell this refusal apart from the one for unclaimed faces.
    EXPECT_TRUE(r.replyStateIndicators.empty());
    std::vector<kelo::testing::LogLine> errors;
    for (const auto& line : log.lines()) {
        // Lines of other levels may be logged as well, so the test counts errors alone.
        if (line.level == spdlog::level::err) {
            errors.push_back(line);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Unrolled tube does not match the profile's outer contour");
    // The recorded function may carry more than the bare name, such as its signature, so the test
    // searches for the name within it.
    EXPECT_NE(errors[0].function.find("createTubeCuttingWorkStep"), std::string::npos) << errors[0].function;
}

TEST(TubeCuttingWorkStep, CameraAlongTheAxisHasAnUpVectorAcrossIt)
{
    // A turn of the coordinates is the direction itself along the diagonals.
    const nkgeo::Vector3d axes[] = { { 1, 1, 1 }, { -2, -2, -2 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, -3 },
        { 1, 1, 0 }, { 1e-9, 1, 1 } };
    for (const auto& axis : axes) {
        SCOPED_TRACE(testing::Message() << axis[0] << " " << axis[1] << " " << axis[2]);
        const auto camera = kelo::cam::cameraAlongAxis(axis);
        const auto d = camera.center.toVector() - camera.eye.toVector();
        // The eye is one unit away from the centre whatever the length of the axis, for example
        // for (0, 0, -3).
        EXPECT_NEAR(nkgeo::norm(d), 1, 1e-12);
        // For a unit vector this product equals the length of the axis only if both point the same
        // way. For (0, 0, -3) it must be 3; a camera looking the other way would give -3.
        EXPECT_NEAR(nkgeo::dot(d, axis), nkgeo::norm(axis), 1e-9);
        // Sine of the angle between up and the view direction.
        const auto across = nkgeo::norm(nkgeo::cross(camera.up, d)) / nkgeo::norm(camera.up);
        // A sine above 0.5 keeps the up vector between 30 and 150 degrees from the view direction.
        // At 0 the two would be parallel and the camera's roll undefined.
        EXPECT_GT(across, 0.5);
    }
}

TEST(TubeCuttingWorkStep, LengthComesFromTheOpenCutsOnly)
{
    using nkgeo::Point2d;
    using nkgeo::d2::Segment;
    nkgeo::d2::Layered layered;
    // The order gives the layer indices used below: 0 for open cuts, 1 for closed ones and 2 for
    // the seam edges.
    layered.layers = { { "black", 0 }, { "red", 8 }, { "cyan", 4 }, { "blue", 5 } };
    // A hole and the seam edges, longer than any cut: without an open cut
    // there is no length, never an infinite one.
    layered.layeredPaths.emplace_back(
        1, nkgeo::d2::Path { Segment(Point2d(10, 1), Point2d(12, 1)), Segment(Point2d(12, 1), Point2d(10, 1)) });
    // These edges span x = -50 to 50. If they were counted, the length would come out as 100.
    layered.layeredPaths.emplace_back(2, nkgeo::d2::Path { Segment(Point2d(-50, 0), Point2d(50, 0)) });
    layered.layeredPaths.emplace_back(2, nkgeo::d2::Path { Segment(Point2d(-50, 9), Point2d(50, 9)) });
    // The paths were added to the list directly, so the descriptors that map layers to paths must
    // be rebuilt before the layers are read. The same holds after the two ends are added.
    layered.rebuildDescriptors();
    EXPECT_FALSE(kelo::cam::tubeLength(layered));

    // The two ends, one of them cut at a slant.
    layered.layeredPaths.emplace_back(0, nkgeo::d2::Path { Segment(Point2d(-40, 0), Point2d(-40, 9)) });
    layered.layeredPaths.emplace_back(0, nkgeo::d2::Path { Segment(Point2d(38, 0), Point2d(41.5, 9)) });
    layered.rebuildDescriptors();
    ASSERT_TRUE(kelo::cam::tubeLength(layered));
    // The length is the full extent of the open cuts in x, from -40 to the far end of the slant at
    // 41.5. The near end of the slant would give 78.
    EXPECT_DOUBLE_EQ(*kelo::cam::tubeLength(layered), 81.5);
}

} // namespace
