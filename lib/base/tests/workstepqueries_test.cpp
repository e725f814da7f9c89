// Queries over work steps, parts and flat representations.
#include <kelo/base/cam/partsides.h>
#include <kelo/base/cam/twodimrepresentation.h>
#include <kelo/base/cam/twodimreptransformation.h>
#include <kelo/base/cam/workstepdata.h>
#include <kelo/base/cam/workstepqueries.h>
#include <nkcad/bendgraph/bendgraph.h>
#include <nkcad/sheet/part.h>
#include <nkgeo/d3/assembly.h>
#include <nkgeo/d3/brep.h>
#include <nkgeo/d3/brepgeometry.h>
#include <nkgeo/d3/brepshareddata.h>
#include <nkgeo/d3/breptopology.h>
#include <nkgeo/kit/primitives.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using kelo::cam::WorkStep;
using kelo::cam::WorkStepType;
using nkgeo::d3::FaceUseDescriptor;

// The body has six faces. Face f has the face uses 2f and 2f + 1, one for each of its sides, and
// the expected lists in the tests below rest on this numbering.
std::shared_ptr<nkgeo::d3::Brep> box(double dz)
{
    return nkgeo::d3::Brep::create(std::make_shared<nkgeo::d3::BrepSharedData>(
        std::make_unique<nkgeo::d3::BrepTopology>(nkgeo::kit::makeBox({ 0, 0, -dz }, 10, 20, dz))));
}

// A single-sided feature claiming the given face uses.
nkcad::PartElement pocket(bool upper, nkstd::vector<FaceUseDescriptor> uses = {})
{
    // An upper feature counts as side 0 and a lower one as side 1, so the flag value is the
    // opposite of the side number. Without uses the graph stays empty, and the feature has a side
    // but claims no face.
    nkcad::Pocket p;
    p.protrusion.upperSurfaceGraphFlag = upper ? 1 : 0;
    if (!uses.empty()) {
        p.protrusion.protrusionGraph_.addVertex(std::move(uses));
    }
    return p;
}

TEST(PartSides, FeaturesBySide)
{
    const auto body = box(2);
    ASSERT_EQ(body->faceCount(), 6u);
    // Face 1 claimed from both sides by two features of side 0.
    const nkcad::Part part(*body,
        { pocket(true, { FaceUseDescriptor(2), FaceUseDescriptor(0) }), pocket(true, { FaceUseDescriptor(3) }),
            pocket(false, { FaceUseDescriptor(10) }) });
    // Uses 2 and 0 belong to faces 1 and 0, and use 3 to face 1 again, so side 0 claims faces 0
    // and 1 and leaves 2 to 5. Use 10 belongs to face 5, the one face side 1 claims. A face
    // claimed twice is simply left out once.
    EXPECT_EQ(kelo::cam::unassignedFaces(part, 0), (std::vector<std::uint32_t> { 2, 3, 4, 5 }));
    EXPECT_EQ(kelo::cam::unassignedFaces(part, 1), (std::vector<std::uint32_t> { 0, 1, 2, 3, 4 }));
    // The part mixes features of both sides, so neither side holds them all. The second argument
    // of singleSidedFeatureSide is an index into the element list: element 0 is an upper pocket,
    // element 2 the lower one.
    EXPECT_FALSE(kelo::cam::allElementsOnSide(part, 0));
    EXPECT_FALSE(kelo::cam::allElementsOnSide(part, 1));
    EXPECT_EQ(kelo::cam::singleSidedFeatureSide(part, 0), 0);
    EXPECT_EQ(kelo::cam::singleSidedFeatureSide(part, 2), 1);

    const nkcad::Part upperOnly(*body, { pocket(true) });
    EXPECT_TRUE(kelo::cam::allElementsOnSide(upperOnly, 0));
    EXPECT_FALSE(kelo::cam::allElementsOnSide(upperOnly, 1));
    // A part without elements passes, as there is nothing on the wrong side. A bare protrusion
    // does not count as lying on a side, so it makes the answer false even though it claims no
    // faces.
    EXPECT_TRUE(kelo::cam::allElementsOnSide(nkcad::Part(*body, {}), 1));
    EXPECT_FALSE(kelo::cam::allElementsOnSide(nkcad::Part(*body, { nkcad::Protrusion {} }), 0));
}

// Countersinks found on either side are the flat solid's countersinkings:
// their faces are claimed, but a part with them still gets no sheet step
// unless one is asked for.
TEST(PartSides, CountersinksClaimTheirFacesButKeepThePartOffTheDefaultRoad)
{
    const auto body = box(2);
    for (const bool upper : { true, false }) {
        SCOPED_TRACE(upper);
        nkcad::Countersinking countersink;
        // The loop runs with both flag values but expects the same lists, so the side on which a
        // countersink was found must not influence which faces it claims.
        countersink.upperSurfaceGraphFlag = upper ? 1 : 0;
        countersink.protrusionGraph_.addVertex(
            nkstd::vector<FaceUseDescriptor> { FaceUseDescriptor(4), FaceUseDescriptor(7) });
        const nkcad::Part part(*body, { pocket(true, { FaceUseDescriptor(0) }), countersink });
        for (const std::int32_t side : { 0, 1 }) {
            const auto unassigned = kelo::cam::unassignedFaces(part, side);
            EXPECT_EQ(std::count(unassigned.begin(), unassigned.end(), 2u), 0) << side;
            EXPECT_EQ(std::count(unassigned.begin(), unassigned.end(), 3u), 0) << side;
            // The pocket is on side 0, so for that side it is the countersink alone that makes the
            // answer false.
            EXPECT_FALSE(kelo::cam::allElementsOnSide(part, side)) << side;
        }
        // The two lists differ by face 0 alone: the pocket claims it for side 0, while the
        // countersink's faces 2 and 3 are gone from both.
        EXPECT_EQ(kelo::cam::unassignedFaces(part, 0), (std::vector<std::uint32_t> { 1, 4, 5 }));
        EXPECT_EQ(kelo::cam::unassignedFaces(part, 1), (std::vector<std::uint32_t> { 0, 1, 4, 5 }));
    }
}

TEST(WorkStepQueries, DefaultFlipSide)
{
    const auto body = box(2);
    // The part is flipped when side 0 has more features than side 1. A tie, including no features
    // at all, keeps it as it is.
    struct Case {
        int side0;
        int side1;
        bool flip;
    } cases[] = { { 2, 2, false }, { 2, 1, true }, { 0, 0, false }, { 1, 2, false } };
    for (const auto& c : cases) {
        nkstd::vector<nkcad::PartElement> elements;
        for (int i = 0; i < c.side0; ++i) {
            elements.push_back(pocket(true));
        }
        for (int i = 0; i < c.side1; ++i) {
            elements.push_back(pocket(false));
        }
        const auto options = kelo::cam::defaultFlipSide(nkcad::Part(*body, std::move(elements)));
        // Only the flip is decided here; the bend correction and the step type stay unset, so
        // these options do not force a type.
        EXPECT_EQ(options.flipSide, c.flip) << c.side0 << " " << c.side1;
        EXPECT_FALSE(options.bendCorrection);
        EXPECT_EQ(options.workStepType, WorkStepType::undefined);
    }
}

TEST(WorkStepQueries, SheetThickness)
{
    const auto body = box(2);
    nkcad::Sheet sheet;
    // The part says 2.5, the body is 2 thick and the drawing below says 3, so the returned number
    // shows which source was used.
    sheet.thickness = 2.5;
    const auto sheetPart = std::make_shared<const nkcad::Part>(*body, nkstd::vector<nkcad::PartElement> { sheet });

    WorkStep s;
    s.type = WorkStepType::sheet;
    s.part = sheetPart;
    // For a sheet step the content alone decides. Zero means no thickness is known, and there is
    // no fallback to the part's 2.5, while a value as small as 1e-4 is still returned.
    s.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> { 0. };
    EXPECT_EQ(kelo::cam::sheetThickness(s), std::nullopt) << "the part is not looked at";
    s.content = kelo::cam::WorkStepDataContent<WorkStepType::sheet> { 1e-4 };
    EXPECT_EQ(kelo::cam::sheetThickness(s), 1e-4);
    // A step of type sheet must hold sheet content; with default content the query throws instead
    // of returning nullopt.
    s.content = {};
    EXPECT_THROW(kelo::cam::sheetThickness(s), std::bad_variant_access);

    WorkStep cutting;
    cutting.type = WorkStepType::sheetCutting;
    EXPECT_EQ(kelo::cam::sheetThickness(cutting), std::nullopt);
    // For a cutting step the part comes first and the drawing's thickness is the fallback, used
    // while no part is set. The drawing's representation may be null here, since the number is
    // stored beside it.
    cutting.twoDimInput = WorkStep::TwoDimInput { nullptr, 3. };
    EXPECT_EQ(kelo::cam::sheetThickness(cutting), 3.);
    cutting.part = sheetPart;
    EXPECT_EQ(kelo::cam::sheetThickness(cutting), 2.5);
}

TEST(WorkStepQueries, SegmentLimits)
{
    const auto withSegments = [](std::size_t outer, std::size_t inner) {
        nkgeo::d2::InnerOuterPolygon iop;
        iop.outerPolygon.segments.resize(outer);
        iop.innerPolygons.resize(1);
        iop.innerPolygons[0].segments.resize(inner);
        return iop;
    };
    // Outer and inner segments are added up: 1000 + 24 = 1024 is still allowed, 1025 is too many.
    EXPECT_FALSE(kelo::cam::exceedsSegmentLimit(withSegments(1000, 24)));
    EXPECT_TRUE(kelo::cam::exceedsSegmentLimit(withSegments(1000, 25)));

    kelo::cam::NestingResult nr;
    // This part has 500 + 12 = 512 segments, so two nested copies reach exactly 1024. A
    // multiplicity of 50 repeats the same layout and adds nothing.
    nr.parts.push_back(kelo::cam::nestingdata::Part { withSegments(500, 12), 0., 0, 0 });
    kelo::cam::nestingdata::api::Nesting twoCopies;
    twoCopies.nestedParts.resize(2);
    twoCopies.multiplicity = 50;
    nr.nestings.push_back(twoCopies);
    EXPECT_FALSE(kelo::cam::nestingExceedsSegmentLimit(nr)) << "multiplicity does not count";
    kelo::cam::nestingdata::api::Nesting oneCopy;
    oneCopy.nestedParts.resize(1);
    // The third copy brings the sum to 1536. Neither nesting exceeds the limit by itself, so the
    // count has to run over all nestings of the result.
    nr.nestings.push_back(oneCopy);
    EXPECT_TRUE(kelo::cam::nestingExceedsSegmentLimit(nr));
}

TEST(WorkStepQueries, ColorFacesByNormal)
{
    auto root = nkgeo::d3::Assembly::create();
    auto leaf = nkgeo::d3::Assembly::create();
    leaf->setBrep(box(2));
    root->addSubAssembly(leaf);

    const nkgeo::Vector3d green { 0.3, 0.6, 0.3 }, grey { 0.5, 0.5, 0.5 };
    // Both directions are tried, because a colouring that used the raw surface normals could be
    // right for one and wrong for the other.
    for (const double dir : { 1.0, -1.0 }) {
        const auto colored = kelo::cam::colorFacesByNormal(*root, { 0, 0, dir });
        ASSERT_EQ(colored->subAssemblies.size(), 1u);
        const auto& body = *colored->subAssemblies[0]->brep();
        EXPECT_NE(&body, leaf->brep().get()) << "the input body is not changed";
        int greens = 0;
        int reversed = 0;
        for (std::uint32_t f = 0; f < body.faceCount(); ++f) {
            const nkgeo::d3::FaceDescriptor face(f);
            const auto [front, back] = nkgeo::d3::Brep::faceUses(face);
            // Region 0 is the space outside the body. If the front use borders it, the front
            // normal points outwards; otherwise the face is reversed and the back use has to be
            // taken.
            const bool frontOutside = body.shellRegion(body.faceUseShell(front)) == 0;
            reversed += frontOutside ? 0 : 1;
            const auto outward = frontOutside ? front : back;
            // The normal's z component times dir is the cosine of the angle to the direction. For
            // a box it is 1, 0 or -1, so the threshold of 0.5 separates the facing side clearly
            // from the side walls.
            const bool facing = nkgeo::d3::faceNormal(body, outward, 0.5, 0.5)[2] * dir > 0.5;
            EXPECT_EQ(body.faceColor(face), facing ? green : grey) << f;
            greens += facing ? 1 : 0;
        }
        // The box has faces reversed in its shell (its bottom among them),
        // whose surface normals point into the body: the colour follows the
        // side a viewer sees, so exactly one face of the box looks each way.
        EXPECT_GT(reversed, 0);
        EXPECT_EQ(greens, 1);
    }

    // An assembly with neither body nor children still comes back as a new object with its name
    // kept, not as null or as the input itself.
    const auto bare = nkgeo::d3::Assembly::create();
    bare->name = "bare";
    const auto copy = kelo::cam::colorFacesByNormal(*bare, { 0, 0, 1 });
    EXPECT_NE(copy, bare);
    EXPECT_EQ(copy->name, "bare");
}

} // namespace

namespace {

// Reads one axis of the frame: the columns of the rotation matrix are the axes, and the first
// index is the row.
nkgeo::Vector3d column(const nkgeo::CoordinateSystem3d& frame, std::size_t c)
{
    return { frame.rotationMatrix(0, c), frame.rotationMatrix(1, c), frame.rotationMatrix(2, c) };
}

} // namespace

TEST(WorkStepQueries, TwoDimRepTransformationPlacesTheFlatFrameOnItsBasePlane)
{
    // The base plane of an unfolded part: origin (1, 2, 3), axes X = z, Y = x,
    // Z = y (a right-handed frame; matrices are given column by column).
    nkcad::bendgraph::BendGraph graph;
    graph.graphData().coordinateSystem.origin = nkgeo::Vector3d { 1, 2, 3 };
    graph.graphData().coordinateSystem.rotationMatrix = nkgeo::Matrix<double, 3, 3>(0, 0, 1, 1, 0, 0, 0, 1, 0);
    const auto bendGraph = std::make_shared<const nkcad::bendgraph::BendGraph>(graph);

    // The flat pattern's frame: origin (4, 5), turned by -90 degrees, or
    // mirrored at the x axis.
    nkgeo::CoordinateSystem2d turned;
    turned.origin = nkgeo::Vector2d { 4, 5 };
    // Given by columns, so the flat x axis becomes (0, -1) and the flat y axis (1, 0). The
    // mirrored frame below keeps x and turns y to (0, -1), which makes its determinant -1.
    turned.rotationMatrix = nkgeo::Matrix<double, 2, 2>(0, -1, 1, 0);
    nkgeo::CoordinateSystem2d mirrored;
    mirrored.origin = nkgeo::Vector2d { 4, 5 };
    mirrored.rotationMatrix = nkgeo::Matrix<double, 2, 2>(1, 0, 0, -1);
    const auto rep = [](const nkgeo::CoordinateSystem2d& frame) {
        auto r = std::make_shared<kelo::cam::TwoDimRepresentation>();
        r->transformation = frame;
        return std::shared_ptr<const kelo::cam::TwoDimRepresentation>(std::move(r));
    };

    // An empty flat frame means the step gets no representation, and an empty origin means no
    // placement is expected; the axes are then not compared.
    struct Case {
        const char* name;
        bool bendGraph;
        bool twoDimInput;
        std::optional<nkgeo::CoordinateSystem2d> flat;
        std::optional<nkgeo::Vector3d> origin;
        nkgeo::Vector3d axis1;
        nkgeo::Vector3d axis2;
        nkgeo::Vector3d axis3;
    };
    // The flat origin (4, 5) is measured along the base axes: (1, 2, 3) + 4 * z + 5 * x = (6, 2,
    // 7). Turned, the first axis is -Y = (-1, 0, 0) and the second is X = (0, 0, 1). Mirroring
    // negates the second axis in space, so the third must flip as well to keep the frame
    // right-handed. A drawing has no base plane and is placed directly in the xy plane.
    const Case cases[] = {
        { "unfolded, turned", true, false, turned, nkgeo::Vector3d { 6, 2, 7 }, { -1, 0, 0 }, { 0, 0, 1 },
            { 0, 1, 0 } },
        { "unfolded, mirrored", true, false, mirrored, nkgeo::Vector3d { 6, 2, 7 }, { 0, 0, 1 }, { -1, 0, 0 },
            { 0, -1, 0 } },
        { "drawing, turned", false, true, turned, nkgeo::Vector3d { 4, 5, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { "drawing, mirrored", false, true, mirrored, nkgeo::Vector3d { 4, 5, 0 }, { 1, 0, 0 }, { 0, -1, 0 },
            { 0, 0, -1 } },
        { "no representation", true, true, std::nullopt, std::nullopt, {}, {}, {} },
        { "neither bend graph nor drawing", false, false, turned, std::nullopt, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkStep step;
        if (c.bendGraph) {
            step.internalDetails.bendGraph = bendGraph;
        }
        if (c.flat) {
            step.twoDimRep = rep(*c.flat);
        }
        // This has to follow the assignment of twoDimRep above, because the drawing input takes
        // its pointer from the step; done earlier it would hold null.
        if (c.twoDimInput) {
            step.twoDimInput = WorkStep::TwoDimInput { step.twoDimRep, 2.0 };
        }
        const auto placed = kelo::cam::twoDimRepTransformation(step);
        // Stops the test on a mismatch, so the optional origin is not dereferenced below while
        // empty.
        ASSERT_EQ(placed.has_value(), c.origin.has_value());
        if (!placed) {
            continue;
        }
        const auto near = [](const nkgeo::Vector3d& a, const nkgeo::Vector3d& b) {
            return std::abs(a[0] - b[0]) < 1e-12 && std::abs(a[1] - b[1]) < 1e-12 && std::abs(a[2] - b[2]) < 1e-12;
        };
        EXPECT_TRUE(near(placed->origin, *c.origin));
        EXPECT_TRUE(near(column(*placed, 0), c.axis1));
        EXPECT_TRUE(near(column(*placed, 1), c.axis2));
        EXPECT_TRUE(near(column(*placed, 2), c.axis3));
        // However the flat pattern was turned or mirrored, the frame keeps
        // its handedness.
        EXPECT_NEAR(nkgeo::determinant(placed->rotationMatrix), 1.0, 1e-12);
    }
}
